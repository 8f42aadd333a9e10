/*
 * Owns the audio device, the buffer cache and one entry per sound id. Init must run before entries
 * can load or sound, and PlayId hands the master volume to the entry.
 */
#include "sound/SoundEngine.h"

namespace vorn2 {

SoundEngine::~SoundEngine()
{
    entries_.clear();
    bufferCache_.Clear();
}

HRESULT SoundEngine::Init()
{
    // The cache loses its device before a new one is taken, so a load in between fails with
    // E_POINTER rather than building on the old device.
    ReleaseBuffers();
    bufferCache_.SetDevice(nullptr);
    device_ = audio::AcquireDevice();
    if (!device_)
        return E_FAIL;
    if (!device_->SetListenerPosition(listenerPosition_.x, listenerPosition_.y, listenerPosition_.z))
        return E_FAIL;
    bufferCache_.SetDevice(device_);
    return S_OK;
}

int SoundEngine::Register(int32_t id, const std::string& file, int volume, uint32_t interval)
{
    entries_[id].Register(&bufferCache_, file, volume, interval);
    return 0;
}

HRESULT SoundEngine::PlayId(int32_t id, float x, float y, float z)
{
    // operator[] inserts a default entry for an unregistered id; that entry has no cache, so Play
    // returns E_PENDING.
    return entries_[id].Play(x, y, z, masterVolume_);
}

int SoundEngine::SetVolume(int volume)
{
    masterVolume_ = volume;
    return 0;
}

HRESULT SoundEngine::SetRolloff(float factor)
{
    if (!device_)
        return E_PENDING;
    return device_->SetRolloff(factor) ? S_OK : E_INVALIDARG;
}

HRESULT SoundEngine::SetListenerPosition(float x, float y, float z)
{
    // Kept even without a device, so that Init applies it later.
    listenerPosition_ = {x, y, z};
    if (!device_)
        return E_PENDING;
    return device_->SetListenerPosition(x, y, z) ? S_OK : E_FAIL;
}

bool SoundEngine::ReleaseBuffers()
{
    for (auto& [id, entry] : entries_)
        entry.ReleaseBuffers();
    bufferCache_.Clear();
    return true;
}

const SoundEntry* SoundEngine::Entry(int32_t id) const
{
    auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
}

} // namespace vorn2
