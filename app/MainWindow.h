#pragma once

#include <memory>

namespace vorn2 {

class Window;

// What the application asks of its main window; the platform window behind
// it in the program, a fake in tests.
class MainWindow {
public:
    virtual ~MainWindow() = default;

    // The native window the graphics device draws into.
    virtual void* NativeHandle() const = 0;
    virtual bool IsMinimised() const = 0;
    virtual void GetOuterRect(int& x, int& y, int& width, int& height) const = 0;
    virtual void GetDesktopSize(int& width, int& height) const = 0;
    virtual void GetCursorPosition(int& x, int& y) const = 0;
    virtual void EnterFullscreen() = 0;
    virtual void LeaveFullscreen(int x, int y, int width, int height) = 0;
    virtual void Restore() = 0;
    virtual void SetOuterSize(int width, int height) = 0;
    virtual void RaiseToFront() = 0;
    virtual void PostRefresh() = 0;
    virtual void PostRightDoubleClick() = 0;
    // Blocks until input arrives or the time is up, leaving the input queued.
    virtual void WaitForInput(int milliseconds) = 0;
};

} // namespace vorn2
