#include "events/TriggerCommand.h"

#include <iterator>

namespace vorn2 {

bool TriggerCommand::Execute(const VarXmlNode& element, EventHost& host)
{
    RefPtr<TriggerInstance> instance = CreateInstance();
    if (!instance || !instance->Parse(element, host))
        return false;
    if (instance->Check(host))
        return true;
    pending_.push_back(std::move(instance));
    return false;
}

void TriggerCommand::Update(EventHost& host)
{
    const uint64_t clearCount = clearCount_;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // The check may run scripts that clear the list; this reference keeps
        // the instance alive until the check has returned.
        RefPtr<TriggerInstance> instance = *it;
        const bool finished = instance->Check(host);
        if (clearCount != clearCount_)
            return;
        it = finished ? pending_.erase(it) : std::next(it);
    }
}

void TriggerCommand::Clear()
{
    ++clearCount_;
    pending_.clear();
}

} // namespace vorn2
