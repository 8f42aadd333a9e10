#pragma once

#include "ui/ScrollWindow.h"

#include <string>
#include <vector>

namespace vorn2 {

class TextureCanvas;

// A scroll window whose one area is a list of equal rows: the list
// rectangle in the window and the first row's cell inside the list content,
// whose height is the row height. Painting, clicks, hover and the listed
// parts all find rows through the same grid.
class RowListWindow : public ScrollWindow {
public:
    HRESULT PaintArea(GfxDevice* device, WindowManager& manager, int index) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;

    // The row under a window-relative point, -1 for none.
    int RowAt(int rx, int ry);
    // The cell of row i, window-relative, clipped to the list.
    Rect RowCell(int row);

protected:
    virtual int RowCount() const = 0;
    // Called each time the list is painted, before it is laid out.
    virtual void PrepareRows(WindowManager&) {}
    // Paints the rows into the list area; row i's cell is the first row's
    // cell moved down i row heights.
    virtual void PaintRows(TextureCanvas& canvas, WindowManager& manager) = 0;
    // The text the harness lists for row i.
    virtual std::string RowLabel(int row) = 0;

    // Keeps the list as the window's one area and paints it.
    void PaintList(GfxDevice* device, WindowManager& manager);

    Rect listRect;
    Rect rowRect;
};

} // namespace vorn2
