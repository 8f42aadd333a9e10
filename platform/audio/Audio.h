#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vorn2::audio {

// Volumes are hundredths of a decibel, 0 being full volume; -10000 and below is silence.
constexpr int SilentVolume = -10000;
float GainFromHundredthsDb(int volume);

struct PcmFormat {
    int channels = 0;
    int samplesPerSecond = 0;
    int bitsPerSample = 0;
};

// Decoded samples of one sound file; any number of voices play it at once.
class SampleBuffer {
public:
    virtual ~SampleBuffer() = default;
};

enum class VoiceStatus { Stopped, Playing, Lost };

// One positioned playback of a sample buffer. Positions use the left-handed axes
// the game's data was made for: x right, y up, z away from the listener.
class Voice {
public:
    virtual ~Voice() = default;
    virtual VoiceStatus Status() const = 0;
    virtual bool SetVolume(int volume) = 0;
    virtual bool SetPosition(float x, float y, float z) = 0;
    // Plays the buffer once from its beginning.
    virtual bool Play() = 0;
};

// Produces the samples of a stream; called on whichever thread feeds the output.
class StreamSource {
public:
    virtual ~StreamSource() = default;
    // Fills frames of interleaved stereo floats in [-1, 1].
    virtual void Render(float* stereo, int frames) = 0;
};

// A non-positional stereo output fed by a StreamSource from creation until destruction.
class Stream {
public:
    virtual ~Stream() = default;
    virtual bool SetVolume(int volume) = 0;
};

// One output with one 3D listener. Buffers, voices and streams keep the device's
// mixer alive, so they may outlive the Device object itself.
class Device {
public:
    virtual ~Device() = default;

    virtual int SampleRate() const = 0;
    virtual bool SetListenerPosition(float x, float y, float z) = 0;
    // The distance roll-off of every voice, present and future; 0 to 10.
    virtual bool SetRolloff(float factor) = 0;

    // Positioned sounds are mono, 8-bit unsigned or 16-bit signed; null when refused.
    virtual std::shared_ptr<SampleBuffer> CreateBuffer(const PcmFormat& format, std::span<const uint8_t> samples) = 0;
    // Null when the output has no voice left.
    virtual std::unique_ptr<Voice> CreateVoice(const std::shared_ptr<SampleBuffer>& buffer) = 0;
    // The source must outlive the stream.
    virtual std::unique_ptr<Stream> CreateStream(StreamSource& source) = 0;

    // Mixes the next frames of 16-bit interleaved stereo into out. Only a loopback
    // device opened by OpenLoopbackDevice mixes on request; the others answer false.
    virtual bool RenderSamples(int16_t* out, int frames) = 0;
};

// Keeps the audio libraries' own logs off stderr. Call first thing in main,
// before any thread starts: the setting is read from the environment.
void QuietenLibraryLogs();

// The default output; when it cannot be opened, says so in one line on
// stderr and gives the silent device, so that the game goes on.
std::shared_ptr<Device> OpenDefaultDevice();

// A device that plays into nothing in real time, so voices still end; needs
// no sound hardware at all.
std::shared_ptr<Device> OpenSilentDevice();

struct LoopbackOptions {
    int sampleRate = 44100;
};

// A device that mixes only when RenderSamples asks, on the calling thread.
std::shared_ptr<Device> OpenLoopbackDevice(const LoopbackOptions& options = {});

// The one device that sound effects and music share: the device last handed to
// ShareDevice while it lives, else a newly opened default device, shared from then on.
std::shared_ptr<Device> AcquireDevice();
void ShareDevice(const std::shared_ptr<Device>& device);

} // namespace vorn2::audio
