#pragma once

namespace vorn2 {

class WindowManager;

// The click handlers of a window get only the point; windows that act on
// the rest of the game keep the manager of the input being handled, for the
// length of one OnMouse.
class InputScope {
public:
    InputScope(WindowManager*& slot, WindowManager& manager) : slot(slot), saved(slot) { slot = &manager; }
    ~InputScope() { slot = saved; }
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;

private:
    WindowManager*& slot;
    WindowManager* saved;
};

} // namespace vorn2
