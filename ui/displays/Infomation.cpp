/*
 * Shows the ground point under the cursor and, where the battle reports one, the land type there,
 * as white text on a dark box sized to fit the text. Draw releases the texture only when the point
 * has moved and more than RepaintInterval has passed since the last paint by the host's clock.
 * Paint then measures the text, sizes the window to it and fills the box. HitTest always answers
 * false, so the window never takes the mouse.
 */
#include "ui/displays/Infomation.h"

#include "base/StringHelpers.h"
#include "graphics/Canvas.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"

namespace vorn2 {

Infomation::Infomation()
{
    autoPlace = true;
    relX = 0.0f;
    relY = 0.0f;
    layer = LayerOverlay;
}

bool Infomation::HitTest(int, int)
{
    return false;
}

std::string Infomation::Describe(WindowManager& manager, const Vec3& point)
{
    std::string text;
    // Coordinates are shown without decimals.
    FormatString(text, "x %4.0f Y %4.0f z %3.0f", static_cast<double>(point.x), static_cast<double>(point.y),
                 static_cast<double>(point.z));
    int number = 0;
    std::string name;
    if (manager.Host().Battle().EditedLandType(point.x, point.y, number, name)) {
        std::string line;
        // Only the low byte of the number is shown as two digits: 0x1203 shows as "name:03".
        text += FormatString(line, "\n%s:%02d", name.c_str(), number & 0xFF);
    }
    return text;
}

HRESULT Infomation::Draw(Canvas& canvas, WindowManager& manager)
{
    const Vec3& ground = manager.Host().Mouse().ground;
    // Every component is compared exactly, so any change of the ground point counts as a move.
    bool moved = ground.x != shownPoint.x || ground.y != shownPoint.y || ground.z != shownPoint.z;
    if (moved && manager.Host().Now() - paintedAt > RepaintInterval)
        renderTexture.Release();
    return BaseWindow::Draw(canvas, manager);
}

HRESULT Infomation::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    shownPoint = manager.Host().Mouse().ground;
    std::string text = Describe(manager, shownPoint);
    Rect size;
    manager.Fonts().Measure(size, "default", text.c_str());
    width = size.Width();
    height = size.Height();
    // Empty text measures as zero size and fails the paint.
    if (width <= 0 || height <= 0)
        return E_FAIL;
    TextureCanvas canvas;
    HRESULT result = CreateTextureCanvas(device, canvas);
    if (FAILED(result))
        return result;
    canvas.ClearColour(0x80000000);
    manager.Fonts().DrawText("default", text.c_str(), size, 0, 0xFFFFFFFF);
    // Recorded only after a full paint, so a failed paint does not delay the next one.
    paintedAt = manager.Host().Now();
    return S_OK;
}

} // namespace vorn2
