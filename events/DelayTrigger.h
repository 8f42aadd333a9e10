#pragma once

// The Delay waiting command: runs its children once a span of game time has passed.

#include "events/TriggerCommand.h"

namespace vorn2 {

// <Delay time="ms" lock="1">: the children run once `time` ms of game time
// have passed since the element ran. With a non-zero lock the wait holds
// the engine's input lock, so blocking windows cannot be clicked away
// until it fires or the mode changes.
class DelayCommand : public TriggerCommand {
public:
    const char* Name() const override { return "Delay"; }

protected:
    RefPtr<TriggerInstance> CreateInstance() override;
};

} // namespace vorn2
