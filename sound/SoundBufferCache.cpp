#include "sound/SoundBufferCache.h"

#include "sound/WaveFile.h"

namespace vorn2 {

SoundBufferCache::SoundBufferCache() : WorkerQueue(WorkerPriority::BelowNormal) {}

SoundBufferCache::~SoundBufferCache()
{
    Stop();
}

void SoundBufferCache::SetDevice(std::shared_ptr<audio::Device> device)
{
    std::lock_guard guard(CacheLock());
    device_ = std::move(device);
}

std::shared_ptr<audio::Device> SoundBufferCache::Device()
{
    std::lock_guard guard(CacheLock());
    return device_;
}

std::shared_ptr<audio::SampleBuffer> SoundBufferCache::Find(const std::string& file)
{
    std::lock_guard guard(CacheLock());
    auto found = buffers_.find(file);
    return found == buffers_.end() ? nullptr : found->second;
}

std::shared_ptr<audio::SampleBuffer> SoundBufferCache::Get(const std::string& file)
{
    if (auto buffer = Find(file))
        return buffer;
    Load(file);
    return Find(file);
}

bool SoundBufferCache::Load(const std::string& file)
{
    if (Find(file))
        return false;
    std::shared_ptr<audio::SampleBuffer> buffer;
    if (FAILED(CreateBuffer(buffer, file)))
        return false;
    std::lock_guard guard(CacheLock());
    return buffers_.emplace(file, std::move(buffer)).second;
}

HRESULT SoundBufferCache::CreateBuffer(std::shared_ptr<audio::SampleBuffer>& buffer, const std::string& file)
{
    auto device = Device();
    if (!device)
        return E_POINTER;
    WaveFile wave;
    if (!wave.Open(file))
        return E_INVALIDARG;
    wave.Close();
    const WaveFormat& format = wave.Format();
    buffer = device->CreateBuffer({format.channels, static_cast<int>(format.samplesPerSec), format.bitsPerSample},
                                  wave.Samples());
    return buffer ? S_OK : E_FAIL;
}

void SoundBufferCache::Clear()
{
    std::map<std::string, std::shared_ptr<audio::SampleBuffer>> released;
    std::lock_guard guard(CacheLock());
    released.swap(buffers_);
}

void SoundBufferCache::Process(const std::string& file)
{
    Load(file);
}

} // namespace vorn2
