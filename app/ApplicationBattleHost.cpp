// The battle's view of the running application, over its members.

#include "app/ApplicationBattleHost.h"

#include "app/Application.h"
#include "ui/WindowCommands.h"

namespace vorn2 {

double ApplicationBattleHost::Now()
{
    return GameTime(app.Clock()).Milliseconds();
}

void ApplicationBattleHost::UpdateTriggers()
{
    app.events.UpdateTriggers();
}

GameData& ApplicationBattleHost::Game()
{
    return app.gameData;
}

StateServices& ApplicationBattleHost::Services()
{
    return app.stateServices;
}

const SkillTable& ApplicationBattleHost::Skills()
{
    return app.resources.Skills();
}

bool ApplicationBattleHost::FindCharaDef(const std::string& name, RefPtr<CharaDef>& definition)
{
    return app.resources.GetCharaDef(name, definition);
}

bool ApplicationBattleHost::HasBlockingWindow()
{
    return app.windows.HasBlocking();
}

void ApplicationBattleHost::SendToPatyHp(int patyId)
{
    app.windows.SendToPatyHp(patyId);
}

bool ApplicationBattleHost::ShowUnitStatus(WindowUnit& unit)
{
    return vorn2::ShowUnitStatus(app.windows, &unit);
}

void ApplicationBattleHost::PlaySound(std::string_view name)
{
    app.soundEffects.Play(name, app.soundEffects.ListenerPosition());
}

ActionSounds* ApplicationBattleHost::Sounds()
{
    return &app.soundEffects;
}

NameRegistry* ApplicationBattleHost::ActionNames()
{
    return &app.resources.ActionNames();
}

} // namespace vorn2
