#pragma once

#include "graphics/Plane.h"
#include "ui/BaseWindow.h"

#include <vector>

namespace vorn2 {

class WindowHost;

// One scrolling panel of a window: its content is painted once into a
// texture as tall as the content and shown through the view rectangle, with
// a scroll bar right of it while the content is taller than the view.
class ScrollArea {
public:
    // Position 0, the view rectangle (window-relative) and the content
    // height; drops the content texture. True for content of positive height.
    bool Init(const Rect& rect, int height);
    bool NeedsBar() const { return contentHeight > view.Height(); }
    // False, moving nothing, while no bar is needed; else kept within the content.
    bool ScrollBy(int delta);
    // The view, with the bar when one is needed (window-relative).
    bool HitTest(int px, int py) const;
    // A render target of view width by content height; content taller or
    // wider than the device's largest texture is refused (E_INVALIDARG).
    HRESULT CreateTexture(GfxDevice* device);
    HRESULT BeginPaint(GfxDevice* device, TextureCanvas& canvas);
    // The visible slice of the content under the bar; S_FALSE without content.
    HRESULT Draw(Canvas& canvas, WindowHost& host, int windowX, int windowY);
    HRESULT DrawBar(Canvas& canvas, WindowHost& host, int windowX, int windowY);
    // Wheel and bar input at a window-relative point.
    bool OnMouse(const MouseEvent& event, int px, int py);
    void ReleaseTexture() { content.Release(); }
    bool HasTexture() const { return !content.IsEmpty(); }
    int BarWidth() const { return bar.w; }

    int position = 0;
    int contentHeight = 0;
    int wheelStep = 0;
    Rect view;

private:
    bool ScrollToBarPoint(int px, int py);

    Texture content;
    TexRect top;
    TexRect bar;
    TexRect bottom;
    bool planesLoaded = false;
    // Said once, as painting is tried again every frame.
    bool reportedTooLarge = false;
};

// Keeps an area's scroll position across a re-initialisation: on leaving
// scope it scrolls back to where it was, within the new content.
class ScrollKeeper {
public:
    explicit ScrollKeeper(ScrollArea& area) : area(area), saved(area.position) {}
    ~ScrollKeeper() { area.ScrollBy(saved - area.position); }
    ScrollKeeper(const ScrollKeeper&) = delete;
    ScrollKeeper& operator=(const ScrollKeeper&) = delete;

private:
    ScrollArea& area;
    int saved;
};

// Base of every window with scrolling lists. The derived window appends its
// areas and paints their content in PaintArea; this class scrolls them,
// draws the visible slices and their bars and takes their wheel and bar input.
class ScrollWindow : public BaseWindow {
public:
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    // Code 3 drops the area contents too; code 2 keeps them.
    HRESULT Notify(GfxDevice* device, WindowManager& manager, int code) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;
    // Paints area index; the default only makes its texture.
    virtual HRESULT PaintArea(GfxDevice* device, WindowManager& manager, int index);

    // 0 for an index outside the list.
    int ScrollPosition(int index) const;
    bool ReleaseAreaTextures();
    void ReleaseAllTextures();

    int AddArea();
    void RemoveLastArea();
    ScrollArea* Area(int index);
    int AreaCount() const { return static_cast<int>(areas.size()); }

private:
    std::vector<ScrollArea> areas;
};

} // namespace vorn2
