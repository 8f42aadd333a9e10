#include "app/ApplicationEventHost.h"

#include "app/Application.h"
#include "base/StringHelpers.h"
#include "ui/WindowCommands.h"
#include "world/WorldCommands.h"

#include <string>

namespace vorn2 {

EventEngine& ApplicationEventHost::Events()
{
    return app.events;
}

GameData& ApplicationEventHost::Game()
{
    return app.gameData;
}

XmlNode ApplicationEventHost::GetDocument(std::string_view path)
{
    return app.resources.Xml().Get(std::string(path));
}

void ApplicationEventHost::ResyncClock()
{
    app.clock.Resync();
}

int ApplicationEventHost::BlockingWindowCount()
{
    return app.windows.BlockingCount();
}

bool ApplicationEventHost::SetMode(int mode)
{
    return app.SetMode(mode);
}

bool ApplicationEventHost::IsRollBelow(int n)
{
    return app.worldMap.IsRollBelow(n);
}

bool ApplicationEventHost::RunSlashCommand(std::string_view text)
{
    StringList tokens;
    tokens.Split(std::string(text).c_str());
    if (tokens.At(0) == "world")
        return RunWorldCommand(app.worldMap, tokens);
    // The window group runs here until the slash-command language dispatches its groups.
    constexpr std::string_view windowGroup = "window/";
    if (text.starts_with(windowGroup))
        return RunWindowCommand(app.windows, text.substr(windowGroup.size()));
    return EventHost::RunSlashCommand(text);
}

BattleLand& ApplicationEventHost::CommandBattleLand()
{
    return app.battle.GetBattleLand();
}

LandScape& ApplicationEventHost::CommandActiveLand()
{
    return app.GetActiveLand();
}

Display& ApplicationEventHost::CommandDisplay()
{
    return app.display;
}

} // namespace vorn2
