#pragma once

#include "app/MainWindow.h"
#include "platform/window/Window.h"

#include <deque>
#include <memory>

namespace vorn2 {

// The main window of the program on the platform window; input that arrives
// while the application waits stays queued for the message loop.
class PlatformMainWindow : public MainWindow {
public:
    explicit PlatformMainWindow(std::unique_ptr<Window> window) : window(std::move(window)) {}

    // The next queued or arriving event, waiting at most timeoutMs.
    bool NextEvent(WindowEvent& event, int timeoutMs);

    void* NativeHandle() const override { return window->NativeHandle(); }
    bool IsMinimised() const override { return window->IsMinimised(); }
    void GetOuterRect(int& x, int& y, int& width, int& height) const override
    {
        window->GetOuterRect(x, y, width, height);
    }
    void GetDesktopSize(int& width, int& height) const override { Window::GetDesktopSize(width, height); }
    void GetCursorPosition(int& x, int& y) const override { window->GetCursorPosition(x, y); }
    void EnterFullscreen() override { window->SetFullscreen(true); }
    void LeaveFullscreen(int x, int y, int width, int height) override;
    void Restore() override { window->Restore(); }
    void SetOuterSize(int width, int height) override;
    void RaiseToFront() override { window->RaiseToFront(); }
    void PostRefresh() override { window->PostRefresh(); }
    void PostRightDoubleClick() override { window->PostRightDoubleClick(); }
    void WaitForInput(int milliseconds) override;

private:
    std::unique_ptr<Window> window;
    std::deque<WindowEvent> pending;
};

} // namespace vorn2
