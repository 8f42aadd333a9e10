#pragma once

#include "platform/gfx/GfxDevice.h"

#include <memory>

namespace vorn2 {

// A named rectangle of a texture image: x, y, w, h in texels (a negative w
// or h mirrors the picture on that axis; the rectangle is x..x+|w|,
// y..y+|h|), px and py an offset in pixels applied after the rotation, and a
// rotation in half-turns.
struct Plane {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int px = 0;
    int py = 0;
    float a = 0.0f;
};

// A plane with the texture it is cut from (null when none); copies share it.
struct TexPlane : Plane {
    std::shared_ptr<GfxTexture> texture;
};

// A rectangle of a texture (null when none); copies share it.
struct TexRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::shared_ptr<GfxTexture> texture;
};

} // namespace vorn2
