/*
 * Registers the world map's script command, its trigger and the "world" slash group with the event
 * engine, and dispatches the slash sub-commands to WorldMap. Every registered object and the slash
 * handler hold references to the same WorldMap, so it must outlive the engine's use of them.
 */
#include "world/WorldCommands.h"

#include "base/StringHelpers.h"
#include "events/EventEngine.h"
#include "events/ScriptCommand.h"
#include "events/SlashCommand.h"
#include "world/HouseTrigger.h"
#include "world/WorldMap.h"

#include <memory>
#include <string>

namespace vorn2 {

namespace {

class AddLineCommand : public ScriptCommand {
public:
    explicit AddLineCommand(WorldMap& worldMap) : worldMap(worldMap) {}

    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        return worldMap.AddLine(element.GetAttr("pos1"), element.GetAttr("pos2"));
    }
    const char* Name() const override { return "AddLine"; }

private:
    WorldMap& worldMap;
};

} // namespace

void RegisterWorldCommands(EventEngine& engine, WorldMap& worldMap)
{
    engine.Register(std::make_unique<AddLineCommand>(worldMap));
    engine.RegisterTrigger(std::make_unique<HouseCommand>(worldMap));
    engine.Slash().Register("world", [&worldMap](const SlashCommand& command, EventHost&) {
        return RunWorldCommand(worldMap, command);
    });
}

bool RunWorldCommand(WorldMap& worldMap, const StringList& tokens)
{
    const std::string& command = tokens.At(1);
    const std::string& argument = tokens.At(2);
    if (command == "stop")
        return worldMap.Stop();
    // With no argument token, null is passed, and SetLocation falls back to the host's stored
    // place.
    if (command == "locale")
        return worldMap.SetLocation(tokens.Count() > 2 ? argument.c_str() : nullptr);
    if (command == "move")
        return worldMap.MoveTo(argument.c_str());
    // stay answers true only once the marker has no queued moves.
    if (command == "stay")
        return !worldMap.IsMoving();
    if (command == "zoom")
        return worldMap.SetZoom(LeadingFloat(argument));
    if (command == "main")
        return worldMap.SetMainSprite(argument);
    if (command == "land") {
        // The path is rejoined from every token from index 2 on. Naming the path already loaded
        // succeeds without loading it again.
        const std::string path = tokens.JoinFrom(2);
        return path == worldMap.LandPath() || SUCCEEDED(worldMap.LoadLand(path));
    }
    return false;
}

} // namespace vorn2
