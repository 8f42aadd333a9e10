/*
 * Adapts the platform window to the main-window interface and keeps its own event queue, so that
 * waiting for input does not use the input up. WaitForInput parks what it receives in pending, and
 * NextEvent hands that out before asking the window again.
 */
#include "app/PlatformMainWindow.h"

namespace vorn2 {

bool PlatformMainWindow::NextEvent(WindowEvent& event, int timeoutMs)
{
    // Queued events go first so their order with newer ones is kept.
    if (!pending.empty()) {
        event = std::move(pending.front());
        pending.pop_front();
        return true;
    }
    return window->WaitEvent(event, timeoutMs);
}

void PlatformMainWindow::LeaveFullscreen(int x, int y, int width, int height)
{
    window->SetFullscreen(false);
    window->SetOuterRect(x, y, width, height);
}

void PlatformMainWindow::SetOuterSize(int width, int height)
{
    int x = 0, y = 0, oldWidth = 0, oldHeight = 0;
    // Only the old position is needed; the size is replaced.
    window->GetOuterRect(x, y, oldWidth, oldHeight);
    window->SetOuterRect(x, y, width, height);
}

void PlatformMainWindow::WaitForInput(int milliseconds)
{
    // An event already queued counts as input, so there is no wait.
    if (!pending.empty())
        return;
    WindowEvent event;
    if (window->WaitEvent(event, milliseconds))
        pending.push_back(std::move(event));
}

} // namespace vorn2
