/*
 * Maps model names to ids that never change and keeps the loaded models by id. Lookups that miss
 * go through LoadById and Load, which hold no lock while the file is read, so two threads can load
 * one model at once. Only the first try_emplace keeps its copy.
 */
#include "graphics/PolyCache.h"

namespace vorn2 {

PolyCache::PolyCache(TextureSource& textures) : textures_(textures) {}

PolyCache::~PolyCache()
{
    Stop();
}

int32_t PolyCache::GetId(const std::string& name)
{
    std::lock_guard cacheGuard(CacheLock());
    std::lock_guard registryGuard(registryLock);
    // Ids count from 1: with three names registered a new name gets 4, and a known name gets its
    // old id back unchanged.
    auto [found, added] = ids.try_emplace(name, static_cast<int32_t>(names.size()) + 1);
    if (added)
        names.push_back(name);
    return found->second;
}

RefPtr<PolyModel> PolyCache::Find(int32_t id)
{
    std::lock_guard guard(CacheLock());
    auto found = models.find(id);
    return found == models.end() ? RefPtr<PolyModel>() : found->second;
}

RefPtr<PolyModel> PolyCache::Get(int32_t id)
{
    RefPtr<PolyModel> model = Find(id);
    if (!model) {
        LoadById(id);
        model = Find(id);
    }
    return model;
}

RefPtr<PolyModel> PolyCache::GetByName(const std::string& name)
{
    return Get(GetId(name));
}

bool PolyCache::LoadById(int32_t id)
{
    std::string name;
    {
        std::lock_guard guard(CacheLock());
        if (id < 1 || id > static_cast<int32_t>(names.size()))
            return false;
        // Copied under the lock so that Load runs with no lock held.
        name = names[id - 1];
    }
    return Load(name);
}

bool PolyCache::Load(const std::string& name)
{
    const int32_t id = GetId(name);
    if (Find(id))
        return false;
    RefPtr<PolyModel> model(new PolyModel);
    if (FAILED(model->Load(device_.load(), &textures_, name.c_str())))
        return false;
    std::lock_guard guard(CacheLock());
    return models.try_emplace(id, model).second;
}

void PolyCache::Clear()
{
    // Released outside the lock: a model's destruction frees its buffers.
    std::map<int32_t, RefPtr<PolyModel>> dropped;
    std::lock_guard guard(CacheLock());
    dropped.swap(models);
}

} // namespace vorn2
