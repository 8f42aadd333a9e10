/*
 * Plays one registered sound. The samples come from the buffer cache on the first play and stay
 * until released. Each play reuses a stopped voice or creates a new one, and a minimum interval
 * separates starts.
 */
#include "sound/SoundEntry.h"

#include "platform/Clock.h"
#include "sound/SoundBufferCache.h"

#include <algorithm>

namespace vorn2 {

namespace {

constexpr int64_t MinVolume = audio::SilentVolume;
constexpr int64_t MaxVolume = 0;

} // namespace

SoundEntry::SoundEntry() : lastStart_(MillisecondTimer()) {}

void SoundEntry::Register(SoundBufferCache* cache, const std::string& file, int volume, uint32_t interval)
{
    cache_ = cache;
    file_ = file;
    voices_.clear();
    volume_ = volume;
    interval_ = interval;
    lastStart_ = MillisecondTimer() - interval; // free to play at once
    source_.reset();
}

void SoundEntry::ReleaseBuffers()
{
    voices_.clear();
    source_.reset();
}

HRESULT SoundEntry::Play(float x, float y, float z, int master)
{
    if (!source_) {
        if (!cache_)
            return E_PENDING;
        source_ = cache_->Get(file_);
        if (!source_)
            return E_PENDING;
    }
    // Added in 64 bits: the master volume arrives from outside the program.
    const int volume = static_cast<int>(std::clamp<int64_t>(int64_t{master} + volume_, MinVolume, MaxVolume));

    const uint32_t now = MillisecondTimer();
    // Unsigned subtraction stays correct across the timer's wrap: a last start of 4294967200 and a
    // now of 100 differ by 196, which is under 200.
    if (now - lastStart_ < interval_)
        return S_FALSE;
    // Set before a voice starts, so a start that fails still uses up the interval.
    lastStart_ = now;

    for (auto voice = voices_.begin(); voice != voices_.end();) {
        audio::VoiceStatus status = (*voice)->Status();
        // Lost voices are dropped; the first voice that is neither lost nor playing is restarted
        // instead of creating a new one.
        if (status == audio::VoiceStatus::Lost) {
            voice = voices_.erase(voice);
            continue;
        }
        if (status != audio::VoiceStatus::Playing)
            return Start(**voice, volume, x, y, z);
        ++voice;
    }

    auto device = cache_ ? cache_->Device() : nullptr;
    if (!device)
        return E_PENDING;
    auto voice = device->CreateVoice(source_);
    if (!voice)
        return E_OUTOFMEMORY;
    voices_.push_back(std::move(voice));
    return Start(*voices_.back(), volume, x, y, z);
}

HRESULT SoundEntry::Start(audio::Voice& voice, int volume, float x, float y, float z)
{
    voice.SetVolume(volume);
    voice.SetPosition(x, y, z);
    return voice.Play() ? S_OK : E_FAIL;
}

} // namespace vorn2
