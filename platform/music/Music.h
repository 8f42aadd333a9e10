#pragma once

#include "platform/audio/Audio.h"
#include "platform/music/MidiSong.h"
#include "platform/music/MidiSynth.h"
#include "platform/music/Sequencer.h"

#include <memory>
#include <mutex>

namespace vorn2::music {

// The music output: one song at a time, sequenced into the General MIDI
// synthesiser and streamed into the audio device that the sound effects use.
// Control calls may come from any thread; the device pulls samples on its own.
class Performance final : private audio::StreamSource {
public:
    // Null when the synthesiser, its sound font or the stream cannot be made.
    static std::unique_ptr<Performance> Create(std::shared_ptr<audio::Device> device);
    ~Performance() override;

    Performance(const Performance&) = delete;
    Performance& operator=(const Performance&) = delete;

    // Starts the song at once, replacing the one playing, and repeats it for ever
    // from its end back to loopStart (music time; outside (0, length) the whole song).
    void Play(std::shared_ptr<const MidiSong> song, int64_t loopStart);
    void Stop();
    bool IsPlaying() const;
    // Hundredths of a decibel, applied at once.
    bool SetVolume(int volume);

private:
    Performance(std::shared_ptr<audio::Device> device, std::unique_ptr<MidiSynth> synth);
    void Render(float* stereo, int frames) override;

    std::shared_ptr<audio::Device> device_;
    std::unique_ptr<MidiSynth> synth_;
    mutable std::mutex lock_;
    Sequencer sequencer_;
    std::unique_ptr<audio::Stream> stream_;
};

} // namespace vorn2::music
