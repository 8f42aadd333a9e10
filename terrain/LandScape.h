#pragma once

// Stand-in until the lands land: only what the application calls.

#include "base/Geometry.h"

namespace vorn2 {

class Display;

class LandScape {
public:
    virtual ~LandScape() = default;
    // The ground point under a screen point: here the plane of height 0.
    Vec3 Pick(const Display& display, int x, int y) const;

    RectF bounds;
};

class BattleLand : public LandScape {};

} // namespace vorn2
