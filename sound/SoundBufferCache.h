#pragma once

#include "base/Result.h"
#include "base/WorkerQueue.h"
#include "platform/audio/Audio.h"

#include <map>
#include <set>
#include <memory>
#include <string>

namespace vorn2 {

struct WaveFormat;

// Each WAVE file decoded once into a sample buffer that all voices of its sound
// play. Lookups load on the calling thread on a miss; preloads run on the
// queue's thread.
class SoundBufferCache : public WorkerQueue<std::string> {
public:
    SoundBufferCache();
    ~SoundBufferCache() override;

    void SetDevice(std::shared_ptr<audio::Device> device);
    std::shared_ptr<audio::Device> Device();

    // The cached buffer, loading it first on a miss; null when it cannot be loaded.
    std::shared_ptr<audio::SampleBuffer> Get(const std::string& file);
    // False when the file is cached already, fails to load, or another thread
    // cached it meanwhile (its buffer is kept, the new one dropped).
    virtual bool Load(const std::string& file);
    // E_POINTER without a device, E_INVALIDARG for a file that is not plain PCM
    // WAVE, E_FAIL when the device refuses the samples (named on stderr, once a
    // file). Files of several channels are mixed down to mono first.
    HRESULT CreateBuffer(std::shared_ptr<audio::SampleBuffer>& buffer, const std::string& file);
    void Clear();

    void Process(const std::string& file) override;

private:
    std::shared_ptr<audio::SampleBuffer> Find(const std::string& file);
    void ReportUnplayable(const std::string& file, const WaveFormat& format);

    std::map<std::string, std::shared_ptr<audio::SampleBuffer>> buffers_;
    std::shared_ptr<audio::Device> device_;
    std::set<std::string> reported_;
};

} // namespace vorn2
