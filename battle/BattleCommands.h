#pragma once

// The event elements that set up and steer the battle's parties.

namespace vorn2 {

class Battle;
class EventEngine;

// Paty: places one party, or the player's parties by a formation ("user").
// Bat: changes the tactics, brave or escape of named units' parties.
void RegisterBattleCommands(EventEngine& engine, Battle& battle);

} // namespace vorn2
