#pragma once

#include "base/RefCounted.h"
#include "base/WorkerQueue.h"
#include "graphics/PolyModel.h"
#include "graphics/TextureSource.h"
#include "platform/gfx/GfxDevice.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vorn2 {

// Polygon models by model id. Every model name gets an id (from 1, one more
// for each new name) that it keeps for the rest of the run, across clears
// too, so placed objects and effects can hold ids. A lookup on a miss loads
// on the calling thread; Push (name) preloads on the cache's thread.
//
// Locks: the cache lock guards the models; the name registry has a lock of
// its own and changes only while both are held, cache lock first, so either
// lock alone is enough to read it.
class PolyCache : public WorkerQueue<std::string> {
public:
    // Models take their textures from textures (the image cache).
    explicit PolyCache(TextureSource& textures);
    ~PolyCache() override;

    void SetDevice(GfxDevice* device) { device_.store(device); }

    // The name's id, entering the next id for a new name; never fails. Any
    // thread.
    int32_t GetId(const std::string& name);
    // The cached model or null; never loads.
    RefPtr<PolyModel> Find(int32_t id);
    // The model, loading it on a miss; null for an id no name has and for a
    // model that does not load (nothing is cached then).
    RefPtr<PolyModel> Get(int32_t id);
    RefPtr<PolyModel> GetByName(const std::string& name);
    // Loads the model of the name that has the id; false when no name has it.
    bool LoadById(int32_t id);
    // True when this call entered the model of Poly/<name>.
    bool Load(const std::string& name);
    // Drops every model; names keep their ids.
    void Clear();

    void Process(const std::string& name) override { Load(name); }

private:
    TextureSource& textures_;
    std::atomic<GfxDevice*> device_{nullptr};
    std::map<int32_t, RefPtr<PolyModel>> models;

    std::mutex registryLock;
    std::map<std::string, int32_t> ids;
    std::vector<std::string> names; // the name of id i at i - 1
};

} // namespace vorn2
