/*
 * Decodes WAVE files into device sample buffers keyed by file name. CacheLock guards the map, the
 * device and the report set, so the worker thread's Process and callers' Get can run together.
 * Decoding happens outside the lock: Load checks the map, builds the buffer through CreateBuffer,
 * then inserts under the lock, and the first insert wins.
 */
#include "sound/SoundBufferCache.h"

#include "base/Text.h"
#include "sound/WaveFile.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace vorn2 {

namespace {

// Only 8- and 16-bit samples are averaged; other sample sizes with several channels go to the
// device unchanged.
bool CanMixDown(const WaveFormat& format)
{
    return format.channels > 1 && (format.bitsPerSample == 8 || format.bitsPerSample == 16);
}

// Each frame's channels averaged into one sample (8-bit samples are unsigned,
// 16-bit ones signed); a trailing partial frame is dropped.
std::vector<uint8_t> MixedDownToMono(const WaveFormat& format, const std::vector<uint8_t>& samples)
{
    // Example: 16-bit channels of 1000 and -2000 give a mean of -500. 8-bit channels of 200 and
    // 100 become 72 and -28, with a mean of 22, stored as 150. The division truncates toward zero.
    const bool wide = format.bitsPerSample == 16;
    const size_t sampleBytes = wide ? 2 : 1;
    const size_t frameBytes = sampleBytes * format.channels;
    const size_t frames = samples.size() / frameBytes;
    std::vector<uint8_t> mono(frames * sampleBytes);
    for (size_t frame = 0; frame < frames; ++frame) {
        const uint8_t* in = samples.data() + frame * frameBytes;
        int64_t sum = 0;
        for (size_t channel = 0; channel < format.channels; ++channel) {
            // Each 16-bit sample is two little-endian bytes read as signed; each 8-bit sample is
            // centred on 128 first.
            sum += wide ? static_cast<int16_t>(in[channel * 2] | in[channel * 2 + 1] << 8) : in[channel] - 128;
        }
        const auto mean = static_cast<int32_t>(sum / format.channels);
        if (wide) {
            mono[frame * 2] = static_cast<uint8_t>(mean);
            mono[frame * 2 + 1] = static_cast<uint8_t>(mean >> 8);
        } else {
            mono[frame] = static_cast<uint8_t>(mean + 128);
        }
    }
    return mono;
}

} // namespace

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
    // Whatever Load returns, Find gives the buffer that ended up in the map, which may be one
    // another thread stored.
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
    // Copied once under the lock; the buffer is built on this copy even if SetDevice changes the
    // device meanwhile.
    auto device = Device();
    if (!device)
        return E_POINTER;
    WaveFile wave;
    if (!wave.Open(file))
        return E_INVALIDARG;
    // The samples are already in memory, so the file handle is no longer needed.
    wave.Close();
    const WaveFormat& format = wave.Format();
    audio::PcmFormat pcm{format.channels, static_cast<int>(format.samplesPerSec), format.bitsPerSample};
    if (CanMixDown(format)) {
        pcm.channels = 1;
        buffer = device->CreateBuffer(pcm, MixedDownToMono(format, wave.Samples()));
    } else {
        buffer = device->CreateBuffer(pcm, wave.Samples());
    }
    if (!buffer) {
        ReportUnplayable(file, format);
        return E_FAIL;
    }
    return S_OK;
}

void SoundBufferCache::ReportUnplayable(const std::string& file, const WaveFormat& format)
{
    {
        std::lock_guard guard(CacheLock());
        // Only the insert is locked; the message is printed after the lock is released.
        if (!reported_.insert(file).second)
            return;
    }
    std::fprintf(stderr, "vorn2: the sound effect %s cannot be played (%u channels of %u-bit samples at %u Hz)\n",
                 QuotedForLine(file).c_str(), unsigned{format.channels}, unsigned{format.bitsPerSample},
                 format.samplesPerSec);
}

void SoundBufferCache::Clear()
{
    // Declared before the guard so the old buffers are destroyed after the lock is released.
    std::map<std::string, std::shared_ptr<audio::SampleBuffer>> released;
    std::lock_guard guard(CacheLock());
    released.swap(buffers_);
}

void SoundBufferCache::Process(const std::string& file)
{
    Load(file);
}

} // namespace vorn2
