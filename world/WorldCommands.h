#pragma once

namespace vorn2 {

class EventEngine;
class StringList;
class WorldMap;

// AddLine: opens a route line between the houses "pos1" and "pos2";
// House: the waiting command on the marker's house and arrival roll; and the
// slash group "world".
void RegisterWorldCommands(EventEngine& engine, WorldMap& worldMap);

// The world group of the slash commands, tokens as split at "/" with the
// group in token 0: stop, locale, move, stay, zoom, main and land. An
// unlisted sub-command answers false.
bool RunWorldCommand(WorldMap& worldMap, const StringList& tokens);

} // namespace vorn2
