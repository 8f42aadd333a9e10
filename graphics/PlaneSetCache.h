#pragma once

#include "base/RefCounted.h"
#include "base/WorkerQueue.h"
#include "graphics/ImageCache.h"
#include "graphics/PlaneSet.h"
#include "graphics/PlaneSources.h"
#include "platform/gfx/GfxDevice.h"

#include <atomic>
#include <map>
#include <string>

namespace vorn2 {

// Whole plane files by path (compared bytewise), each read once. A lookup on
// a miss loads on the calling thread; Push (path) preloads on the cache's
// thread. A set that others still hold outlives a clear. The sets it loads
// take their images from the image cache and their "src" files from here.
class PlaneSetCache : public WorkerQueue<std::string>, public PlaneSources {
public:
    explicit PlaneSetCache(ImageCache& images);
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

    std::shared_ptr<GfxTexture> ImageTexture(const std::string& path) override;
    RefPtr<SharedPlaneSet> PlaneSetFile(const std::string& path) override { return Get(path); }

private:
    ImageCache& images_;
    std::atomic<GfxDevice*> device_{nullptr};
    std::map<std::string, RefPtr<SharedPlaneSet>> sets;
};

} // namespace vorn2
