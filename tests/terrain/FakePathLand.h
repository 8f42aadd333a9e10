#pragma once

// A flat land of box-footprint blocks for path-finder tests.
// A block is hit as a placed object is: a 3D reach test against its bounding
// radius, then the footprint grown by the circle in model space.

#include <algorithm>
#include <cmath>
#include <deque>

#include "graphics/Geometry.h"
#include "terrain/PathLand.h"

namespace vorn2::tests {

class FakeObstacle : public PathObstacle {
public:
    // dir turns about z in half-turns.
    FakeObstacle(const Vec3& position, const RectF& footprint, float scale = 1.0f, float dir = 0.0f)
        : position_(position), footprint_(footprint), scale_(scale)
    {
        world_.ScaleUniform(scale);
        world_.RotateZ(dir);
        world_.Translate(position.x, position.y, position.z);
        inverse_ = world_.Inverse();
        const float farX = std::max(std::fabs(footprint.left), std::fabs(footprint.right));
        const float farY = std::max(std::fabs(footprint.top), std::fabs(footprint.bottom));
        radius_ = std::sqrt(farX * farX + farY * farY);
    }

    const Vec3& Position() const override { return position_; }
    float Scale() const override { return scale_; }
    const RectF& Footprint() const override { return footprint_; }
    const Matrix& World() const override { return world_; }

    bool Hit(const Vec3& point, float radius) const
    {
        const float reach = radius_ * scale_ + radius;
        if (position_.DistanceSq(point) > reach * reach)
            return false;
        const Vec3 q = inverse_.TransformCoord(point);
        const float g = radius / scale_;
        return q.x + g >= footprint_.left && q.y + g >= footprint_.top && q.x - g < footprint_.right &&
               q.y - g < footprint_.bottom;
    }

private:
    Vec3 position_;
    RectF footprint_;
    float scale_;
    float radius_ = 0.0f;
    Matrix world_;
    Matrix inverse_;
};

class FakePathLand : public PathLand {
public:
    explicit FakePathLand(const RectF& walk) : walk_(walk) {}

    // A square block of the given half side, standing on the ground.
    const FakeObstacle& AddBlock(float x, float y, float half, float scale = 1.0f, float dir = 0.0f)
    {
        return AddBlock({x, y, 0.0f}, {-half, -half, half, half}, scale, dir);
    }
    const FakeObstacle& AddBlock(const Vec3& position, const RectF& footprint, float scale = 1.0f, float dir = 0.0f)
    {
        return blocks_.emplace_back(position, footprint, scale, dir);
    }

    const PathObstacle* HitObstacle(const Vec3& point, float radius) const override
    {
        for (const FakeObstacle& block : blocks_) {
            if (block.Hit(point, radius))
                return &block;
        }
        return nullptr;
    }

    bool WalkContainsCircle(float x, float y, float radius) const override
    {
        return walk_.ContainsInset(x, y, radius);
    }

private:
    RectF walk_;
    std::deque<FakeObstacle> blocks_;
};

} // namespace vorn2::tests
