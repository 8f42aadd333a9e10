#pragma once

// The event elements that set up and steer the battle's parties.

namespace vorn2 {

class Battle;
class EventEngine;

// Paty: places one party, or the player's parties by a formation ("user").
// Move: sends named units walking to a point, a unit or by an offset.
// Bat: changes the tactics, brave or escape of named units' parties, or
// starts their special attack ("waza").
void RegisterBattleCommands(EventEngine& engine, Battle& battle);

} // namespace vorn2
