#pragma once

#include "base/Geometry.h"
#include "base/Result.h"
#include "platform/audio/Audio.h"
#include "sound/SoundBufferCache.h"
#include "sound/SoundEntry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace vorn2 {

// The audio device with its 3D listener, the master volume and one entry per
// sound id. Main thread only, apart from the buffer cache's loader.
class SoundEngine {
public:
    SoundEngine() = default;
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;
    virtual ~SoundEngine();

    // Takes the shared audio device (a silent one when there is no sound card)
    // and places its listener at listenerPosition.
    HRESULT Init();

    // Creates or replaces the entry of the id; returns 0.
    int Register(int32_t id, const std::string& file, int volume, uint32_t interval);
    HRESULT PlayId(int32_t id, float x, float y, float z);

    // Hundredths of a decibel added to every sound started from now on; returns 0.
    int SetVolume(int volume);
    int Volume() const { return masterVolume_; }
    // The distance roll-off of every voice, 0 to 10 (E_INVALIDARG outside);
    // E_PENDING without a device.
    HRESULT SetRolloff(float factor);
    HRESULT SetListenerPosition(float x, float y, float z);

    // Every voice and decoded file goes; sounds load again on their next play.
    virtual bool ReleaseBuffers();

    const Vec3& ListenerPosition() const { return listenerPosition_; }
    // Null for an id without an entry.
    const SoundEntry* Entry(int32_t id) const;

protected:
    SoundBufferCache bufferCache_;

private:
    Vec3 listenerPosition_;
    std::shared_ptr<audio::Device> device_;
    int masterVolume_ = 0;
    std::map<int32_t, SoundEntry> entries_;
};

} // namespace vorn2
