/*
 * Interns names in a map guarded by the registry's mutex: Find and FindOrAdd lock, then call the
 * unlocked versions, which holders of a NameRegistryLock call directly.
 */
#include "base/NameRegistry.h"

namespace vorn2 {

int32_t NameRegistry::Find(const std::string& name) const
{
    std::lock_guard guard(lock_);
    return FindUnlocked(name);
}

int32_t NameRegistry::FindOrAdd(const std::string& name)
{
    std::lock_guard guard(lock_);
    return FindOrAddUnlocked(name);
}

std::vector<std::string> NameRegistry::Names() const
{
    std::lock_guard guard(lock_);
    std::vector<std::string> names;
    names.reserve(ids_.size());
    for (const auto& entry : ids_)
        names.push_back(entry.first);
    return names;
}

int32_t NameRegistry::FindUnlocked(const std::string& name) const
{
    auto found = ids_.find(name);
    return found == ids_.end() ? NotFound : found->second;
}

int32_t NameRegistry::FindOrAddUnlocked(const std::string& name)
{
    // try_emplace leaves an existing entry alone, so entering a, b, a yields 1, 2, 1, and nextId_
    // advances only for a new name.
    auto [entry, added] = ids_.try_emplace(name, nextId_);
    if (added)
        ++nextId_;
    return entry->second;
}

} // namespace vorn2
