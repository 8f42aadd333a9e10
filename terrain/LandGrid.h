#pragma once

#include "base/Geometry.h"

#include <cstdint>
#include <vector>

namespace vorn2 {

// The triangle under a point of a staggered land of cols x rows triangles:
// −1 outside. Both divisions truncate toward zero, so points up to a cell
// left of or above the land fall into its first column or row.
int LookUpTriangle(float x, float y, int32_t cols, int32_t rows, float cellWidth, float cellHeight);

// The walkable part of a land and the land type under a point.
class LandGrid {
public:
    explicit LandGrid(const std::vector<int16_t>* types = nullptr) : types(types) {}
    virtual ~LandGrid() = default;

    void Init(int32_t cols, int32_t rows, float cellWidth, float cellHeight);
    // The circle lies inside the walk rectangle.
    bool ContainsCircle(float x, float y, float r) const { return walk.ContainsInset(x, y, r); }
    int TriangleAt(float x, float y) const { return LookUpTriangle(x, y, cols, rows, cellWidth, cellHeight); }
    // 0 for no triangle.
    int16_t TypeOf(int triangle) const;
    int16_t TypeAt(float x, float y) const { return TypeOf(TriangleAt(x, y)); }

    const RectF& WalkRect() const { return walk; }

private:
    int32_t cols = 0;
    int32_t rows = 0;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    // Fully covered by triangles, less half a cell at the top and bottom.
    RectF walk;
    const std::vector<int16_t>* types;
};

} // namespace vorn2
