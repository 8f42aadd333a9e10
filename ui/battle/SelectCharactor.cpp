// The selected unit of the battle.

#include "ui/battle/SelectCharactor.h"

#include "data/PasonTable.h"
#include "graphics/Canvas.h"
#include "platform/font/Font.h"
#include "state/GameData.h"
#include "ui/GameWindowManager.h"
#include "ui/ScreenText.h"
#include "ui/WindowCommands.h"
#include "ui/WindowDefine.h"

namespace vorn2 {

SelectCharactor::SelectCharactor()
{
    closable = false;
    draggable = false;
    foldable = true;
    autoPlace = true;
    layer = 1;
}

bool SelectCharactor::NeedsRefresh(WindowManager& manager)
{
    // Only the pointers are compared, so a change in the same unit's values does not count as a
    // refresh.
    return manager.Host().Battle().CurrentUnit().Get() != unit.Get();
}

HRESULT SelectCharactor::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    TextureCanvas canvas;
    HRESULT result = S_OK;
    const WindowDef* definition = PaintDefinedFrame(*this, device, manager, canvas, result);
    if (!definition)
        return result;
    // The unit is bound at paint time; the figure area and hasValues are cleared first, so with no
    // unit nothing stays described.
    unit = manager.Host().Battle().CurrentUnit();
    figureRect = Rect();
    hasValues = false;
    // S_FALSE after the frame was painted: the window shows empty while no unit is selected.
    if (!unit)
        return S_FALSE;
    const WindowPlane* name = definition->FindPlane("name");
    const WindowPlane* image = definition->FindPlane("image");
    if (!name || !image)
        return E_FAIL;
    // The tag text starts at the name plane's x.
    DrawTagText(manager, KindName, name->x, 1);
    figureRect = DefinitionPlane(*definition, "image");
    nameRect = DefinitionPlane(*definition, "name");
    // The name is drawn only when the unit's values could be read into shown.
    hasValues = ReadValues(manager, shown);
    if (hasValues)
        DrawWhite(manager, "funcy", shown.member.GetPason(manager.Host().Game().Services()).str, nameRect,
                  TextCenter);
    return S_OK;
}

bool SelectCharactor::OnMouse(WindowManager& manager, MouseEvent& event)
{
    if (hidden)
        return false;
    if (event.type == MouseEventType::LeftDown) {
        // A left press is consumed whether or not a unit is bound.
        LookAtUnit();
        return true;
    }
    if (event.type == MouseEventType::LeftDblClk && unit) {
        // A double click is consumed even when the manager is not a GameWindowManager and no
        // status opens.
        if (auto* game = dynamic_cast<GameWindowManager*>(&manager))
            ShowUnitStatus(*game, unit.Get());
        return true;
    }
    return BaseWindow::OnMouse(manager, event);
}

void SelectCharactor::DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts)
{
    // Nothing is described until Paint bound a unit and read its values.
    if (unit && hasValues)
        parts.push_back({"unit", shown.member.GetPason(manager.Host().Game().Services()).str,
                         figureRect.OffsetCopy(x, y)});
}

} // namespace vorn2
