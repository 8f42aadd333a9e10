/*
 * Default host answers: one static NoSlashBattle shared by every host, and slash commands run
 * through a fresh SlashCommand.
 */
#include "events/EventHost.h"

#include "events/SlashBattle.h"
#include "events/SlashCommand.h"

namespace vorn2 {

SlashBattle& EventHost::BattleFacts()
{
    static NoSlashBattle none;
    return none;
}

bool EventHost::RunSlashCommand(std::string_view text)
{
    return SlashCommand().Execute(text, *this);
}

} // namespace vorn2
