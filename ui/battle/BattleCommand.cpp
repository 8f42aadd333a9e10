// The battle's command bar.

#include "ui/battle/BattleCommand.h"

#include "graphics/Canvas.h"
#include "ui/ScreenText.h"
#include "ui/WindowDefine.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"

namespace vorn2 {

HRESULT BattleButton::Draw(Canvas& canvas, int windowX, int windowY, bool pressed) const
{
    // The rect is window-relative, so the picture's top-left is the window origin plus the rect's
    // left and top.
    return canvas.DrawTexRect(pressed ? downImage : upImage, static_cast<float>(windowX + rect.left),
                              static_cast<float>(windowY + rect.top));
}

BattleCommand::BattleCommand()
{
    draggable = false;
    closable = false;
    autoPlace = true;
    foldable = true;
}

bool BattleCommand::ReadButton(WindowManager& manager, const XmlNode& element, BattleButton& button)
{
    WindowHost& host = manager.Host();
    button.upImage = host.FindSystemPlane(element.GetAttr("up"));
    button.downImage = host.FindSystemPlane(element.GetAttr("down"));
    // FromSizeRect takes the x, y, w, h values and gives the button's edges.
    button.rect.FromSizeRect({ReadLayoutValue(element, "x"), ReadLayoutValue(element, "y"),
                              ReadLayoutValue(element, "w"), ReadLayoutValue(element, "h")});
    // Always true, even when a plane name or layout value is missing from the element.
    return true;
}

HRESULT BattleCommand::Paint(GfxDevice* device, WindowManager& manager)
{
    // Buttons are read only while the texture is being rebuilt, so their areas stay fixed until it
    // is released.
    if (!renderTexture.IsEmpty())
        return S_OK;
    TextureCanvas canvas;
    HRESULT result = S_OK;
    // Null means the frame could not be painted; result then carries the failure to return.
    const WindowDef* definition = PaintDefinedFrame(*this, device, manager, canvas, result);
    if (!definition)
        return result;
    const std::pair<const char*, BattleButton*> buttons[] = {{"Plane[@name='move']", &moveButton},
                                                             {"Plane[@name='stop']", &stopButton},
                                                             {"Plane[@name='speed']", &speedButton}};
    for (const auto& [path, button] : buttons) {
        XmlNode element;
        *button = BattleButton();
        if (SUCCEEDED(definition->element.SelectNode(path, element)))
            ReadButton(manager, element, *button);
    }
    // Set even when some Planes were missing; Draw only needs to know that the buttons were read
    // at least once.
    built = true;
    return S_OK;
}

std::vector<BattleCommand::ShownButton> BattleCommand::Buttons(WindowManager& manager) const
{
    // The battle's switches are read on every call, so a button's pressed look follows the battle
    // and not the clicks seen here.
    const BattleControlState state = manager.Host().Battle().ControlState();
    return {{"move", &moveButton, state.commandMode},
            {"stop", &stopButton, state.stopped},
            {"speed", &speedButton, state.fast}};
}

HRESULT BattleCommand::Draw(Canvas& canvas, WindowManager& manager)
{
    Attach(manager);
    const HRESULT result = BaseWindow::Draw(canvas, manager);
    // Buttons are drawn over the frame only after the base draw succeeded, once they are built and
    // while the window shows.
    if (FAILED(result) || !built || hidden)
        return result;
    for (const ShownButton& shown : Buttons(manager))
        shown.button->Draw(canvas, x, y, shown.pressed);
    return result;
}

bool BattleCommand::OnLeftClick(int rx, int ry)
{
    WindowManager* manager = link.Manager();
    if (!manager)
        return true;
    BattleService& battle = manager->Host().Battle();
    // Tested in the order move, stop, speed, so where areas overlap the first one wins.
    if (moveButton.rect.Contains(rx, ry))
        battle.ToggleCommandMode();
    else if (stopButton.rect.Contains(rx, ry))
        battle.ToggleStop();
    else if (speedButton.rect.Contains(rx, ry))
        battle.ToggleFast();
    else
        return true;
    // The sound plays only when a switch was toggled; a click elsewhere is still consumed.
    manager->Host().PlaySound("click");
    return true;
}

void BattleCommand::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    // The same order as OnLeftClick, so the hover area matches the button a click would toggle.
    for (const BattleButton* button : {&moveButton, &stopButton, &speedButton}) {
        if (button->rect.Contains(rx, ry)) {
            rect = button->rect;
            return;
        }
    }
    rect = Rect();
}

void BattleCommand::DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts)
{
    for (const ShownButton& shown : Buttons(manager))
        parts.push_back({shown.name, shown.pressed ? "down" : "up", shown.button->rect.OffsetCopy(x, y)});
}

} // namespace vorn2
