#pragma once

#include "app/MainWindow.h"
#include "platform/window/Window.h"

#include <utility>
#include <vector>

namespace vorn2 {

// The main window the harness gives the application: the cursor is where the
// input file last put it, waits return at once (time is advanced by hand),
// and the rest goes to the screen window when there is one.
class ScriptedWindow : public MainWindow {
public:
    explicit ScriptedWindow(MainWindow* screen) : screen_(screen) {}

    // The outer rectangle reported when there is no screen window.
    void SetHeadlessRect(int x, int y, int width, int height)
    {
        rectX_ = x;
        rectY_ = y;
        rectWidth_ = width;
        rectHeight_ = height;
    }
    void SetCursor(int x, int y)
    {
        cursorX_ = x;
        cursorY_ = y;
    }

    void* NativeHandle() const override { return screen_ ? screen_->NativeHandle() : nullptr; }
    bool IsMinimised() const override { return false; }
    void GetOuterRect(int& x, int& y, int& width, int& height) const override;
    void GetDesktopSize(int& width, int& height) const override;
    void GetCursorPosition(int& x, int& y) const override
    {
        x = cursorX_;
        y = cursorY_;
    }
    void EnterFullscreen() override {}
    void LeaveFullscreen(int, int, int, int) override {}
    void Restore() override {}
    void SetOuterSize(int, int) override {}
    void RaiseToFront() override {}
    // Posted messages reach the game before the next frame, in the order
    // posted (Harness::AdvanceFrames).
    void PostRefresh() override { posted_.push_back(WindowMouseMessage::Refresh); }
    void PostRightDoubleClick() override { posted_.push_back(WindowMouseMessage::RightDoubleClick); }
    std::vector<WindowMouseMessage> TakePosted() { return std::exchange(posted_, {}); }
    void WaitForInput(int) override {}

private:
    MainWindow* screen_;
    int rectX_ = 0;
    int rectY_ = 0;
    int rectWidth_ = 0;
    int rectHeight_ = 0;
    int cursorX_ = 0;
    int cursorY_ = 0;
    std::vector<WindowMouseMessage> posted_;
};

} // namespace vorn2
