/*
 * Builds a textured four-corner quad from a rectangle of a texture and draws it as a two-triangle
 * fan. Build places the corners with the bottom edge on y = 0, then rotates and offsets them.
 * BuildUnitHeight shrinks the quad to a height of one, and DrawBetween scales y by the distance
 * between two points. PrimitiveCountOffset gives how many fewer primitives than vertices each
 * strip or fan type draws.
 */
#include "graphics/Quad.h"

#include "graphics/Canvas.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace vorn2 {

Quad::Quad()
{
    for (GfxVertexPosUv& corner : corners)
        corner = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}

void Quad::Build(const Plane& plane, const Texture& source)
{
    texture = source.Get();
    float width = static_cast<float>(source.Width());
    float height = static_cast<float>(source.Height());
    int w = std::abs(plane.w);
    int h = std::abs(plane.h);
    // Corners lie half the width either side of x = 0 and reach up to y = -h; for w = 64, x runs
    // from -32 to 32.
    float half = static_cast<float>(w / 2);
    float top = -static_cast<float>(h);
    // Texel edges become texture coordinates: x = 32 and w = 16 in a 128-wide texture give u from
    // 0.25 to 0.375. A zero-sized texture gives 0.
    float uLeft = width > 0.0f ? static_cast<float>(plane.x) / width : 0.0f;
    float uRight = width > 0.0f ? static_cast<float>(plane.x + w) / width : 0.0f;
    float vTop = height > 0.0f ? static_cast<float>(plane.y) / height : 0.0f;
    float vBottom = height > 0.0f ? static_cast<float>(plane.y + h) / height : 0.0f;
    // A negative size mirrors the image by swapping the coordinates, not the corners.
    if (plane.w < 0)
        std::swap(uLeft, uRight);
    if (plane.h < 0)
        std::swap(vTop, vBottom);
    corners[0] = {-half, top, 0.0f, uLeft, vTop};
    corners[1] = {half, top, 0.0f, uRight, vTop};
    corners[2] = {half, 0.0f, 0.0f, uRight, vBottom};
    corners[3] = {-half, 0.0f, 0.0f, uLeft, vBottom};

    // The angle is in half-turns: a = 0.5 is a quarter turn, with c = 0 and s = 1, so (x, y)
    // becomes (-y, x).
    if (plane.a != 0.0f) {
        float a = plane.a;
        if (a < 0.0f)
            a += 2.0f;
        if (a > 2.0f)
            a -= 2.0f;
        double t = a * std::numbers::pi;
        float c = static_cast<float>(std::cos(t));
        float s = static_cast<float>(std::sin(t));
        for (GfxVertexPosUv& corner : corners) {
            float x = corner.x;
            float y = corner.y;
            corner.x = x * c - y * s;
            corner.y = x * s + y * c;
        }
    }
    if (plane.px != 0 || plane.py != 0) {
        for (GfxVertexPosUv& corner : corners) {
            corner.x += static_cast<float>(plane.px);
            corner.y += static_cast<float>(plane.py);
        }
    }
}

bool Quad::BuildUnitHeight(const Plane& plane, const TextureRef& source)
{
    if (plane.h == 0 || !source)
        return false;
    Texture wrapped;
    wrapped.Attach(source);
    Build(plane, wrapped);
    // For h = 32 the top edge moves from -32 to -1.
    float scale = 1.0f / static_cast<float>(plane.h);
    for (GfxVertexPosUv& corner : corners)
        corner.y *= scale;
    return true;
}

bool Quad::LoadSystemPlane(std::string_view name)
{
    CanvasResources* resources = GetCanvasResources();
    TexRect rect = resources ? resources->FindSystemPlane(name) : TexRect();
    Plane plane;
    plane.x = rect.x;
    plane.y = rect.y;
    plane.w = rect.w;
    plane.h = rect.h;
    return BuildUnitHeight(plane, rect.texture);
}

HRESULT Quad::DrawBetween(GfxDevice* device, const Vec3& from, const Vec3& to) const
{
    // With no texture yet the result is E_PENDING rather than E_FAIL.
    if (!texture)
        return E_PENDING;
    if (!device)
        return E_FAIL;
    Vec3 direction = to - from;
    Matrix matrix = Matrix::Scaling(1.0f, direction.Length(), 1.0f);
    matrix.OrientAlong(direction);
    matrix.Translate(from.x, from.y, from.z);
    // A copy is transformed so that the quad keeps its own model-space corners.
    Quad moved = *this;
    for (GfxVertexPosUv& corner : moved.corners) {
        Vec3 point = matrix.TransformCoord({corner.x, corner.y, corner.z});
        corner.x = point.x;
        corner.y = point.y;
        corner.z = point.z;
    }
    return moved.DrawFan(device);
}

HRESULT Quad::DrawFan(GfxDevice* device) const
{
    if (!device)
        return E_FAIL;
    device->SetTexture(0, texture);
    return GfxResultCode(device->DrawPrimitiveUp(GfxPrimitive::TriangleFan, GfxVertexLayout::PosUv, corners, 2));
}

// Primitives drawn are the vertices plus the offset: six strip vertices make 4 triangles, and five
// line-strip vertices make 4 lines.
int PrimitiveCountOffset(GfxPrimitive primitive)
{
    switch (primitive) {
    case GfxPrimitive::LineStrip: return -1;
    case GfxPrimitive::TriangleStrip:
    case GfxPrimitive::TriangleFan: return -2;
    default: return 0;
    }
}

} // namespace vorn2
