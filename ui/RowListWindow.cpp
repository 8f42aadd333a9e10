/*
 * Draws and hit-tests a scroll window whose single area is a list of equal-height rows, deferring
 * row count, labels and row painting to the derived window. Painting, hit testing, hover and part
 * listing all build a RowGrid from listRect and rowRect with the current scroll position, so each
 * row lands on the same cell everywhere.
 */
#include "ui/RowListWindow.h"

#include "graphics/Canvas.h"
#include "ui/RowGrid.h"

namespace vorn2 {

HRESULT RowListWindow::PaintArea(GfxDevice* device, WindowManager& manager, int index)
{
    if (index != 0)
        return ScrollWindow::PaintArea(device, manager, index);
    ScrollArea* area = Area(0);
    if (!area)
        return 1;
    // Runs before Init so the content height below uses the row count PrepareRows leaves behind.
    PrepareRows(manager);
    // Init resets the position to 0; the keeper scrolls back to the old position when the function
    // returns, clamped to the new content.
    ScrollKeeper keeper(*area);
    // Init also drops the old texture, so BeginPaint below always makes a fresh one.
    area->Init(listRect, RowGrid{listRect, rowRect}.ContentHeight(RowCount()));
    TextureCanvas canvas;
    HRESULT result = area->BeginPaint(device, canvas);
    if (FAILED(result))
        return result;
    PaintRows(canvas, manager);
    return S_OK;
}

void RowListWindow::PaintList(GfxDevice* device, WindowManager& manager)
{
    if (AreaCount() == 0)
        AddArea();
    while (AreaCount() > 1)
        RemoveLastArea();
    PaintArea(device, manager, 0);
}

Rect RowListWindow::RowCell(int row)
{
    return RowGrid{listRect, rowRect}.Cell(row, ScrollPosition(0));
}

int RowListWindow::RowAt(int rx, int ry)
{
    if (!Area(0))
        return -1;
    return RowGrid{listRect, rowRect}.RowAt(rx, ry, RowCount(), ScrollPosition(0));
}

void RowListWindow::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    const int row = RowAt(rx, ry);
    // An empty rectangle means no hover highlight.
    rect = row < 0 ? Rect() : RowCell(row);
}

void RowListWindow::DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts)
{
    for (int row = 0; row < RowCount(); ++row) {
        const Rect cell = RowCell(row);
        // Rows scrolled fully out of the list clip to an empty cell and are left out; kept cells
        // move from window to screen coordinates by the window position.
        if (cell.Width() > 0 && cell.Height() > 0)
            parts.push_back(WindowPart{"row " + std::to_string(row), RowLabel(row), cell.OffsetCopy(x, y)});
    }
    ScrollWindow::DescribeParts(manager, parts);
}

} // namespace vorn2
