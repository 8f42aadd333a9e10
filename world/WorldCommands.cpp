#include "world/WorldCommands.h"

#include "base/StringHelpers.h"
#include "events/EventEngine.h"
#include "events/ScriptCommand.h"
#include "world/HouseTrigger.h"
#include "world/WorldMap.h"

#include <charconv>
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

// The leading decimal number of the text; 0 when there is none.
float LeadingFloat(const std::string& text)
{
    float value = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The tokens from index on joined with "/": a path may hold slashes.
std::string JoinFrom(const StringList& tokens, size_t index)
{
    std::string joined;
    for (size_t i = index; i < tokens.Count(); ++i) {
        if (i > index)
            joined += '/';
        joined += tokens.At(i);
    }
    return joined;
}

} // namespace

void RegisterWorldCommands(EventEngine& engine, WorldMap& worldMap)
{
    engine.Register(std::make_unique<AddLineCommand>(worldMap));
    engine.RegisterTrigger(std::make_unique<HouseCommand>(worldMap));
}

bool RunWorldCommand(WorldMap& worldMap, const StringList& tokens)
{
    const std::string& command = tokens.At(1);
    const std::string& argument = tokens.At(2);
    if (command == "stop")
        return worldMap.Stop();
    if (command == "locale")
        return worldMap.SetLocation(tokens.Count() > 2 ? argument.c_str() : nullptr);
    if (command == "move")
        return worldMap.MoveTo(argument.c_str());
    if (command == "stay")
        return !worldMap.IsMoving();
    if (command == "zoom")
        return worldMap.SetZoom(LeadingFloat(argument));
    if (command == "main")
        return worldMap.SetMainSprite(argument);
    if (command == "land") {
        const std::string path = JoinFrom(tokens, 2);
        return path == worldMap.LandPath() || SUCCEEDED(worldMap.LoadLand(path));
    }
    return false;
}

} // namespace vorn2
