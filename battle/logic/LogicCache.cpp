// The compiled behaviour programs of the run, by name.

#include "battle/logic/LogicCache.h"

namespace vorn2 {

const Logic* LogicCache::Get(std::string_view name)
{
    auto found = programs.find(name);
    if (found != programs.end())
        return &found->second;
    Logic program;
    LogicContext context{skills};
    if (!program.LoadFile(context, name))
        return nullptr;
    return &programs.emplace(std::string(name), std::move(program)).first->second;
}

void LogicCache::ForgetScriptRecords()
{
    for (auto& [name, program] : programs)
        program.ForgetScriptRecord();
}

} // namespace vorn2
