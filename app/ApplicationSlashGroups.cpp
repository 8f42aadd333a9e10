#include "app/Application.h"

#include "events/SlashBattle.h"
#include "events/SlashCommand.h"
#include "roster/MemberGrowth.h"
#include "ui/news/NewsList.h"
#include "ui/WindowCommands.h"

namespace vorn2 {

namespace {

// battle/setbord/<plane>/...: x and y on the ground plus a height above it,
// or a unit name, or a position text "x/y/z" that arrived in one variable.
bool SetBoard(Battle& battle, SlashBattle& facts, const SlashCommand& command)
{
    const std::string& plane = command.At(2);
    if (plane.empty())
        return false;
    BattleLand& land = battle.GetBattleLand();
    Vec3 point;
    if (command.Count() >= 5) {
        point.x = LeadingFloat(command.At(3));
        point.y = LeadingFloat(command.At(4));
        point.z = land.HeightAt(point.x, point.y) + LeadingFloat(command.At(5));
    } else {
        float facing = 0.0f;
        if (!facts.UnitPlacement(command.At(3), point.x, point.y, facing))
            point = land.ParsePosition(command.At(3));
        else
            point.z = land.HeightAt(point.x, point.y);
    }
    return battle.AddMarker(plane, point);
}

// A "Load" window that is never shown answers whether a save file exists.
bool AnySaveFile(GameWindowManager& windows)
{
    RefPtr<BaseWindow> load = windows.CreateWindow("Load");
    return load && load->TestValue(Value(true));
}

// Whether one of the news lists named from token 2 on has an unread article.
bool AnyUnreadNews(GameWindowManager& windows, const SlashCommand& command)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < command.Count(); ++i)
        names.push_back(command.At(i));
    NewsCheck check(windows);
    check.AddLists(names, 2);
    return check.AnyUnread();
}

} // namespace

void Application::RegisterSlashGroups()
{
    SlashGroups& groups = events.Slash();
    RegisterWindowSlashGroups(groups, windows);
    groups.Register("battle", [this](const SlashCommand& command, EventHost& host) {
        const std::string& verb = command.At(1);
        if (verb == "blackout")
            return battle.SetBlackout();
        if (verb == "setbord")
            return SetBoard(battle, host.BattleFacts(), command);
        if (verb == "maxlev")
            return SetMaxLevel(LeadingInteger(command.At(2)));
        return false;
    });
    // Unknown sub-commands of ex answer true: scripts written for other
    // versions of the engine keep running.
    groups.Register("ex", [this](const SlashCommand& command, EventHost&) {
        const std::string& verb = command.At(1);
        if (verb == "gameover")
            return Restart();
        if (verb == "shake") {
            display.Shake(LeadingFloat(command.At(2)), LeadingFloat(command.At(3)));
            return true;
        }
        if (verb == "systemwait") {
            clock.Resync();
            return true;
        }
        if (verb == "newscheck")
            return AnyUnreadNews(windows, command);
        if (verb == "loadcheck")
            return AnySaveFile(windows);
        if (verb == "backcolor")
            return display.SetBackColour(static_cast<uint32_t>(ParseIntHex(command.At(2))));
        return true;
    });
}

} // namespace vorn2
