#pragma once

// The waiting commands that watch the battle: Timer, State, Act, MAct,
// Count, Range and Tres.

namespace vorn2 {

class Battle;
class EventEngine;

// Timer: children every `time` ms of battle time, `cycle` times.
// State: children once a unit is in a state, a special or below an HP or MP share.
// Act, MAct: one unit, or every unit of a name, plays a pose and glides.
// Count: children once a side is down to `count` living units.
// Range: children once units come within `length` of a unit or a point.
// Tres: a treasure that a leader of the player's side picks up; it may be trapped.
void RegisterWaitingCommands(EventEngine& engine, Battle& battle);

} // namespace vorn2
