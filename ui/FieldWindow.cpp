/*
 * Runs the full-screen backdrop window. It claims every point, passes mouse input to the world map
 * or the battle according to its bound mode, and captures input while those services drag. It also
 * draws an optional filter picture, loaded through SetValue, stretched over the canvas; Paint
 * itself never draws.
 */
#include "ui/FieldWindow.h"

#include "graphics/Canvas.h"
#include "platform/DataPath.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"

namespace vorn2 {

FieldWindow::FieldWindow()
{
    draggable = false;
    closable = false;
    hoverSound = false;
    hidden = false;
    layer = LayerField;
}

bool FieldWindow::BindMode(int newMode)
{
    // Mode 2 binds nothing, so input reaching the field goes unhandled.
    if (newMode < 0 || newMode > 2)
        return false;
    mode = newMode;
    return true;
}

HRESULT FieldWindow::Draw(Canvas& canvas, WindowManager&)
{
    if (renderTexture.IsEmpty())
        return S_FALSE;
    GfxDevice* target = canvas.GetDevice();
    // Wrap addressing is set for this one draw and the previous stage state restored afterwards,
    // so later draws keep their own.
    uint32_t addressU = target->GetStageState(0, GfxStageState::AddressU);
    uint32_t addressV = target->GetStageState(0, GfxStageState::AddressV);
    target->SetStageState(0, GfxStageState::AddressU, GfxAddressWrap);
    target->SetStageState(0, GfxStageState::AddressV, GfxAddressWrap);
    HRESULT result = canvas.DrawTextureStretched(
        renderTexture.Get(), Rect{0, 0, static_cast<int>(canvas.Width()), static_cast<int>(canvas.Height())});
    target->SetStageState(0, GfxStageState::AddressU, addressU);
    target->SetStageState(0, GfxStageState::AddressV, addressV);
    // Any success code is reported as S_OK.
    return FAILED(result) ? result : S_OK;
}

HRESULT FieldWindow::DrawHover(Canvas&, WindowManager&, const MouseEvent&)
{
    return S_FALSE;
}

bool FieldWindow::SetValue(const Value& value)
{
    std::string path;
    if (value.GetKind() != Value::Kind::Text || !value.ToText(path))
        return false;
    // Released before the checks, so a rejected or failing path leaves no filter.
    renderTexture.Release();
    // The path comes from a script or a saved variable: only inside the game folder.
    return IsScriptDataPath(path) && SUCCEEDED(renderTexture.LoadFile(device, path));
}

bool FieldWindow::HitTest(int, int)
{
    return true;
}

bool FieldWindow::OnMouse(WindowManager& manager, MouseEvent& event)
{
    bool wasDragging = event.dragging;
    bool handled = false;
    if (mode == 1)
        handled = manager.Host().Battle().OnMouse(event);
    else if (mode == 0)
        handled = manager.Host().WorldMap().OnMouse(event);
    // When the service started a drag on this event, the field takes the capture, so the rest of
    // the drag comes here even over other windows.
    if (!wasDragging && event.dragging)
        manager.SetCapture(this);
    if (event.type == MouseEventType::DragEnd) {
        // The end of a drag always clears the drag and the capture and counts as handled, whatever
        // the mode.
        event.dragging = false;
        manager.SetCapture(nullptr);
        return true;
    }
    return handled;
}

HRESULT FieldWindow::Paint(GfxDevice*, WindowManager&)
{
    // Nothing to paint: the only texture is the filter that SetValue loads.
    return S_FALSE;
}

} // namespace vorn2
