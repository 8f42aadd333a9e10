#pragma once

#include "platform/music/ChannelSettings.h"
#include "platform/music/MidiSong.h"
#include "platform/music/MidiSynth.h"

#include <memory>
#include <vector>

namespace vorn2::music {

// Plays one song into a synthesiser, sample by sample as the output asks for
// audio, and repeats it endlessly: from its end back to the loop start, with
// the tempo and the channel settings in force there.
class Sequencer {
public:
    Sequencer(MidiSynth& synth, int sampleRate);

    // Starts the song from its beginning. A loop start outside (0, length) loops the whole song.
    void Play(std::shared_ptr<const MidiSong> song, int64_t loopStart);
    void Stop();
    bool IsPlaying() const { return song_ != nullptr; }
    // Music time of the next sample.
    double Position() const { return position_; }

    void Render(float* stereo, int frames);

private:
    void PrepareLoop(int64_t loopStart);
    bool IsEventDue() const;
    // Plays the events due, up to the index limit.
    void DispatchDueEvents(size_t limit);
    // Moves the song on by that many frames at the tempo in force, without
    // playing what it passes; within the loop when it runs past the end.
    void SkipAhead(int frames);
    void JumpToLoopStart();
    double FramesPerMusicTime() const;

    MidiSynth& synth_;
    const double sampleRate_;
    std::shared_ptr<const MidiSong> song_;
    int64_t loopStart_ = 0;
    uint32_t loopTempo_ = DefaultTempo;
    // What takes the channels from their settings at the song's end back to those at the loop start.
    std::vector<ChannelMessage> loopSettings_;
    size_t loopEvent_ = 0;
    size_t nextEvent_ = 0;
    uint32_t tempo_ = DefaultTempo;
    double position_ = 0.0;
};

} // namespace vorn2::music
