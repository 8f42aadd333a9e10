/*
 * Implements the audio Device on OpenAL. A Mixer owns the ALC device and context, and buffers,
 * voices, streams and the device all hold it through shared pointers, so it closes only when the
 * last of them goes. Every AL call runs inside a ContextScope that binds the mixer's context to
 * the calling thread. Streams are refilled by FeedStreams, either from a feeder thread every
 * FeedPeriod or, for an on-request loopback device, before each piece that Mix renders. The silent
 * device's feeder thread also mixes the loopback output in real time into a discard buffer, so its
 * voices still finish. Voices register with the mixer so that a later rolloff change reaches them.
 */
#include "platform/audio/openal/OpenAlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn2::audio {

namespace {

// Buffers queued per stream: 4 × 2048 frames, about 186 ms of sound at 44100 Hz.
constexpr int StreamBufferCount = 4;
constexpr int StreamBufferFrames = 2048;
// Loopback mixing is cut into pieces no longer than one stream buffer, with the
// streams refilled before each piece, so a stream never runs dry while mixing.
constexpr int MixChunkFrames = 1024;
// How often the feeder thread wakes to refill streams and, for the silent device, to mix.
constexpr auto FeedPeriod = std::chrono::milliseconds(10);
// Upper bound accepted by SetRolloff; the lower bound is 0.
constexpr float MaxRolloff = 10.0f;
constexpr float DefaultRolloff = 1.0f;
// Both distances are set on every voice in CreateVoice under the inverse clamped distance model
// chosen in the Mixer constructor.
constexpr float ReferenceDistance = 1.0f;
constexpr float MaxDistance = 1.0e9f;

// Declared ahead because Mixer keeps raw pointers to streams and calls Refill on them.
class OpenAlStream;

using SetThreadContextFunction = ALCboolean(ALC_APIENTRY*)(ALCcontext*);
using GetThreadContextFunction = ALCcontext*(ALC_APIENTRY*)();

// Binds a context to the calling thread for the duration of one operation and
// gives the thread its previous context back afterwards, so that two devices
// alive at once do not take each other's calls and no thread ends holding one.
// Without thread contexts in the library, the process-wide context is switched.
class ContextScope {
public:
    // Binds only when the context differs from the current one; when nothing was switched, the
    // destructor does nothing.
    ContextScope(ALCcontext* context, SetThreadContextFunction set, GetThreadContextFunction get)
    {
        // Fallback path: the process-wide current context is switched and left switched, since
        // there is nothing per thread to restore.
        if (!set) {
            if (alcGetCurrentContext() != context)
                alcMakeContextCurrent(context);
            return;
        }
        // The previous context is remembered only on this path, and restore_ is set only when a
        // switch happened.
        previous_ = get();
        if (previous_ != context) {
            set(context);
            restore_ = set;
        }
    }

    ~ContextScope()
    {
        if (restore_)
            restore_(previous_);
    }

    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ALCcontext* previous_ = nullptr;
    SetThreadContextFunction restore_ = nullptr;
};

// The ALC device and context, kept alive by everything made from them.
class Mixer {
public:
    // render is null for the default output and set only for loopback devices, the only ones Mix
    // is reached on.
    Mixer(ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT render)
        : device_(device), context_(context), render_(render)
    {
        if (alcIsExtensionPresent(device, "ALC_EXT_thread_local_context")) {
            setThreadContext_ =
                reinterpret_cast<SetThreadContextFunction>(alcGetProcAddress(device, "alcSetThreadContext"));
            getThreadContext_ =
                reinterpret_cast<GetThreadContextFunction>(alcGetProcAddress(device, "alcGetThreadContext"));
            // Both functions are needed; with either missing, ContextScope falls back to switching
            // the process-wide context.
            if (!setThreadContext_ || !getThreadContext_)
                setThreadContext_ = nullptr;
        }
        // The distance model is context state, so it is set with this context bound.
        ContextScope scope = Bind();
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        // Without the disconnect extension IsConnected always answers true.
        canReportDisconnect_ = alcIsExtensionPresent(device, "ALC_EXT_disconnect");
    }

    // The feeder thread uses this object and its context, so it is stopped and joined before the
    // context and device are destroyed.
    ~Mixer()
    {
        StopFeeding();
        // The context is unset first if it is the process-wide current one, so that no destroyed
        // context stays current.
        if (alcGetCurrentContext() == context_)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    ContextScope Bind() const { return ContextScope(context_, setThreadContext_, getThreadContext_); }

    int SampleRate() const
    {
        ALCint rate = 0;
        // Read from the device on each call; for a loopback device it is the frequency given when
        // the context was created.
        alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
        return rate;
    }

    bool IsConnected() const
    {
        if (!canReportDisconnect_)
            return true;
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
        return connected != ALC_FALSE;
    }

    // Hands back the factor in force, which CreateVoice then applies to the new source.
    float AddVoice(ALuint source)
    {
        std::lock_guard guard(voiceLock_);
        voices_.push_back(source);
        return rolloff_;
    }

    // Removes every entry with that name; nothing happens when it is absent.
    void RemoveVoice(ALuint source)
    {
        std::lock_guard guard(voiceLock_);
        voices_.erase(std::remove(voices_.begin(), voices_.end(), source), voices_.end());
    }

    // Rolloff is applied to each registered voice now and remembered for voices made later.
    bool SetRolloff(float factor)
    {
        // Written as a negated range test so that NaN is refused too: 10 passes, 10.5 and -0.1
        // fail.
        if (!(factor >= 0.0f && factor <= MaxRolloff))
            return false;
        // The voice lock is held across the loop; a voice's destructor unregisters under the same
        // lock before deleting its source, so no deleted name is touched here.
        std::lock_guard guard(voiceLock_);
        rolloff_ = factor;
        ContextScope scope = Bind();
        for (ALuint source : voices_)
            alSourcef(source, AL_ROLLOFF_FACTOR, factor);
        return true;
    }

    // Stream registration shares streamLock_ with FeedStreams, so a stream is never added or
    // removed while streams are being refilled.
    void AddStream(OpenAlStream* stream)
    {
        std::lock_guard guard(streamLock_);
        streams_.push_back(stream);
    }

    void RemoveStream(OpenAlStream* stream)
    {
        std::lock_guard guard(streamLock_);
        streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
    }

    void FeedStreams();

    // Mixes in pieces of at most MixChunkFrames, feeding streams before each: 2500 frames become
    // 1024, 1024 and 452.
    void Mix(int16_t* out, int frames)
    {
        while (frames > 0) {
            int piece = std::min(frames, MixChunkFrames);
            FeedStreams();
            render_(device_, out, piece);
            // Two 16-bit samples per stereo frame.
            out += piece * 2;
            frames -= piece;
        }
    }

    // A thread that keeps the streams fed; with mixIntoNothing it also mixes the
    // loopback output in real time and throws the samples away.
    void StartFeeding(bool mixIntoNothing)
    {
        // The thread captures this; StopFeeding in the destructor joins it before any member goes
        // away.
        feeder_ = std::thread([this, mixIntoNothing] { Feed(mixIntoNothing); });
    }

private:
    // Runs on the feeder thread with feedLock_ held except while waiting; wait_for releases the
    // lock while sleeping, and the predicate ends the wait early once stopFeeding_ is set.
    void Feed(bool mixIntoNothing)
    {
        using Clock = std::chrono::steady_clock;
        // Read once; the loopback rate does not change after the context is created.
        const int rate = SampleRate();
        const auto start = Clock::now();
        int64_t mixed = 0;
        std::vector<int16_t> discard(MixChunkFrames * 2);
        std::unique_lock lock(feedLock_);
        while (!stopFeeding_) {
            feedSignal_.wait_for(lock, FeedPeriod, [this] { return stopFeeding_; });
            if (stopFeeding_)
                break;
            // A real output mixes on its own, so its feeder only tops up the stream queues.
            if (!mixIntoNothing) {
                FeedStreams();
                continue;
            }
            auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            // Frames due since start: 20 ms at 44100 Hz gives 882. The backlog is capped at one
            // second, so after a 3-second stall mixed jumps to due - 44100 and only the last
            // second is mixed.
            int64_t due = elapsed.count() * rate / 1000000;
            // After a long stall the lost time is skipped rather than mixed at once.
            mixed = std::max(mixed, due - rate);
            while (mixed < due) {
                int piece = static_cast<int>(std::min<int64_t>(due - mixed, MixChunkFrames));
                Mix(discard.data(), piece);
                mixed += piece;
            }
        }
    }

    // Does nothing when no feeder was started; the flag is set under feedLock_ so the waiting
    // thread's predicate sees it.
    void StopFeeding()
    {
        if (!feeder_.joinable())
            return;
        {
            std::lock_guard guard(feedLock_);
            stopFeeding_ = true;
        }
        feedSignal_.notify_all();
        feeder_.join();
    }

    ALCdevice* device_;
    ALCcontext* context_;
    LPALCRENDERSAMPLESSOFT render_;
    // Null means no thread-local contexts: ContextScope switches the process-wide context instead.
    SetThreadContextFunction setThreadContext_ = nullptr;
    GetThreadContextFunction getThreadContext_ = nullptr;
    bool canReportDisconnect_ = false;

    std::mutex voiceLock_;
    // Source names of live voices, walked by SetRolloff.
    std::vector<ALuint> voices_;
    float rolloff_ = DefaultRolloff;

    std::mutex streamLock_;
    // Not owned; each stream adds itself after a successful Start and removes itself in its
    // destructor.
    std::vector<OpenAlStream*> streams_;

    std::mutex feedLock_;
    std::condition_variable feedSignal_;
    bool stopFeeding_ = false;
    std::thread feeder_;
};

// Discards any pending error, so that Succeeded reports only on the calls made after this.
void ClearError()
{
    alGetError();
}

// Reads the error state of the context that is current, so the caller's ContextScope must be
// bound.
bool Succeeded()
{
    return alGetError() == AL_NO_ERROR;
}

// Holds the mixer so the device and context outlive the buffer name it deletes.
class OpenAlBuffer final : public SampleBuffer {
public:
    OpenAlBuffer(std::shared_ptr<Mixer> mixer, ALuint name) : mixer_(std::move(mixer)), name_(name) {}

    ~OpenAlBuffer() override
    {
        // Buffer names belong to the context's device, so deletion runs with that context bound.
        ContextScope scope = mixer_->Bind();
        alDeleteBuffers(1, &name_);
    }

    // The mixer's identity lets CreateVoice refuse buffers made by another device.
    const Mixer* Owner() const { return mixer_.get(); }
    ALuint Name() const { return name_; }

private:
    std::shared_ptr<Mixer> mixer_;
    ALuint name_;
};

// The game's left-handed positions (x right, y up, z ahead) become OpenAL's
// right-handed ones by turning z.
void ToOpenAl(float& z)
{
    z = -z;
}

// Keeps the buffer alive while its source refers to it, and the mixer alive while either exists.
class OpenAlVoice final : public Voice {
public:
    OpenAlVoice(std::shared_ptr<Mixer> mixer, std::shared_ptr<OpenAlBuffer> buffer, ALuint source)
        : mixer_(std::move(mixer)), buffer_(std::move(buffer)), source_(source)
    {
    }

    ~OpenAlVoice() override
    {
        // Unregisters before the source is deleted, so SetRolloff never reaches a deleted name.
        mixer_->RemoveVoice(source_);
        ContextScope scope = mixer_->Bind();
        alSourceStop(source_);
        alDeleteSources(1, &source_);
    }

    // Every state other than playing, including initial and paused, is reported as Stopped.
    VoiceStatus Status() const override
    {
        // Only a device with the disconnect extension can report Lost.
        if (!mixer_->IsConnected())
            return VoiceStatus::Lost;
        ContextScope scope = mixer_->Bind();
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING ? VoiceStatus::Playing : VoiceStatus::Stopped;
    }

    bool SetVolume(int volume) override
    {
        ContextScope scope = mixer_->Bind();
        ClearError();
        // -2000 hundredths of a decibel becomes a gain of 0.1.
        alSourcef(source_, AL_GAIN, GainFromHundredthsDb(volume));
        return Succeeded();
    }

    bool SetPosition(float x, float y, float z) override
    {
        ContextScope scope = mixer_->Bind();
        ClearError();
        // The game's (1, 2, 3) is sent to OpenAL as (1, 2, -3).
        ToOpenAl(z);
        alSource3f(source_, AL_POSITION, x, y, z);
        return Succeeded();
    }

    bool Play() override
    {
        ContextScope scope = mixer_->Bind();
        ClearError();
        alSourcePlay(source_);
        return Succeeded();
    }

private:
    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<OpenAlBuffer> buffer_;
    ALuint source_;
};

// floats_ and pcm_ each hold one buffer: 2048 stereo frames, 4096 values.
class OpenAlStream final : public Stream {
public:
    OpenAlStream(std::shared_ptr<Mixer> mixer, StreamSource& source)
        : mixer_(std::move(mixer)), source_(source), floats_(StreamBufferFrames * 2), pcm_(StreamBufferFrames * 2)
    {
    }

    // Unregisters first, taking streamLock_, so it waits for a running FeedStreams and no Refill
    // can reach this stream while it is torn down.
    ~OpenAlStream() override
    {
        if (started_)
            mixer_->RemoveStream(this);
        ContextScope scope = mixer_->Bind();
        if (alSource_) {
            alSourceStop(alSource_);
            // Detaches the queued buffers so they can be deleted after the source.
            alSourcei(alSource_, AL_BUFFER, 0);
            alDeleteSources(1, &alSource_);
        }
        if (buffersMade_)
            alDeleteBuffers(StreamBufferCount, buffers_);
    }

    // Builds a source and StreamBufferCount buffers, fills and queues them all, then starts
    // playing; on any failure the destructor frees what was made.
    bool Start()
    {
        ContextScope scope = mixer_->Bind();
        ClearError();
        alGenSources(1, &alSource_);
        if (!Succeeded()) {
            // Reset so the destructor does not delete a name that was never generated.
            alSource_ = 0;
            return false;
        }
        alGenBuffers(StreamBufferCount, buffers_);
        // buffersMade_ stays false on failure, so the destructor skips alDeleteBuffers but still
        // deletes the source.
        if (!Succeeded())
            return false;
        buffersMade_ = true;
        // Listener-relative at the origin with no rolloff, so neither the listener's position nor
        // distance changes the stream's level.
        alSourcei(alSource_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(alSource_, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(alSource_, AL_ROLLOFF_FACTOR, 0.0f);
        // All buffers are rendered on the calling thread before queueing, so playback starts with
        // StreamBufferCount × 2048 frames ready.
        for (ALuint buffer : buffers_)
            Fill(buffer);
        alSourceQueueBuffers(alSource_, StreamBufferCount, buffers_);
        alSourcePlay(alSource_);
        if (!Succeeded())
            return false;
        // Registered only once playing, so feeding never reaches a half-built stream.
        started_ = true;
        mixer_->AddStream(this);
        return true;
    }

    bool SetVolume(int volume) override
    {
        ContextScope scope = mixer_->Bind();
        ClearError();
        alSourcef(alSource_, AL_GAIN, GainFromHundredthsDb(volume));
        return Succeeded();
    }

    // Runs with the mixer's stream lock held.
    void Refill()
    {
        // Each processed buffer is unqueued, rendered anew and queued at the back, which keeps the
        // playback order of the samples.
        ALint processed = 0;
        alGetSourcei(alSource_, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(alSource_, 1, &buffer);
            Fill(buffer);
            alSourceQueueBuffers(alSource_, 1, &buffer);
        }
        // AL_PLAYING as the default means a failed query does not restart the source.
        ALint state = AL_PLAYING;
        alGetSourcei(alSource_, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            alSourcePlay(alSource_); // the queue ran dry: carry on with the new samples
    }

private:
    // Renders one buffer of floats from the source and stores it as 16-bit stereo at the mixer's
    // rate.
    void Fill(ALuint buffer)
    {
        source_.Render(floats_.data(), StreamBufferFrames);
        for (size_t i = 0; i < floats_.size(); ++i) {
            float sample = std::clamp(floats_[i], -1.0f, 1.0f);
            // Clamped first so that out-of-range samples saturate: 0.5 becomes 16383, 1.5 becomes
            // 32767.
            pcm_[i] = static_cast<int16_t>(sample * 32767.0f);
        }
        // 4096 samples × 2 bytes = 8192 bytes per buffer.
        alBufferData(buffer, AL_FORMAT_STEREO16, pcm_.data(), static_cast<ALsizei>(pcm_.size() * sizeof(int16_t)),
                     mixer_->SampleRate());
    }

    std::shared_ptr<Mixer> mixer_;
    StreamSource& source_;
    std::vector<float> floats_;
    std::vector<int16_t> pcm_;
    ALuint alSource_ = 0;
    ALuint buffers_[StreamBufferCount] = {};
    bool buffersMade_ = false;
    bool started_ = false;
};

// Takes the stream lock before binding the context, so no stream can leave the list while it is
// being refilled.
void Mixer::FeedStreams()
{
    std::lock_guard guard(streamLock_);
    ContextScope scope = Bind();
    for (OpenAlStream* stream : streams_)
        stream->Refill();
}

// mixOnRequest_ is true only for devices opened by OpenLoopbackDevice and gates RenderSamples.
class OpenAlDevice final : public Device {
public:
    OpenAlDevice(std::shared_ptr<Mixer> mixer, bool mixOnRequest)
        : mixer_(std::move(mixer)), mixOnRequest_(mixOnRequest)
    {
    }

    int SampleRate() const override { return mixer_->SampleRate(); }

    bool SetListenerPosition(float x, float y, float z) override
    {
        ContextScope scope = mixer_->Bind();
        ClearError();
        ToOpenAl(z);
        alListener3f(AL_POSITION, x, y, z);
        // Velocity is zeroed too, so listener motion does not shift pitch.
        alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        return Succeeded();
    }

    bool SetRolloff(float factor) override { return mixer_->SetRolloff(factor); }

    std::shared_ptr<SampleBuffer> CreateBuffer(const PcmFormat& format, std::span<const uint8_t> samples) override
    {
        // Only mono with a positive rate is accepted, since these buffers play as positioned
        // voices.
        if (format.channels != 1 || format.samplesPerSecond <= 0)
            return nullptr;
        ALenum alFormat = 0;
        if (format.bitsPerSample == 8)
            alFormat = AL_FORMAT_MONO8;
        else if (format.bitsPerSample == 16)
            alFormat = AL_FORMAT_MONO16;
        else
            return nullptr;
        // A trailing partial frame cannot be played and OpenAL refuses it.
        size_t frameBytes = static_cast<size_t>(format.bitsPerSample / 8);
        // A trailing partial frame is dropped: 1001 bytes of 16-bit samples become 1000.
        size_t bytes = samples.size() - samples.size() % frameBytes;
        // The upper bound is there because the byte count is passed to OpenAL as an ALsizei.
        if (bytes == 0 || bytes > static_cast<size_t>(INT32_MAX))
            return nullptr;

        ContextScope scope = mixer_->Bind();
        ClearError();
        ALuint name = 0;
        alGenBuffers(1, &name);
        if (!Succeeded())
            return nullptr;
        // Wrapped before the data upload, so a failing upload deletes the name when buffer goes
        // out of scope.
        auto buffer = std::make_shared<OpenAlBuffer>(mixer_, name);
        alBufferData(name, alFormat, samples.data(), static_cast<ALsizei>(bytes), format.samplesPerSecond);
        if (!Succeeded())
            return nullptr;
        return buffer;
    }

    std::unique_ptr<Voice> CreateVoice(const std::shared_ptr<SampleBuffer>& buffer) override
    {
        // A buffer from another device or another back end yields null.
        auto alBuffer = std::dynamic_pointer_cast<OpenAlBuffer>(buffer);
        if (!alBuffer || alBuffer->Owner() != mixer_.get())
            return nullptr;
        ContextScope scope = mixer_->Bind();
        ClearError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (!Succeeded())
            return nullptr;
        // Registered and wrapped before configuring, so any early return destroys the voice, which
        // unregisters and deletes the source.
        float rolloff = mixer_->AddVoice(source);
        auto voice = std::make_unique<OpenAlVoice>(mixer_, alBuffer, source);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(alBuffer->Name()));
        alSourcei(source, AL_LOOPING, AL_FALSE);
        alSourcef(source, AL_REFERENCE_DISTANCE, ReferenceDistance);
        alSourcef(source, AL_MAX_DISTANCE, MaxDistance);
        alSourcef(source, AL_ROLLOFF_FACTOR, rolloff);
        if (!Succeeded())
            return nullptr;
        return voice;
    }

    std::unique_ptr<Stream> CreateStream(StreamSource& source) override
    {
        // A stream whose Start fails is destroyed here, freeing the source and buffers it made.
        auto stream = std::make_unique<OpenAlStream>(mixer_, source);
        if (!stream->Start())
            return nullptr;
        return stream;
    }

    bool RenderSamples(int16_t* out, int frames) override
    {
        // Zero frames succeeds and writes nothing.
        if (!mixOnRequest_ || !out || frames < 0)
            return false;
        mixer_->Mix(out, frames);
        return true;
    }

private:
    std::shared_ptr<Mixer> mixer_;
    bool mixOnRequest_;
};

} // namespace

namespace {

// An ALSA error handler that drops every message.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card, ALSA explains at length on stderr why each device
// OpenAL Soft tries does not open; the caller says it in one line instead.
ALCdevice* OpenDefaultQuietly()
{
    // The silent handler is installed only around the open; null hands ALSA back its default
    // handler.
    snd_lib_error_set_handler(IgnoreAlsaError);
    ALCdevice* device = alcOpenDevice(nullptr);
    snd_lib_error_set_handler(nullptr);
    return device;
}

} // namespace

void QuietenOpenAlLog()
{
    // Overwrite is off, so a level the user already set stays in force.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
}

std::shared_ptr<Device> OpenOpenAlDefaultDevice()
{
    ALCdevice* device = OpenDefaultQuietly();
    if (!device)
        return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    // No render function: this device is never mixed on request, and its Mix is never called.
    auto mixer = std::make_shared<Mixer>(device, context, nullptr);
    // The feeder thread only refills streams here, as the output mixes on its own.
    mixer->StartFeeding(false);
    return std::make_shared<OpenAlDevice>(mixer, false);
}

std::shared_ptr<Device> OpenOpenAlLoopbackDevice(const LoopbackOptions& options, bool mixOnRequest)
{
    // Queried with a null device because loopback is a library-wide extension.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render || options.sampleRate <= 0)
        return nullptr;
    ALCdevice* device = open(nullptr);
    if (!device)
        return nullptr;
    // Stereo 16-bit at the requested rate, the layout that RenderSamples writes.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, options.sampleRate, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    auto mixer = std::make_shared<Mixer>(device, context, render);
    // The silent device mixes itself on a thread; an on-request device has no thread, so its
    // streams are refilled only inside Mix.
    if (!mixOnRequest)
        mixer->StartFeeding(true);
    return std::make_shared<OpenAlDevice>(mixer, mixOnRequest);
}

} // namespace vorn2::audio
