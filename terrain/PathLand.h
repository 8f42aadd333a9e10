#pragma once

#include "base/Geometry.h"

namespace vorn2 {

// A blocking placed object as the path finder reads it: where it stands and
// the rectangle it covers in its own model space, with the transform that
// takes model space to the world.
class PathObstacle {
public:
    virtual const Vec3& Position() const = 0;
    virtual float Scale() const = 0;
    // Minimum x and y in left and top, maximum x and y in right and bottom.
    virtual const RectF& Footprint() const = 0;
    // Model space to world space.
    virtual const Matrix& World() const = 0;

protected:
    ~PathObstacle() = default;
};

// What a land answers the path finder.
class PathLand {
public:
    // The first blocking object that the circle touches, or none.
    virtual const PathObstacle* HitObstacle(const Vec3& point, float radius) const = 0;
    // Whether the circle lies inside the area units may walk on.
    virtual bool WalkContainsCircle(float x, float y, float radius) const = 0;

protected:
    ~PathLand() = default;
};

} // namespace vorn2
