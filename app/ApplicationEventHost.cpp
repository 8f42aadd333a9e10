/*
 * Forwards event-language and land-command requests to the application's event engine, game data,
 * document cache, clock, windows, world map, battle and display. Holding only a reference, it
 * reads every answer live.
 */
#include "app/ApplicationEventHost.h"

#include "app/Application.h"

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
    // Goes through Application::SetMode, so a real change clears triggers, windows and the battle.
    return app.SetMode(mode);
}

bool ApplicationEventHost::IsRollBelow(int n)
{
    return app.worldMap.IsRollBelow(n);
}

double ApplicationEventHost::Now()
{
    return GameTime(app.clock).Milliseconds();
}

SlashBattle& ApplicationEventHost::BattleFacts()
{
    return app.battle;
}

BattleLand& ApplicationEventHost::CommandBattleLand()
{
    return app.battle.GetBattleLand();
}

LandScape& ApplicationEventHost::CommandActiveLand()
{
    // Follows the current mode, so the land returned changes after a SetMode.
    return app.GetActiveLand();
}

Display& ApplicationEventHost::CommandDisplay()
{
    return app.display;
}

} // namespace vorn2
