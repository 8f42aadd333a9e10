#pragma once

#include "ui/ScrollWindow.h"

namespace vorn2 {

struct WindowDef;

// A party screen with one scrolling list that is painted again whenever
// the game changes, so it never shows a stale roster.
class PartyListWindow : public ScrollWindow {
public:
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    bool ApplyDefinition(WindowManager& manager) override;
    // The frame, the caption and what the kind adds, then the list.
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;

protected:
    virtual const char* Caption() const = 0;
    // Reads the planes and settings the kind lays itself out by.
    virtual void ReadDefinition(const WindowDef& definition) = 0;
    virtual void PaintFrameContent(TextureCanvas&, WindowManager&) {}
    // Starts painting the list for the game as it is now: a content of that
    // height seen through the view, at the scroll position it had.
    HRESULT BeginList(GfxDevice* device, const Rect& view, int contentHeight, TextureCanvas& canvas);


private:
    int changeMark = -1;
};

} // namespace vorn2
