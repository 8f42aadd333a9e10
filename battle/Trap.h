#pragma once

// A trap on a treasure: disarmed by a member of the party, or sprung on it.

#include "battle/DamageNumbers.h"

#include <functional>
#include <string>

namespace vorn2 {

class Battle;
class BattlePaty;
class BattleUnit;
class EventHost;

// Built for one treasure. Every outcome plays its sound and shows its
// balloon; the answers are false when the trap was disarmed or did nothing.
class Trap {
public:
    Trap(Battle& battle, EventHost& host) : battle(battle), host(host) {}

    // The unit's battle party meets the trap; false without a unit.
    bool Spring(BattleUnit* unit, const std::string& traps, const std::string& mons);
    // One token of the "/"-separated list: "dmg", "mind", "down" or "mons".
    bool Run(BattlePaty* paty, const std::string& traps, const std::string& mons);
    // A living member's draw below its antitrap percentage disarms the trap.
    bool TryCancel(BattlePaty& paty);
    bool Dmg(BattlePaty& paty);
    bool Mind(BattlePaty& paty);
    bool Down(BattlePaty& paty);
    // Runs the encounter script; true when it could be run.
    bool Mons(const std::string& mons);

private:
    // The amount a member lost, shown over it in the colour.
    struct Shown {
        float amount;
        NumberColour colour;
    };
    // Acts on every living member in member order and shows what each lost.
    void ForEachLiving(BattlePaty& paty, const std::function<Shown(BattleUnit&)>& act);
    // The sound of the key and a free balloon with prefix and the key's message.
    void Announce(const std::string& key, const std::string& prefix = {});

    Battle& battle;
    EventHost& host;
};

} // namespace vorn2
