#include "app/ApplicationServices.h"

#include "app/Application.h"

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

} // namespace vorn2
