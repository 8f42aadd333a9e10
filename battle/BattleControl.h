#pragma once

// The player's hand on a running battle: fast and stop, blackout, and the
// command mode in which the battle stands still while an order is given.

#include "base/RefCounted.h"
#include "battle/BattleResult.h"

#include <atomic>
#include <cstdint>

namespace vorn2 {

class Battle;

class BattleControl {
public:
    explicit BattleControl(Battle& battle) : battle(battle) {}

    bool Reset();
    void SetEnabled(bool on) { enabled = on; }
    bool ToggleStop();
    // Refused (false, nothing changes) when entering without a current unit.
    bool ToggleCommandMode();
    bool ToggleFast() { return fast = !fast; }

    bool IsEnabled() const { return enabled; }
    bool IsCommandMode() const { return commandMode; }
    bool IsFast() const { return fast; }
    bool IsStopped() const { return stopHold.IsAttached(); }
    bool IsBlackout() const { return blackout; }
    void SetBlackout(bool on) { blackout = on; }
    bool PatyMove() const { return patyMove; }
    BattleResult& Result() { return result; }
    const BattleResult& Result() const { return result; }
    void SetPatyMove(bool on) { patyMove = on; }

private:
    Battle& battle;
    bool commandMode = false;
    bool fast = false;
    CounterRef commandHold;
    CounterRef stopHold;
    BattleResult result;
    bool enabled = true;
    bool blackout = false;
    bool patyMove = true;
};

} // namespace vorn2
