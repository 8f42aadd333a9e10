/*
 * Draws a countdown bar in battle time. Paint builds the window texture once, with the background,
 * the caption and the empty bar plane stretched over the "time" rectangle. Each Draw then
 * stretches the fill plane over the part of the bar still left. SetValue only stores the duration
 * and marks a restart, so the countdown starts at the battle time of the next FullBar call.
 */
#include "ui/displays/Timer.h"

#include "graphics/Canvas.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cmath>

namespace vorn2 {

namespace {

void DrawPlaneStretched(Canvas& canvas, const TexRect& plane, const Rect& destination)
{
    if (plane.texture)
        canvas.DrawTextureRectStretched(plane.texture, Rect{plane.x, plane.y, plane.x + plane.w, plane.y + plane.h},
                                        destination);
}

} // namespace

Timer::Timer()
{
    closable = false;
    draggable = false;
    hoverSound = false;
    autoPlace = true;
}

bool Timer::SetValue(const Value& value)
{
    float converted = 0.0f;
    if (!value.ToFloat(converted) || !std::isfinite(converted))
        return false;
    duration = converted;
    restartPending = true;
    return true;
}

HRESULT Timer::Paint(GfxDevice* device, WindowManager& manager)
{
    // Once painted, the texture is kept, so the planes and bar rectangle are looked up only when
    // it is empty.
    if (!renderTexture.IsEmpty())
        return S_OK;
    const WindowDef* def = manager.Definitions().Find(KindName);
    if (!def)
        return E_FAIL;
    // This is reset first, so a definition without a "time" plane gives an empty bar rather than
    // an old one.
    barRect = Rect();
    if (const WindowPlane* plane = def->FindPlane("time"))
        barRect.SetPosSize(plane->x, plane->y, plane->w, plane->h);
    fill = manager.Host().FindSystemPlane("time_f");
    empty = manager.Host().FindSystemPlane("time_e");
    TextureCanvas canvas;
    HRESULT result = PaintBackground(device, canvas, manager);
    if (FAILED(result))
        return result;
    DrawTagText(manager, KindName, 8, 1);
    DrawPlaneStretched(canvas, empty, barRect);
    canvas.End();
    return S_OK;
}

Rect Timer::FullBar(double battleTime)
{
    if (restartPending) {
        start = battleTime;
        restartPending = false;
    }
    Rect bar = barRect;
    // A duration of zero or less gives a zero-width bar instead of dividing by zero below.
    if (!(duration > 0.0)) {
        bar.right = bar.left;
        return bar;
    }
    // Example: duration 1000, bar from 10 to 110, elapsed 250 gives right = 750 / 1000 * 100 + 10
    // = 85. Times before the start show the full bar, and times past the duration show none.
    const double elapsed = std::clamp(battleTime - start, 0.0, duration);
    bar.right = static_cast<int>((duration - elapsed) / duration * (bar.right - bar.left) + bar.left);
    return bar;
}

HRESULT Timer::Draw(Canvas& canvas, WindowManager& manager)
{
    HRESULT result = BaseWindow::Draw(canvas, manager);
    // An empty texture means Paint did not finish, so there is no frame to draw the fill into.
    if (FAILED(result) || renderTexture.IsEmpty())
        return result;
    if (duration <= 0.0)
        return S_FALSE;
    // FullBar is window-relative, so it is moved by the window's position.
    DrawPlaneStretched(canvas, fill, FullBar(manager.Host().Battle().BattleTime()).OffsetCopy(x, y));
    return S_OK;
}

} // namespace vorn2
