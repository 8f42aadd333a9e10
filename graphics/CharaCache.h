#pragma once

#include "base/NameRegistry.h"
#include "base/RefCounted.h"
#include "base/StringHelpers.h"
#include "base/WorkerQueue.h"
#include "graphics/CharaDef.h"
#include "platform/gfx/GfxDevice.h"

#include <array>
#include <atomic>
#include <map>
#include <string>

namespace vorn2 {

// The loaded character definitions by name. Lookups on the main thread load
// on a miss; queued names are loaded by the cache's own thread. Each
// definition gets its eight motion slots from fixed chains of action names.
class CharaCache : public WorkerQueue<std::string> {
public:
    CharaCache(NameRegistry& actionNames, PlaneSources& sources);
    ~CharaCache() override;

    // The device the definitions' pictures are made for.
    void SetDevice(GfxDevice* device) { device_.store(device); }

    // Sets the slot chains; 0.
    int InitSlots();
    // The first slot whose chain starts with the name, else -1.
    int SlotIndex(const std::string& name) const;

    // A reference is added under the cache lock, so the definition outlives
    // a clear on another thread.
    RefPtr<CharaDef> Find(const std::string& name);
    RefPtr<CharaDef> Get(const std::string& name);
    // False for the empty name, a name already stored, or a file that fails
    // to load; when two loads of one name meet, the first stored is kept.
    bool Load(const std::string& name);
    void Clear();

    void Process(const std::string& name) override { Load(name); }

private:
    NameRegistry& actionNames;
    PlaneSources& sources_;
    std::atomic<GfxDevice*> device_{nullptr};
    std::map<std::string, RefPtr<CharaDef>> definitions;
    std::array<StringList, CharaDef::SlotCount> chains;
};

} // namespace vorn2
