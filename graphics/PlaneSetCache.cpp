/*
 * Caches plane sets by path under a lock and loads a missing one on its first request. Sets are
 * created with the cache as their sources, so their image lookups go through ImageTexture and the
 * image cache.
 */
#include "graphics/PlaneSetCache.h"

#include <mutex>

namespace vorn2 {

PlaneSetCache::PlaneSetCache(ImageCache& images) : images_(images) {}

PlaneSetCache::~PlaneSetCache()
{
    Stop();
}

RefPtr<SharedPlaneSet> PlaneSetCache::Get(const std::string& path)
{
    if (path.empty())
        return nullptr;
    RefPtr<SharedPlaneSet> set = Find(path);
    if (!set) {
        // Find runs again because Load returns false when another thread stored this path first;
        // that thread's set is then returned.
        Load(path);
        set = Find(path);
    }
    return set;
}

std::shared_ptr<GfxTexture> PlaneSetCache::ImageTexture(const std::string& path)
{
    return images_.Get(path).texture;
}

RefPtr<SharedPlaneSet> PlaneSetCache::Find(const std::string& path)
{
    if (path.empty())
        return nullptr;
    std::lock_guard guard(CacheLock());
    auto found = sets.find(path);
    return found == sets.end() ? RefPtr<SharedPlaneSet>() : found->second;
}

bool PlaneSetCache::Load(const std::string& path)
{
    if (Find(path))
        return false;
    RefPtr<SharedPlaneSet> set(new SharedPlaneSet(this));
    if (FAILED(set->LoadFile(device_.load(), path, false)))
        return false;
    std::lock_guard guard(CacheLock());
    // try_emplace keeps an entry another thread stored meanwhile, and this set is dropped.
    return sets.try_emplace(path, set).second;
}

void PlaneSetCache::Clear()
{
    // Released outside the lock: a set's destruction may take a while.
    std::map<std::string, RefPtr<SharedPlaneSet>> dropped;
    {
        std::lock_guard guard(CacheLock());
        dropped.swap(sets);
    }
}

} // namespace vorn2
