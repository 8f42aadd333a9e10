/*
 * Forwards the world map's requests to the application: the clock, the current place kept in the
 * game data, event triggers, character definitions and help popups. It also hands mouse events and
 * the question of travel to the world map itself.
 */
#include "app/ApplicationWorldMapHost.h"

#include "app/Application.h"

namespace vorn2 {

double ApplicationWorldMapHost::Now()
{
    return GameTime(app.Clock()).Milliseconds();
}

std::string ApplicationWorldMapHost::StoredPlace()
{
    return std::string(app.gameData.NowPos());
}

void ApplicationWorldMapHost::StorePlace(const std::string& name)
{
    app.gameData.SetNowPos(name.c_str());
}

void ApplicationWorldMapHost::UpdateTriggers()
{
    app.events.UpdateTriggers();
}

bool ApplicationWorldMapHost::FindCharaDef(const std::string& name, RefPtr<CharaDef>& definition)
{
    return app.GetResources().GetCharaDef(name, definition);
}

void ApplicationWorldMapHost::ShowHelpText(const std::string& text, const std::string& title, const Rect& area)
{
    app.windows.ShowHelpText(text.c_str(), title.c_str(), area);
}

bool ApplicationWorldMapHost::OnMouse(MouseEvent& event)
{
    return app.worldMap.OnMouse(app.display, event);
}

bool ApplicationWorldMapHost::IsTravelling()
{
    return app.worldMap.IsMoving();
}

} // namespace vorn2
