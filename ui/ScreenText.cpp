#include "ui/ScreenText.h"

#include "state/GameData.h"
#include "ui/WindowDefine.h"

namespace vorn2 {

Rect DefinitionRect(const WindowDef& def, const char* plane)
{
    Rect rect;
    if (const WindowPlane* found = def.FindPlane(plane))
        rect.SetPosSize(found->x, found->y, found->w, found->h);
    return rect;
}

std::string MoneyLabel(const GameData& game)
{
    const std::string& label = game.Settings().moneyLabel;
    return label.empty() ? "E" : label;
}

} // namespace vorn2
