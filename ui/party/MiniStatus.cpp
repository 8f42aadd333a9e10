/*
 * Paints a small card for the window's unit, and on a wheel-down swaps it for the full Status
 * window. Paint does work only when no render texture is cached. It reads the unit's values into
 * shown, records the unit's change count and takes its rectangles from the definition's planes. It
 * then draws the name, the level and the HP and MP rows. DrawStatRow relies on the rectangles and
 * hasValues that Paint sets, so it only runs after them.
 */
#include "ui/party/MiniStatus.h"

#include "base/StringHelpers.h"
#include "data/PasonTable.h"
#include "graphics/Canvas.h"
#include "platform/font/Font.h"
#include "state/GameData.h"
#include "ui/GameWindowManager.h"
#include "ui/ScreenText.h"

namespace vorn2 {

HRESULT MiniStatus::Paint(GfxDevice* device, WindowManager& manager)
{
    // A non-empty render texture means the card is already painted, and S_OK keeps it.
    if (!renderTexture.IsEmpty())
        return S_OK;
    lastPaint = manager.Host().Now();
    TextureCanvas canvas;
    HRESULT result = S_OK;
    const WindowDef* definition = PaintDefinedFrame(*this, device, manager, canvas, result);
    if (!definition)
        return result;
    DrawTagText(manager, "Status", 8, 1);
    hasValues = ReadValues(manager, shown);
    if (!hasValues)
        return E_FAIL;
    changeMark = unit->ChangeCount();
    figureRect = DefinitionPlane(*definition, "image");
    nameRect = DefinitionPlane(*definition, "name");
    tagRect = DefinitionPlane(*definition, "tag");
    valueRect = DefinitionPlane(*definition, "value");
    nowRect = DefinitionPlane(*definition, "now");
    slashRect = DefinitionPlane(*definition, "slash");
    srcRect = DefinitionPlane(*definition, "src");
    const PasonRecord& pason = shown.member.GetPason(manager.Host().Game().Services());
    DrawWhite(manager, "default", pason.str, nameRect, TextCenter);
    const Rect level = DefinitionPlane(*definition, "Level");
    std::string text;
    // The tag and value planes are relative to the Level plane. A tag at (0,0,40,16) under a Level
    // plane at (10,50) is drawn at (10,50,50,66).
    DrawWhite(manager, "tag", "Level", tagRect.OffsetCopy(level.left, level.top), TextCenter);
    DrawWhite(manager, "default", FormatString(text, "%d", shown.member.level),
              valueRect.OffsetCopy(level.left, level.top), TextCenter);
    DrawStatRow(manager, *definition, "HitPoint", "HP");
    DrawStatRow(manager, *definition, "MagicPoint", "MP");
    return S_OK;
}

void MiniStatus::DrawStatRow(WindowManager& manager, const WindowDef& definition, const char* plane,
                             const char* label)
{
    const Rect row = DefinitionPlane(definition, plane);
    // A row plane of zero width or height skips its row, and so does a paint whose values could
    // not be read.
    if (!hasValues || row.Width() == 0 || row.Height() == 0)
        return;
    std::string text;
    DrawWhite(manager, "tag", label, tagRect.OffsetCopy(row.left, row.top), TextCenter);
    DrawWhite(manager, "num", "/", slashRect.OffsetCopy(row.left, row.top), TextCenter | TextVCenter);
    // Both numbers are printed with no decimals, so 12.6 shows as 13. The current value is
    // right-aligned in its rect.
    DrawWhite(manager, "num", FormatString(text, "%.0f", static_cast<double>(StatByLabel(shown.now, plane))),
              nowRect.OffsetCopy(row.left, row.top), TextRight | TextVCenter);
    DrawWhite(manager, "num", FormatString(text, "%.0f", static_cast<double>(StatByLabel(shown.max, plane))),
              srcRect.OffsetCopy(row.left, row.top), TextVCenter);
}

bool MiniStatus::OnMouse(WindowManager& manager, MouseEvent& event)
{
    if (event.type == MouseEventType::WheelDown && closable) {
        auto* game = dynamic_cast<GameWindowManager*>(&manager);
        RefPtr<BaseWindow> status = game ? game->CreateWindow("Status") : RefPtr<BaseWindow>();
        // The card dismisses itself only when the Status window was opened; otherwise the base
        // handler gets the event.
        if (OpenChild(manager, status.Get())) {
            Dismiss(manager);
            return true;
        }
    }
    return BaseWindow::OnMouse(manager, event);
}

} // namespace vorn2
