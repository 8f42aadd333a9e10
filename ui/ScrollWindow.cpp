/*
 * Implements scrolling panels and the window that owns them. Each ScrollArea paints its content
 * once into a texture as tall as the content, then each frame draws only the slice at the scroll
 * position plus a bar built from three system planes. ScrollWindow draws its base frame first,
 * paints any area whose texture is missing through the virtual PaintArea, and routes mouse input
 * to the first area under the pointer that consumes it. Init must come before painting, since it
 * sets the view and content height that CreateTexture sizes the texture by.
 */
#include "ui/ScrollWindow.h"

#include "graphics/Canvas.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vorn2 {

bool ScrollArea::Init(const Rect& rect, int height)
{
    position = 0;
    view = rect;
    contentHeight = height;
    // An 800-pixel content scrolls 50 pixels per wheel notch.
    wheelStep = height / 16;
    content.Release();
    reportedTooLarge = false;
    // Clearing the flag lets a new size be reported once again.
    return height > 0;
}

bool ScrollArea::ScrollBy(int delta)
{
    if (!NeedsBar())
        return false;
    int moved = position + delta;
    // The upper bound is positive here because NeedsBar holds: content 500, view 200, position
    // 250, delta 100 gives 350, clamped to 300.
    position = moved < 0 ? 0 : std::min(moved, contentHeight - view.Height());
    return true;
}

bool ScrollArea::HitTest(int px, int py) const
{
    Rect hit = view;
    if (NeedsBar())
        hit.right += bar.w;
    return hit.Contains(px, py);
}

HRESULT ScrollArea::CreateTexture(GfxDevice* device)
{
    // Released first, so any failure leaves no texture and ScrollWindow::Draw tries PaintArea
    // again next frame.
    content.Release();
    if (!device)
        return E_POINTER;
    GfxCaps caps = device->GetCaps();
    if (view.Width() > static_cast<int>(caps.maxTextureWidth) ||
        contentHeight > static_cast<int>(caps.maxTextureHeight)) {
        // std::exchange returns the old flag, so the message prints only on the first refusal
        // after Init.
        if (!std::exchange(reportedTooLarge, true))
            std::fprintf(stderr, "scroll list of %d x %d pixels exceeds the largest texture (%u x %u)\n", view.Width(),
                         contentHeight, caps.maxTextureWidth, caps.maxTextureHeight);
        return E_INVALIDARG;
    }
    if (view.Width() <= 0 || contentHeight <= 0)
        return E_INVALIDARG;
    return content.CreateTarget(device, static_cast<uint32_t>(view.Width()), static_cast<uint32_t>(contentHeight));
}

HRESULT ScrollArea::BeginPaint(GfxDevice* device, TextureCanvas& canvas)
{
    HRESULT result = CreateTexture(device);
    if (FAILED(result))
        return result;
    if (FAILED(result = canvas.BeginTexture(device, content)))
        return result;
    return canvas.Clear();
}

HRESULT ScrollArea::Draw(Canvas& canvas, WindowHost& host, int windowX, int windowY)
{
    if (content.IsEmpty())
        return S_FALSE;
    // Near the end the slice can be shorter than the view: content 500, position 400, view 200
    // shows 100 rows.
    int visible = std::min(contentHeight - position, view.Height());
    DrawBar(canvas, host, windowX, windowY);
    return canvas.DrawTextureRectAt(content.Get(), static_cast<float>(windowX + view.left),
                                    static_cast<float>(windowY + view.top),
                                    Rect{0, position, view.Width(), position + visible});
}

HRESULT ScrollArea::DrawBar(Canvas& canvas, WindowHost& host, int windowX, int windowY)
{
    if (contentHeight < 1)
        return E_FAIL;
    if (!NeedsBar())
        return S_FALSE;
    if (!planesLoaded) {
        top = host.FindSystemPlane("scr_top");
        bar = host.FindSystemPlane("scr_bar");
        bottom = host.FindSystemPlane("scr_bottom");
        planesLoaded = true;
    }
    // The bar is the view's share of the content: view 200 over content 800 gives ratio 0.25, a
    // 50-pixel bar, and position 300 puts its top 75 pixels down.
    double ratio = static_cast<double>(view.Height()) / static_cast<double>(contentHeight);
    double barLength = view.Height() * ratio;
    double barOffset = position * ratio;
    int px = windowX + view.right;
    int py = windowY + view.top;
    // Only the part between the two end caps is stretched; with 8-pixel caps a 50-pixel bar
    // stretches 34 pixels.
    double middle = barLength - top.h - bottom.h;
    if (middle > 0) {
        Rect destination;
        destination.SetPosSize(px, static_cast<int>(py + top.h + barOffset), bar.w, static_cast<int>(middle));
        canvas.DrawTextureRectStretched(bar.texture, Rect{bar.x, bar.y, bar.x + bar.w, bar.y + bar.h}, destination);
    }
    canvas.DrawTexRect(top, static_cast<float>(px), static_cast<float>(py + barOffset));
    canvas.DrawTexRect(bottom, static_cast<float>(px), static_cast<float>(py + barOffset + barLength - bottom.h));
    return S_OK;
}

bool ScrollArea::ScrollToBarPoint(int px, int py)
{
    int column = px - view.left;
    // Accepts only points in the bar column just right of the view.
    if (contentHeight <= 0 || !NeedsBar() || column < view.Width() || column > view.Width() + bar.w)
        return false;
    // Centres the view on the content point matching the click: content 800, view 200 and a click
    // 100 pixels down target 4 * 100 - 100 = 300.
    double target = static_cast<double>(contentHeight) / view.Height() * (py - view.top) - view.Height() / 2;
    return ScrollBy(static_cast<int>(target - position));
}

bool ScrollArea::OnMouse(const MouseEvent& event, int px, int py)
{
    switch (event.type) {
    case MouseEventType::WheelUp:
        ScrollBy(-wheelStep);
        // Wheel input is consumed even when no bar is needed and nothing moves.
        return true;
    case MouseEventType::WheelDown:
        ScrollBy(wheelStep);
        return true;
    case MouseEventType::LeftDown:
        return ScrollToBarPoint(px, py);
    case MouseEventType::Move:
        // A move with the left button held, and no drag under way, keeps scrolling along the bar.
        return event.leftDown && !event.dragging && ScrollToBarPoint(px, py);
    default:
        return false;
    }
}

HRESULT ScrollWindow::Draw(Canvas& canvas, WindowManager& manager)
{
    HRESULT result = BaseWindow::Draw(canvas, manager);
    if (FAILED(result))
        return result;
    if (hidden)
        return S_FALSE;
    for (int i = 0; i < AreaCount(); ++i) {
        // Areas without content, never painted or dropped by a discard, are painted here on
        // demand.
        if (!areas[static_cast<size_t>(i)].HasTexture())
            PaintArea(canvas.GetDevice(), manager, i);
        areas[static_cast<size_t>(i)].Draw(canvas, manager.Host(), x, y);
    }
    return S_OK;
}

HRESULT ScrollWindow::Notify(GfxDevice* device, WindowManager& manager, int code)
{
    // The area contents go before the base handles the code, so they are repainted on the next
    // draw.
    if (code == NotifyDiscard)
        ReleaseAreaTextures();
    return BaseWindow::Notify(device, manager, code);
}

bool ScrollWindow::OnMouse(WindowManager& manager, MouseEvent& event)
{
    if (hidden)
        return false;
    // Areas work in window-relative coordinates.
    int px = event.x - x;
    int py = event.y - y;
    for (ScrollArea& area : areas)
        if (area.HitTest(px, py) && area.OnMouse(event, px, py))
            return true;
    return BaseWindow::OnMouse(manager, event);
}

void ScrollWindow::DescribeParts(WindowManager&, std::vector<WindowPart>& parts)
{
    for (const ScrollArea& area : areas) {
        if (!area.NeedsBar())
            continue;
        WindowPart part{"scroll", "", Rect()};
        // The bar part spans the view's height just right of the view, in screen coordinates.
        part.rect.SetPosSize(x + area.view.right, y + area.view.top, area.BarWidth(), area.view.Height());
        parts.push_back(part);
    }
}

HRESULT ScrollWindow::PaintArea(GfxDevice* device, WindowManager&, int index)
{
    ScrollArea* area = Area(index);
    if (!area)
        return E_FAIL;
    // S_FALSE leaves an existing texture as it is.
    if (area->HasTexture())
        return S_FALSE;
    return area->CreateTexture(device);
}

int ScrollWindow::ScrollPosition(int index) const
{
    return index >= 0 && index < AreaCount() ? areas[static_cast<size_t>(index)].position : 0;
}

bool ScrollWindow::ReleaseAreaTextures()
{
    for (ScrollArea& area : areas)
        area.ReleaseTexture();
    return true;
}

void ScrollWindow::ReleaseAllTextures()
{
    // Drops the base window's render texture as well as the area contents.
    renderTexture.Release();
    ReleaseAreaTextures();
}

int ScrollWindow::AddArea()
{
    areas.emplace_back();
    return AreaCount() - 1;
}

void ScrollWindow::RemoveLastArea()
{
    if (!areas.empty())
        areas.pop_back();
}

ScrollArea* ScrollWindow::Area(int index)
{
    return index >= 0 && index < AreaCount() ? &areas[static_cast<size_t>(index)] : nullptr;
}

} // namespace vorn2
