#pragma once

namespace vorn2 {

class SlashGroups;

// The groups that answer from the game data alone: "data" (members,
// inventory, party limits) and "param" (facts stored into game variables).
void RegisterStateSlashGroups(SlashGroups& groups);

} // namespace vorn2
