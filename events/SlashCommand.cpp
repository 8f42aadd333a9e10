#include "events/SlashCommand.h"

namespace vorn2 {

bool SlashCommand::Execute(std::string_view)
{
    return false;
}

} // namespace vorn2
