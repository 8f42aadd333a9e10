#pragma once

#include "base/Result.h"
#include "platform/audio/Audio.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vorn2 {

class SoundBufferCache;

// One registered sound: its file, volume and repeat interval, the decoded
// samples once played, and the voices that play them.
class SoundEntry {
public:
    static constexpr uint32_t DefaultInterval = 200;

    SoundEntry();

    void Register(SoundBufferCache* cache, const std::string& file, int volume, uint32_t interval);

    // Starts a voice at the position at master + volume, clamped to [-10000, 0].
    // E_PENDING while the samples cannot be had; S_FALSE (not started) within
    // the interval since the last start; E_OUTOFMEMORY when no voice can be made.
    HRESULT Play(float x, float y, float z, int master);

    // Voices and samples go; the next play loads the file again.
    void ReleaseBuffers();

    const std::string& File() const { return file_; }
    size_t VoiceCount() const { return voices_.size(); }

private:
    HRESULT Start(audio::Voice& voice, int volume, float x, float y, float z);

    int volume_ = 0;
    uint32_t interval_ = DefaultInterval;
    uint32_t lastStart_;
    std::string file_;
    SoundBufferCache* cache_ = nullptr;
    std::shared_ptr<audio::SampleBuffer> source_;
    std::list<std::unique_ptr<audio::Voice>> voices_;
};

} // namespace vorn2
