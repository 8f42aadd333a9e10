#include "tools/harness/ScriptedWindow.h"

namespace vorn2 {

namespace {

// A fixed desktop when there is no screen, so that runs agree on every machine.
constexpr int DesktopWidth = 1280;
constexpr int DesktopHeight = 1024;

} // namespace

void ScriptedWindow::GetOuterRect(int& x, int& y, int& width, int& height) const
{
    if (screen_) {
        screen_->GetOuterRect(x, y, width, height);
        return;
    }
    x = rectX_;
    y = rectY_;
    width = rectWidth_;
    height = rectHeight_;
}

void ScriptedWindow::GetDesktopSize(int& width, int& height) const
{
    if (screen_) {
        screen_->GetDesktopSize(width, height);
        return;
    }
    width = DesktopWidth;
    height = DesktopHeight;
}

} // namespace vorn2
