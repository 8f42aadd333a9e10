#include "events/EventHost.h"

#include "events/SlashCommand.h"

namespace vorn2 {

bool EventHost::RunSlashCommand(std::string_view text)
{
    return SlashCommand().Execute(text);
}

} // namespace vorn2
