/*
 * Shared helpers for windows laid out by a named definition: plane rectangles, the money label,
 * sizing and painting a defined frame, and drawing white text through the manager's fonts.
 */
#include "ui/ScreenText.h"

#include "state/GameData.h"
#include "ui/WindowDefine.h"
#include "ui/WindowManager.h"

#include <cstdlib>

namespace vorn2 {

Rect DefinitionRect(const WindowDef& def, const char* plane)
{
    Rect rect;
    // The plane's width and height go in as stored, unlike DefinitionPlane below.
    if (const WindowPlane* found = def.FindPlane(plane))
        rect.SetPosSize(found->x, found->y, found->w, found->h);
    return rect;
}

std::string MoneyLabel(const GameData& game)
{
    const std::string& label = game.Settings().moneyLabel;
    // An empty setting falls back to "E".
    return label.empty() ? "E" : label;
}

Rect DefinitionPlane(const WindowDef& definition, std::string_view name)
{
    const WindowPlane* plane = definition.FindPlane(name);
    if (!plane)
        return Rect();
    Rect rect;
    // A plane stored with w -40 and h 20 gives a rectangle 40 wide and 20 high at its x, y.
    rect.SetPosSize(plane->x, plane->y, std::abs(plane->w), std::abs(plane->h));
    return rect;
}

const WindowDef* PaintDefinedFrame(BaseWindow& window, GfxDevice* device, WindowManager& manager,
                                   TextureCanvas& canvas, HRESULT& result)
{
    const WindowDef* definition = manager.Definitions().Find(window.ClassName());
    if (!definition) {
        result = E_FAIL;
        return nullptr;
    }
    // The size is set before painting so the background is drawn at the definition's size.
    window.width = definition->w;
    window.height = definition->h;
    result = window.PaintBackground(device, canvas, manager);
    // On failure the caller gets null and the failing code in result.
    return FAILED(result) ? nullptr : definition;
}

void DrawWhite(WindowManager& manager, const char* font, const std::string& text, const Rect& rect, uint32_t format)
{
    manager.Fonts().DrawText(font, text.c_str(), rect, format, OpaqueWhite);
}

} // namespace vorn2
