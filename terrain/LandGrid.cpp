#include "terrain/LandGrid.h"

#include <cmath>

namespace vorn2 {

namespace {

// Beyond this many cells a point is off any land, and its cell number would
// not fit an int.
constexpr float FarCells = 1.0e9f;

} // namespace

int LookUpTriangle(float x, float y, int32_t cols, int32_t rows, float cellWidth, float cellHeight)
{
    if (cols <= 0 || rows <= 0 || !(cellWidth > 0.0f) || !(cellHeight > 0.0f))
        return -1;
    const float rowCells = y / cellHeight;
    if (!(std::fabs(rowCells) < FarCells) || !(std::fabs(x / cellWidth) < FarCells))
        return -1;
    const int row = static_cast<int>(rowCells);
    const float fy = y - static_cast<float>(row) * cellHeight;
    // The height within the row in x units: a triangle side crosses half a
    // cell width over one cell height.
    const float fx = fy * (cellWidth / cellHeight);
    const bool oddRow = (row & 1) != 0;
    const float shift = oddRow ? fx / 2 - cellWidth / 2 : -fx / 2;
    const int m = static_cast<int>((x + shift) / cellWidth);
    const float lx = x + shift - static_cast<float>(m) * cellWidth;
    int column;
    if (oddRow)
        column = lx >= fx ? 2 * m : 2 * m + 1;
    else
        column = lx > cellWidth - fx ? 2 * m + 1 : 2 * m;
    if (column < 0 || column >= cols || row < 0 || row >= rows)
        return -1;
    return row * cols + column;
}

void LandGrid::Init(int32_t columnCount, int32_t rowCount, float width, float height)
{
    cols = columnCount;
    rows = rowCount;
    cellWidth = width;
    cellHeight = height;
    walk = {width / 2, height / 2, static_cast<float>(cols) * width / 2,
            static_cast<float>(rows) * height - height / 2};
}

int16_t LandGrid::TypeOf(int triangle) const
{
    if (triangle < 0 || !types || static_cast<size_t>(triangle) >= types->size())
        return 0;
    return (*types)[static_cast<size_t>(triangle)];
}

} // namespace vorn2
