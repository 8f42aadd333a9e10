#pragma once

#include "base/RefCounted.h"
#include "graphics/Plane.h"

#include <memory>

namespace vorn2 {

class GfxTexture;

struct QuadVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};

// A plane ready to draw in the scene (item icons, character frames): four
// corners (top-left, top-right, bottom-right, bottom-left) anchored at the
// bottom centre, its texture and the plane it was built from.
class SpriteQuad : public RefCounted {
public:
    // The corners of the plane, mirrored and turned as it says; all zero
    // without a texture of some size.
    void Build(const Plane& source, const std::shared_ptr<GfxTexture>& sourceTexture);

    QuadVertex corners[4];
    std::shared_ptr<GfxTexture> texture;
    Plane plane;
};

} // namespace vorn2
