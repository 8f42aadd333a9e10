/*
 * Caches character definitions by name, guarded by CacheLock, and gives each definition its motion
 * slots from fallback chains of action names. InitSlots splits the chains. Load builds and loads a
 * definition outside the lock, fills each slot from the first action in its chain that the
 * definition has, and then inserts it. Get looks the name up, loads it on a miss, and looks it up
 * again.
 */
#include "graphics/CharaCache.h"

#include <mutex>

namespace vorn2 {

namespace {

// Each motion slot takes the first action of its chain that a definition has.
constexpr const char* SlotChains[CharaDef::SlotCount] = {
    "stop/image/move", "wait/stop/move",    "attack/move",  "move",
    "damege/image/move", "waza/attack/move", "recover/move", "dead/damege/image/move",
};

} // namespace

CharaCache::CharaCache(NameRegistry& registry, PlaneSources& sources) : actionNames(registry), sources_(sources) {}

CharaCache::~CharaCache()
{
    Stop();
}

int CharaCache::InitSlots()
{
    std::lock_guard guard(CacheLock());
    // Load takes its slots from these chains, so call this before any definition is loaded.
    for (int slot = 0; slot < CharaDef::SlotCount; ++slot)
        chains[slot].Split(SlotChains[slot]);
    return 0;
}

int CharaCache::SlotIndex(const std::string& name) const
{
    for (int slot = 0; slot < CharaDef::SlotCount; ++slot) {
        // Only a chain's first name counts: "stop" gives 0, while "image", which is never first,
        // gives −1.
        if (chains[slot].Count() > 0 && chains[slot].At(0) == name)
            return slot;
    }
    return -1;
}

RefPtr<CharaDef> CharaCache::Find(const std::string& name)
{
    std::lock_guard guard(CacheLock());
    auto found = definitions.find(name);
    return found != definitions.end() ? found->second : RefPtr<CharaDef>();
}

RefPtr<CharaDef> CharaCache::Get(const std::string& name)
{
    RefPtr<CharaDef> definition = Find(name);
    if (!definition) {
        Load(name);
        // Looked up again, so that if another caller inserted a definition in the meantime, that
        // one is returned.
        definition = Find(name);
    }
    return definition;
}

bool CharaCache::Load(const std::string& name)
{
    // Returns false for an empty name or one already cached. A load that fails caches nothing, so
    // the next Get tries again.
    if (name.empty() || Find(name))
        return false;
    RefPtr<CharaDef> definition(new CharaDef(actionNames, sources_));
    if (FAILED(definition->LoadByName(device_.load(), name)))
        return false;
    for (int slot = 0; slot < CharaDef::SlotCount; ++slot) {
        for (size_t i = 0; i < chains[slot].Count(); ++i) {
            // A true from SetSlot ends the chain: a definition with "image" but no "stop" fills
            // slot 0 from "image".
            if (definition->SetSlot(slot, chains[slot].At(i)))
                break;
        }
    }
    std::lock_guard guard(CacheLock());
    // try_emplace keeps an entry another thread inserted in the meantime; this definition is then
    // dropped along with the local reference.
    definitions.try_emplace(name, definition);
    return true;
}

void CharaCache::Clear()
{
    // Declared before the guard so that it is destroyed after the lock is released; the
    // definitions are let go outside the lock.
    std::map<std::string, RefPtr<CharaDef>> dropped;
    std::lock_guard guard(CacheLock());
    dropped.swap(definitions);
}

} // namespace vorn2
