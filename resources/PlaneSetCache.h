#pragma once

#include "core/RefCounted.h"
#include "core/WorkerQueue.h"
#include "graphics/PlaneSet.h"
#include "platform/gfx/GfxDevice.h"

#include <atomic>
#include <map>
#include <string>

namespace vorn2 {

// Whole plane files by path (compared bytewise), each read once. A lookup on
// a miss loads on the calling thread; Push (path) preloads on the cache's
// thread. A set that others still hold outlives a clear.
class PlaneSetCache : public WorkerQueue<std::string> {
public:
    PlaneSetCache();
    ~PlaneSetCache() override;

    void SetDevice(GfxDevice* device) { device_.store(device); }

    // The plane set of the file, loading it on a miss; null for the empty
    // path and for a file that does not load (nothing is cached then).
    RefPtr<SharedPlaneSet> Get(const std::string& path);
    // The cached set or null; never loads.
    RefPtr<SharedPlaneSet> Find(const std::string& path);
    // True when this call entered the set.
    bool Load(const std::string& path);
    void Clear();

    void Process(const std::string& path) override { Load(path); }

private:
    std::atomic<GfxDevice*> device_{nullptr};
    std::map<std::string, RefPtr<SharedPlaneSet>> sets;
};

} // namespace vorn2
