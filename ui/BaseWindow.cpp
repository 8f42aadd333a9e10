/*
 * Shared behaviour for on-screen windows: each window paints its skin frame once into
 * renderTexture and redraws that cached texture at x, y every frame. The position is held both in
 * pixels and as relX/relY fractions of the free screen space plus a fold offset, and Layout,
 * PlaceRelative and GetRelativePosition convert between the two. Mouse input raises the window,
 * and a right-button press on a draggable window starts a drag by taking the manager's capture.
 * Notification codes resize, repaint, discard or close the window, and the many virtual hooks
 * default to doing nothing or returning false.
 */
#include "ui/BaseWindow.h"

#include "graphics/Canvas.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cmath>

namespace vorn2 {

namespace {

// Not a number and values below 0 give 0, values above 1 give 1.
float ClampUnit(float value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0.
    if (!(value >= 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

} // namespace

// OnAttach runs only when the link reports that it was made.
void BaseWindow::Attach(WindowManager& manager)
{
    if (link.Link(manager))
        OnAttach(manager);
}

HRESULT BaseWindow::Draw(Canvas& canvas, WindowManager& manager)
{
    if (hidden)
        return S_FALSE;
    // The texture is painted lazily on the first draw; if that paint fails, the frame skips the
    // window and returns S_FALSE instead of the error.
    if (renderTexture.IsEmpty() && FAILED(PaintFromCanvas(canvas, manager)))
        return S_FALSE;
    // Recomputing x, y from the stored fractions keeps the window at the same relative spot after
    // the screen size changes.
    if (autoPlace)
        PlaceRelative(static_cast<int>(canvas.Width()), static_cast<int>(canvas.Height()), relX, relY);
    return canvas.DrawTextureAt(renderTexture, static_cast<float>(x), static_cast<float>(y));
}

HRESULT BaseWindow::DrawHover(Canvas& canvas, WindowManager& manager, const MouseEvent& event)
{
    if (hidden)
        return S_FALSE;
    return DrawHoverRect(canvas, manager, event.x - x, event.y - y);
}

HRESULT BaseWindow::Notify(GfxDevice* device, WindowManager& manager, int code)
{
    switch (code) {
    case NotifyResize:
        // Passes the current size, so this only rebuilds the texture at the size the window
        // already has.
        return Resize(device, manager, width, height);
    case NotifyRepaint:
        // Released first because Paint returns at once while a texture still exists.
        renderTexture.Release();
        return Paint(device, manager);
    case NotifyDiscard:
        renderTexture.Release();
        return S_FALSE;
    case NotifyClose:
        // A stray reference (help target, capture) must not keep the battle still.
        ReleaseBattlePause();
        manager.ScheduleClose(this);
        return S_FALSE;
    default:
        return S_OK;
    }
}

bool BaseWindow::SetValue(const Value&)
{
    return false;
}

bool BaseWindow::OnDrop(DragIcon*)
{
    return false;
}

bool BaseWindow::TestValue(const Value&)
{
    return false;
}

bool BaseWindow::HitTest(int px, int py)
{
    // Half-open bounds: a point at x + width or y + height is outside.
    return !hidden && x <= px && px < x + width && y <= py && py < y + height;
}

bool BaseWindow::OnMouse(WindowManager& manager, MouseEvent& event)
{
    if (hidden)
        return false;
    // Presses, double clicks and wheel turns raise the window before they are handled; moves and
    // other events do not.
    switch (event.type) {
    case MouseEventType::LeftDown:
    case MouseEventType::RightDown:
    case MouseEventType::BothDown:
    case MouseEventType::LeftDblClk:
    case MouseEventType::RightDblClk:
    case MouseEventType::WheelUp:
    case MouseEventType::WheelDown:
        manager.BringToFront(this);
        break;
    default:
        break;
    }
    switch (event.type) {
    case MouseEventType::LeftDown:
    case MouseEventType::LeftDblClk:
        return OnLeftClick(event.x - x, event.y - y);
    case MouseEventType::RightDown:
        // A right press that arrives during a drag ends the drag by giving up the capture.
        if (event.dragging) {
            manager.SetCapture(nullptr);
            return true;
        }
        if (OnRightDown(manager, event))
            return true;
        if (!draggable) {
            manager.SetCapture(nullptr);
            return true;
        }
        manager.SetCapture(this);
        event.dragStartType = MouseEventType::RightDown;
        event.dragging = true;
        // The grab offset keeps the point the user grabbed under the cursor, so the window does
        // not jump when the move begins.
        grabX = event.x - x;
        grabY = event.y - y;
        return true;
    case MouseEventType::RightDblClk:
        Dismiss(manager);
        return true;
    case MouseEventType::DragEnd:
        event.dragging = false;
        return true;
    case MouseEventType::Move:
        if (!event.dragging)
            return OnMouseMove(event.x - x, event.y - y);
        if (!draggable) {
            manager.SetCapture(nullptr);
            return true;
        }
        // Moves the window so the grab point follows the mouse, then pulls it back onto the
        // screen.
        x = event.x - grabX;
        y = event.y - grabY;
        ClampToScreen(manager);
        return true;
    // Every other event releases the capture and counts as handled.
    default:
        manager.SetCapture(nullptr);
        return true;
    }
}

bool BaseWindow::ApplyDefinition(WindowManager& manager)
{
    const WindowDef* def = manager.Definitions().Find(ClassName());
    if (!def)
        return false;
    // Definition positions are whole percentages, e.g. a def->x of 50 places the window halfway
    // across the free space.
    Layout(manager, static_cast<float>(def->x) * 0.01f, static_cast<float>(def->y) * 0.01f);
    return true;
}

void BaseWindow::SetPosition(int px, int py)
{
    x = px;
    y = py;
}

void BaseWindow::PlaceRelative(int screenWidth, int screenHeight, float rx, float ry)
{
    relX = ClampUnit(rx);
    relY = ClampUnit(ry);
    // Example: on an 800-pixel screen with a 200-pixel window and offsetX 0, relX 1 gives x 600
    // and relX 0.5 gives 300.
    x = static_cast<int>(relX * static_cast<float>(screenWidth - width) + offsetX);
    y = static_cast<int>(relY * static_cast<float>(screenHeight - height) + offsetY);
}

HRESULT BaseWindow::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    TextureCanvas canvas;
    return PaintBackground(device, canvas, manager);
}

bool BaseWindow::OnLeftClick(int, int)
{
    return true;
}

bool BaseWindow::OnMouseMove(int, int)
{
    return false;
}

bool BaseWindow::OnRightDown(WindowManager&, MouseEvent&)
{
    return false;
}

HRESULT BaseWindow::DrawHoverRect(Canvas& canvas, WindowManager& manager, int rx, int ry)
{
    Rect rect;
    GetHoverRect(rect, manager, rx, ry);
    // An empty rectangle, which is the default from GetHoverRect, means there is no hover: nothing
    // is tracked or drawn.
    if (rect.left == rect.right && rect.top == rect.bottom)
        return S_FALSE;
    manager.TrackHover(this, rect, hoverSound);
    // The hover rectangle is window-relative and is shifted by x, y into screen coordinates here.
    return canvas.DrawCursor(rect.OffsetCopy(x, y));
}

void BaseWindow::GetHoverRect(Rect& rect, WindowManager&, int, int)
{
    rect = Rect();
}

void BaseWindow::DescribeParts(WindowManager&, std::vector<WindowPart>&) {}

void BaseWindow::GetRelativePosition(WindowManager& manager, float& rx, float& ry) const
{
    int screenWidth = 0, screenHeight = 0;
    manager.GetScreenSize(screenWidth, screenHeight);
    int freeWidth = screenWidth - width;
    int freeHeight = screenHeight - height;
    // The inverse of PlaceRelative; when the window is as wide or as tall as the screen, the
    // fraction is 0 to avoid dividing by zero or a negative.
    rx = freeWidth > 0 ? (static_cast<float>(x) - offsetX) / static_cast<float>(freeWidth) : 0.0f;
    ry = freeHeight > 0 ? (static_cast<float>(y) - offsetY) / static_cast<float>(freeHeight) : 0.0f;
}

HRESULT BaseWindow::Layout(WindowManager& manager, float rx, float ry)
{
    // The definition's size is used only when neither dimension is set; without a definition the
    // window stays where it was and S_OK is still returned.
    if (width <= 0 && height <= 0) {
        const WindowDef* def = manager.Definitions().Find(ClassName());
        if (!def)
            return S_OK;
        width = def->w;
        height = def->h;
    }
    int screenWidth = 0, screenHeight = 0;
    manager.GetScreenSize(screenWidth, screenHeight);
    PlaceRelative(screenWidth, screenHeight, rx, ry);
    return S_OK;
}

bool BaseWindow::ClampToScreen(WindowManager& manager)
{
    int screenWidth = 0, screenHeight = 0;
    manager.GetScreenSize(screenWidth, screenHeight);
    return ClampToScreen(screenWidth, screenHeight);
}

bool BaseWindow::ClampToScreen(int screenWidth, int screenHeight)
{
    bool moved = false;
    // A window larger than the screen keeps its top-left corner on it.
    auto clamp = [&moved](int& position, int size, int screen) {
        // The upper bound is applied before the lower one, so when the window is larger than the
        // screen the negative limit is lifted to 0.
        int placed = std::max(0, std::min(position, screen - size));
        moved = moved || placed != position;
        position = placed;
    };
    clamp(x, width, screenWidth);
    clamp(y, height, screenHeight);
    return moved;
}

bool BaseWindow::Dismiss(WindowManager& manager)
{
    // Closing takes precedence over folding, and a fold reports false.
    if (closable) {
        Notify(nullptr, manager, NotifyClose);
        return true;
    }
    if (foldable) {
        // Toggles the fold: an existing offset returns to 0, otherwise three quarters of the width
        // (150 for a 200-pixel window) slides the window toward its nearer side, left when relX is
        // below 0.5.
        float folded = offsetX != 0.0f ? 0.0f : static_cast<float>((width * 3) / 4);
        offsetX = relX < 0.5f ? -folded : folded;
        Layout(manager, relX, relY);
    }
    return false;
}

HRESULT BaseWindow::Resize(GfxDevice* device, WindowManager& manager, int w, int h)
{
    width = w;
    height = h;
    renderTexture.Release();
    return Paint(device, manager);
}

HRESULT BaseWindow::PaintBackground(GfxDevice* device, TextureCanvas& canvas, WindowManager& manager)
{
    // A new texture needs a positive size, whereas an existing texture is reused as the drawing
    // target.
    if (renderTexture.IsEmpty() && (width <= 0 || height <= 0))
        return E_INVALIDARG;
    HRESULT result =
        renderTexture.IsEmpty() ? CreateTextureCanvas(device, canvas) : canvas.BeginTexture(device, renderTexture);
    if (FAILED(result))
        return result;
    canvas.Clear();
    result = PaintFrame(canvas, manager, Rect{0, 0, width, height});
    // PaintFrame's S_FALSE for an empty rectangle is passed on as S_OK.
    return FAILED(result) ? result : S_OK;
}

HRESULT BaseWindow::CreateTextureCanvas(GfxDevice* device, TextureCanvas& canvas)
{
    HRESULT result = renderTexture.CreateTarget(device, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    if (FAILED(result))
        return result;
    return canvas.BeginTexture(device, renderTexture);
}

HRESULT BaseWindow::PaintFromCanvas(Canvas& canvas, WindowManager& manager)
{
    return Paint(canvas.GetDevice(), manager);
}

HRESULT BaseWindow::PaintFrame(Canvas& canvas, WindowManager& manager, const Rect& rect)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return S_FALSE;
    WindowTexture& skin = manager.Skin();
    const TextureRef& texture = skin.Get();
    Rect lt = skin.PlaneRect("lt");
    Rect rb = skin.PlaneRect("rb");
    Rect rt = skin.PlaneRect("rt");
    Rect lb = skin.PlaneRect("lb");
    // The client area is inset only by the top-left and bottom-right corner pieces; the other
    // corners and edges are fitted around it, and the centre piece is stretched over it.
    clientRect = {rect.left + lt.Width(), rect.top + lt.Height(), rect.right - rb.Width(),
                  rect.bottom - rb.Height()};
    const Rect& in = clientRect;
    auto corner = [&](const Rect& part, int px, int py) {
        if (part.Width() > 0 && part.Height() > 0)
            canvas.DrawTextureRectAt(texture, static_cast<float>(px), static_cast<float>(py), part);
    };
    auto stretch = [&](const char* name, const Rect& destination) {
        canvas.DrawTextureRectStretched(texture, skin.PlaneRect(name), destination);
    };
    corner(lt, rect.left, rect.top);
    corner(rb, in.right, in.bottom);
    corner(rt, in.right, rect.top);
    corner(lb, rect.left, in.bottom);
    stretch("l", {rect.left, in.top, rect.left + skin.PlaneRect("l").Width(), in.bottom});
    stretch("r", {in.right, in.top, in.right + skin.PlaneRect("r").Width(), in.bottom});
    stretch("t", {in.left, rect.top, in.right, rect.top + skin.PlaneRect("t").Height()});
    stretch("b", {in.left, in.bottom, in.right, in.bottom + skin.PlaneRect("b").Height()});
    stretch("c", in);
    return S_OK;
}

HRESULT BaseWindow::DrawTagText(WindowManager& manager, const char* text, int tx, int ty)
{
    // Uses a fixed font name and a fixed colour; the position is passed through to the font
    // unchanged.
    return manager.Fonts().DrawTextAt("wnd_tag", text, tx, ty, 0xFFFFFFFF);
}

void BaseWindow::HoldBattlePause(WindowManager& manager)
{
    // Ties this window to the battle's pause counter; a close notification releases the hold
    // through ReleaseBattlePause.
    battlePause.Attach(manager.Host().Battle().PauseCounter());
}

} // namespace vorn2
