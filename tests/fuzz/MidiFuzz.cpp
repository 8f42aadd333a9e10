// MIDI files: any bytes are refused or parsed, and a parsed song plays in the
// sequencer, loop included, handing the synthesiser only well-formed messages.

#include "platform/music/MidiSong.h"
#include "platform/music/Sequencer.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace vorn2;
using namespace vorn2::music;

namespace {

// Plays nothing and aborts the run through fuzz::Check whenever the sequencer hands it a malformed
// message or a block of the wrong size.
class CheckingSynth : public MidiSynth {
public:
    void ChannelMessage(uint8_t status, uint8_t data1, uint8_t data2) override
    {
        // Channel statuses run from 0x80 to 0xEF; a byte of 0xF0 or above here, such as 0xF8,
        // fails.
        fuzz::Check(status >= 0x80 && status < 0xF0, "a channel message without a channel status");
        fuzz::Check(data1 < 0x80 && data2 < 0x80, "a channel message with a status byte as data");
    }
    void SystemExclusive(std::span<const uint8_t> data) override
    {
        fuzz::Check(data.size() <= songSize, "a system exclusive message longer than its file");
    }
    void Reset() override {}
    void Render(float* stereo, int frames) override
    {
        fuzz::Check(frames > 0 && frames <= BlockFrames, "the sequencer rendered outside its block");
        // Two interleaved floats per frame, so 1024 frames fill 2048 floats.
        std::fill(stereo, stereo + 2 * frames, 0.0f);
    }

    static constexpr int BlockFrames = 1024;
    size_t songSize = 0;
};

constexpr int SampleRate = 22050;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::shared_ptr<const MidiSong> song = MidiSong::Parse(std::span(data, size));
    if (!song)
        return 0;
    const auto& events = song->Events();
    // Equal times pass, since only a later event may not precede an earlier one.
    fuzz::Check(std::is_sorted(events.begin(), events.end(),
                               [](const MidiEvent& a, const MidiEvent& b) { return a.time < b.time; }),
                "events out of time order");
    for (const MidiEvent& event : events) {
        fuzz::Check(event.time >= 0 && event.time <= song->Length(), "an event outside the song");
        if (event.kind == MidiEvent::Kind::SystemExclusive)
            fuzz::Check(song->SystemExclusiveBytes(event).size() == event.length, "system exclusive bytes lost");
    }

    // Two seconds of music, looping from the middle of the song.
    CheckingSynth synth;
    synth.songSize = size;
    Sequencer sequencer(synth, SampleRate);
    sequencer.Play(song, song->Length() / 2);
    std::vector<float> block(2 * CheckingSynth::BlockFrames);
    // Runs 44 blocks, for rendered from 0 up to 44032, so 45056 frames, a little over the 44100 of
    // two seconds.
    for (int rendered = 0; rendered < 2 * SampleRate; rendered += CheckingSynth::BlockFrames)
        sequencer.Render(block.data(), CheckingSynth::BlockFrames);
    fuzz::Check(std::isfinite(sequencer.Position()) && sequencer.Position() >= 0.0, "the sequencer lost its place");
    return 0;
}
