#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vorn2 {

// Interns names (compared bytewise) to ids counting from 1, never reused while
// the registry lives. Loader threads intern too, so each registry has a lock.
class NameRegistry {
public:
    static constexpr int32_t NotFound = -1;

    NameRegistry() = default;
    NameRegistry(const NameRegistry&) = delete;
    NameRegistry& operator=(const NameRegistry&) = delete;

    int32_t Find(const std::string& name) const;
    int32_t FindOrAdd(const std::string& name);
    // Every name entered so far, in byte order.
    std::vector<std::string> Names() const;

    // For callers that hold a NameRegistryLock on this registry, to look up
    // and enter several names in one step.
    int32_t FindUnlocked(const std::string& name) const;
    int32_t FindOrAddUnlocked(const std::string& name);

private:
    friend class NameRegistryLock;

    mutable std::mutex lock_;
    std::map<std::string, int32_t> ids_;
    int32_t nextId_ = 1;
};

class NameRegistryLock {
public:
    explicit NameRegistryLock(const NameRegistry& registry) : guard_(registry.lock_) {}

private:
    std::lock_guard<std::mutex> guard_;
};

} // namespace vorn2
