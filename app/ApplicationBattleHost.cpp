// The battle's view of the running application, over its members.

#include "app/ApplicationBattleHost.h"

#include "app/Application.h"
#include "ui/WindowCommands.h"

namespace vorn2 {

// Game time in milliseconds from the application clock, the same clock Tick paces frames with.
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

// Whether the lookup succeeds and what fills definition are decided by the resource hub.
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

// The qualified call reaches the free window command ShowUnitStatus rather than this method,
// passing the unit by address.
bool ApplicationBattleHost::ShowUnitStatus(WindowUnit& unit)
{
    return vorn2::ShowUnitStatus(app.windows, &unit);
}

// Plays the named sound at the listener's own position.
void ApplicationBattleHost::PlaySound(std::string_view name)
{
    app.soundEffects.Play(name, app.soundEffects.ListenerPosition());
}

int ApplicationBattleHost::RunEventChildren(const XmlNode& element)
{
    return app.events.RunChildren(element);
}

bool ApplicationBattleHost::ShowPopupMsg(WindowUnit* unit, const std::string& text)
{
    return app.windows.ShowPopupMsg(unit, text);
}

std::string ApplicationBattleHost::SystemMsg(const std::string& key)
{
    return app.resources.GetSystemMsg(key);
}

int ApplicationBattleHost::ActionSlot(const std::string& name)
{
    return app.resources.Charas().SlotIndex(name);
}

SpriteQuad* ApplicationBattleHost::ItemIcon(int id)
{
    return app.resources.Items().GetIcon(id);
}

// The application's sound effects object serves as the battle's action sounds and lives as long as
// the application.
ActionSounds* ApplicationBattleHost::Sounds()
{
    return &app.soundEffects;
}

NameRegistry* ApplicationBattleHost::ActionNames()
{
    return &app.resources.ActionNames();
}

} // namespace vorn2
