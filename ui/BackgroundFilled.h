#pragma once

namespace vorn2 {

// A window whose rows a thread of its own fills. The test harness waits for
// it before it describes the window, so its dumps do not depend on the
// thread's speed; the game never waits.
class BackgroundFilled {
public:
    // Returns once everything queued so far has been read.
    virtual void WaitFilled() = 0;

protected:
    ~BackgroundFilled() = default;
};

} // namespace vorn2
