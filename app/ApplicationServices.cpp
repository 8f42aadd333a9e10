/*
 * Carries the game state's requests to the running application. Messages and sounds go to the
 * player and character lookups go to the resource hub. Battle requests go to the current battle or
 * application and do nothing when there is none.
 */
#include "app/ApplicationServices.h"

#include "app/Application.h"
#include "resources/ResourceHub.h"

#include <string>

namespace vorn2 {

void ApplicationServices::ShowSystemMsg(std::string_view key)
{
    vorn2::ShowSystemMsg(std::string(key).c_str());
}

void ApplicationServices::PlaySound(std::string_view name)
{
    if (SoundEffects* sounds = GetSoundEffects())
        sounds->Play(name, sounds->ListenerPosition());
}

void ApplicationServices::PreloadChara(const std::string& name)
{
    resources.Charas().Push(name);
}

float ApplicationServices::CharaSize(const std::string& name)
{
    RefPtr<CharaDef> definition;
    // Gives size 0 when the hub has no definition of that name.
    return resources.GetCharaDef(name, definition) ? definition->Size() : 0.0f;
}

bool ApplicationServices::ApplyBattleResult(GameData& game)
{
    Battle* battle = GetBattle();
    return battle && battle->ApplyResult(game);
}

void ApplicationServices::DropBattle()
{
    if (Application* app = GetApplication())
        app->DropBattle();
}

} // namespace vorn2
