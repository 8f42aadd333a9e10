#pragma once

#include "base/Geometry.h"
#include "base/Result.h"
#include "graphics/Plane.h"
#include "graphics/Texture.h"
#include "platform/gfx/GfxDevice.h"

#include <string_view>

namespace vorn2 {

// A flat picture for the 3D scene: the four corners of a plane in its own
// pixel units (top-left, top-right, bottom-right, bottom-left), anchored at
// the bottom centre, mirrored and turned as the plane says. Copies share the
// texture.
class Quad {
public:
    Quad();

    void Build(const Plane& plane, const Texture& texture);
    // As Build, then made one unit high (its width stays in plane pixels);
    // false, leaving the quad as it was, for a plane without height or
    // without texture.
    bool BuildUnitHeight(const Plane& plane, const TextureRef& texture);
    // The system plane of that name, unrotated and without offset, one unit high.
    bool LoadSystemPlane(std::string_view name);

    // Stretched from one point to the other under the WORLD transform that
    // is set: E_PENDING without texture, E_FAIL without device.
    HRESULT DrawBetween(GfxDevice* device, const Vec3& from, const Vec3& to) const;
    // The corners as they are, as one triangle fan with the texture.
    HRESULT DrawFan(GfxDevice* device) const;

    GfxVertexPosUv corners[4];
    TextureRef texture;
};

// Added to a vertex count, the number of primitives of that kind: -1 for a
// line strip, -2 for triangle strips and fans, 0 otherwise.
int PrimitiveCountOffset(GfxPrimitive primitive);

} // namespace vorn2
