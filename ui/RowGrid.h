#pragma once

#include "base/Geometry.h"

namespace vorn2 {

// The rows of a scrolling list: the list rectangle in the window and the
// first row's cell inside the list content, whose height is the row height.
// Clicks and hover both find rows here, so they always agree.
struct RowGrid {
    Rect list;
    Rect cell;

    // Content height for count rows: a margin as high as the first cell's
    // top above the first row and below the last.
    int ContentHeight(int count) const { return cell.Height() * count + 2 * cell.top; }
    // Row i's cell in window pixels at that scroll offset, clipped to the list.
    Rect Cell(int row, int scroll) const
    {
        Rect rect = cell.OffsetCopy(list.left, list.top - scroll + row * cell.Height());
        rect.Intersect(list);
        return rect;
    }
    // The row under a window-relative point, -1 for none.
    int RowAt(int px, int py, int count, int scroll) const
    {
        if (!list.Contains(px, py) || cell.Height() <= 0)
            return -1;
        for (int row = 0; row < count; ++row)
            if (Cell(row, scroll).Contains(px, py))
                return row;
        return -1;
    }
};

} // namespace vorn2
