#pragma once

#include <cstdint>

namespace vorn2 {

// A rectangle of a texture image with an anchor and a turn: x, y the top-left
// texel; a negative w or h mirrors the picture on that axis (the rectangle is
// x..x+|w|, y..y+|h|); px, py an offset in pixels added after the turn; a the
// turn in half-turns. Copied by value.
struct Plane {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t px = 0;
    int32_t py = 0;
    float a = 0.0f;
};

} // namespace vorn2
