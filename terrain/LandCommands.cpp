/*
 * Registers the Land and Poly event commands and the "landedit" slash group that drives the battle
 * land's editor. Land loads the battle land, sets the display bounds only when that land is the
 * active one, and points the camera; Poly hands its element to the active land. Slash verbs map
 * onto LandEditState modes, Save, Reload, chip selection and RandomHeights.
 */
#include "terrain/LandCommands.h"

#include "events/EventEngine.h"
#include "events/ScriptCommand.h"
#include "events/SlashCommand.h"
#include "graphics/Display.h"
#include "terrain/BattleLand.h"
#include "terrain/LandServices.h"

#include <memory>

namespace vorn2 {

namespace {

class LandCommand : public ScriptCommand {
public:
    explicit LandCommand(LandCommandTargets& targets) : targets(targets) {}

    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        BattleLand& land = targets.CommandBattleLand();
        Display& display = targets.CommandDisplay();
        // A land that does not load is not reported; the camera is still pointed.
        land.Load(element.GetAttr("path").c_str());
        if (&targets.CommandActiveLand() == &land)
            display.SetBounds(land.Bounds());
        Vec3 point{element.GetAttrFloat("x"), element.GetAttrFloat("y"), 0.0f};
        // A point read as (0, 0) means the land's centre.
        if (point.x == 0.0f && point.y == 0.0f)
            point = land.GetCentre();
        display.SetTarget(point.x, point.y, 0.0f);
        return true;
    }
    const char* Name() const override { return "Land"; }

private:
    LandCommandTargets& targets;
};

class PolyCommand : public ScriptCommand {
public:
    explicit PolyCommand(LandCommandTargets& targets) : targets(targets) {}

    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        return targets.CommandActiveLand().PlaceObject(element);
    }
    const char* Name() const override { return "Poly"; }

private:
    LandCommandTargets& targets;
};

bool RunLandEditCommand(BattleLand& land, const SlashCommand& command)
{
    // The verb is the second slash part; any unknown verb returns false.
    const std::string& verb = command.At(1);
    LandEditState& editor = land.EditState();
    if (verb == "edit")
        return editor.SetEditMode();
    if (verb == "paint")
        return editor.SetPaintMode();
    if (verb == "hight")
        return editor.SetHeightMode();
    if (verb == "save")
        return SUCCEEDED(land.Save(land.Path()));
    if (verb == "load")
        return SUCCEEDED(land.Reload());
    // The chip number comes from the third part and the group name from the fourth; an empty name
    // means the land type's name.
    if (verb == "chip")
        return editor.SelectChip(LandEditState::ParseChipNumber(command.At(2)), command.At(3),
                                 land.Services().LandTypes());
    if (verb == "rndhight")
        return land.RandomHeights(LeadingInteger(command.At(2)), LeadingInteger(command.At(3)));
    return false;
}

} // namespace

void RegisterLandCommands(EventEngine& engine, LandCommandTargets& targets)
{
    engine.Register(std::make_unique<LandCommand>(targets));
    engine.Register(std::make_unique<PolyCommand>(targets));
    // The lambda and both commands hold targets by reference, so targets must outlive the engine's
    // use of them.
    engine.Slash().Register("landedit", [&targets](const SlashCommand& command, EventHost&) {
        return RunLandEditCommand(targets.CommandBattleLand(), command);
    });
}

} // namespace vorn2
