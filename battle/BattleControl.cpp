// The player's switches on the running battle.

#include "battle/BattleControl.h"

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "state/GameData.h"

namespace vorn2 {

bool BattleControl::Reset()
{
    commandMode = false;
    fast = false;
    commandHold.Release();
    stopHold.Release();
    result.Reset(battle.Host().Game().Settings().monlev);
    enabled = true;
    blackout = false;
    return true;
}

bool BattleControl::ToggleStop()
{
    if (stopHold.IsAttached())
        stopHold.Release();
    else
        stopHold.Attach(battle.PauseCounter());
    return stopHold.IsAttached();
}

bool BattleControl::ToggleCommandMode()
{
    if (commandMode) {
        commandHold.Release();
        commandMode = false;
        return false;
    }
    BattleUnit* unit = battle.Current();
    if (!unit)
        return false;
    BattlePaty* paty = unit->Paty();
    if (patyMove || !paty || paty->Mode() != 3)
        unit = unit->GetLeader();
    // Set before SetCurrent, which leaves command mode for another unit.
    battle.BattleUnits::SetCurrent(unit);
    commandHold.Attach(battle.PauseCounter());
    commandMode = true;
    return true;
}

} // namespace vorn2
