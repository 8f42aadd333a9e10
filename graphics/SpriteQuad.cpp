/*
 * Builds the four textured corners of a sprite from a plane. Positions sit around a bottom-centre
 * anchor, and texture coordinates come from the plane's pixel rectangle. Negative sizes mirror the
 * picture, a turns it in half turns, and px and py move it.
 */
#include "graphics/SpriteQuad.h"

#include "platform/gfx/GfxDevice.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace vorn2 {

void SpriteQuad::Build(const Plane& source, const std::shared_ptr<GfxTexture>& sourceTexture)
{
    plane = source;
    texture = sourceTexture;
    for (QuadVertex& corner : corners)
        corner = {};
    if (!texture || texture->Width() == 0 || texture->Height() == 0)
        return;
    const int w = std::abs(plane.w);
    const int h = std::abs(plane.h);
    // Example: w 64 and h 32 give x from -32 to 32 and y from -32 up to 0, so the bottom edge sits
    // on the anchor.
    const float hw = static_cast<float>(w / 2);
    const float fh = static_cast<float>(h);
    const float xs[4] = {-hw, hw, hw, -hw};
    const float ys[4] = {-fh, -fh, 0.0f, 0.0f};
    const float width = static_cast<float>(texture->Width());
    const float height = static_cast<float>(texture->Height());
    float uL = static_cast<float>(plane.x) / width;
    float uR = static_cast<float>(plane.x + w) / width;
    float vT = static_cast<float>(plane.y) / height;
    float vB = static_cast<float>(plane.y + h) / height;
    // A negative width swaps the u values, mirroring the picture left to right. A negative height
    // flips it vertically the same way.
    if (plane.w < 0)
        std::swap(uL, uR);
    if (plane.h < 0)
        std::swap(vT, vB);
    const float us[4] = {uL, uR, uR, uL};
    const float vs[4] = {vT, vT, vB, vB};
    float a = plane.a;
    // a counts half turns (a times pi radians), so 0.5 is a quarter turn. One wrapping step brings
    // -0.5 to 1.5.
    if (a != 0.0f) {
        if (a < 0.0f)
            a += 2.0f;
        if (a > 2.0f)
            a -= 2.0f;
    }
    const double t = static_cast<double>(a) * M_PI;
    const float c = static_cast<float>(std::cos(t));
    const float s = static_cast<float>(std::sin(t));
    for (int i = 0; i < 4; ++i) {
        QuadVertex& corner = corners[i];
        corner.x = xs[i];
        corner.y = ys[i];
        if (a != 0.0f) {
            corner.x = xs[i] * c - ys[i] * s;
            corner.y = ys[i] * c + xs[i] * s;
        }
        corner.x += static_cast<float>(plane.px);
        corner.y += static_cast<float>(plane.py);
        corner.u = us[i];
        corner.v = vs[i];
    }
}

} // namespace vorn2
