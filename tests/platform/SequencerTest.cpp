#include "platform/music/Sequencer.h"
#include "tests/support/MidiBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn2::music {
namespace {

using tests::MidiBytes;

constexpr int Rate = 44100;

// Notes which notes start at which output frame.
class RecordingSynth : public MidiSynth {
public:
    struct NoteOn {
        long frame;
        int key;
        bool operator==(const NoteOn&) const = default;
    };

    void ChannelMessage(uint8_t status, uint8_t data1, uint8_t data2) override
    {
        if ((status & 0xF0) == 0x90 && data2 > 0)
            notes.push_back({frame, data1});
    }
    void SystemExclusive(std::span<const uint8_t>) override {}
    void Reset() override { ++resets; }
    void Render(float* stereo, int frames) override
    {
        std::fill(stereo, stereo + frames * 2, 0.0f);
        frame += frames;
    }

    long frame = 0;
    int resets = 0;
    std::vector<NoteOn> notes;
};

// 96 ticks a quarter: key 60 at the start, key 72 after two quarters, the end
// after four. At 120 beats a minute a quarter lasts 22050 frames.
std::shared_ptr<const MidiSong> IntroAndLoopNote(std::vector<uint8_t> tempoChange = {}, uint32_t tempoDelta = 0)
{
    MidiBytes bytes(1, 96);
    bytes.Track({{0, {0x90, 60, 100}}, {48, {0x80, 60, 0}}, {144, {0x90, 72, 100}}, {48, {0x80, 72, 0}},
                 {144, MidiBytes::EndOfTrack()}});
    if (!tempoChange.empty())
        bytes.Track({{0, MidiBytes::Tempo(250000)}, {tempoDelta, tempoChange}, {0, MidiBytes::EndOfTrack()}});
    return MidiSong::Parse(bytes.Bytes());
}

TEST(Sequencer, RepeatsFromTheLoopStartForEver)
{
    using Note = RecordingSynth::NoteOn;
    struct Case {
        std::string name;
        std::shared_ptr<const MidiSong> song;
        int64_t loopStart;
        std::vector<Note> notes;
    } cases[] = {
        {"loop from the first quarter", IntroAndLoopNote(), 768,
         {{0, 60}, {44100, 72}, {110250, 72}, {176400, 72}}},
        {"loop start on the loop note itself", IntroAndLoopNote(), 1536,
         {{0, 60}, {44100, 72}, {88200, 72}, {132300, 72}, {176400, 72}}},
        {"no loop start: the whole song", IntroAndLoopNote(), 0,
         {{0, 60}, {44100, 72}, {88200, 60}, {132300, 72}, {176400, 60}}},
        {"negative loop start", IntroAndLoopNote(), -5, {{0, 60}, {44100, 72}, {88200, 60}, {132300, 72}, {176400, 60}}},
        {"loop start at the end", IntroAndLoopNote(), 3072,
         {{0, 60}, {44100, 72}, {88200, 60}, {132300, 72}, {176400, 60}}},
        // Twice as fast until one and a half quarters, then normal: the jump back
        // to the first quarter brings the fast tempo back.
        {"tempo in force at the loop start restored", IntroAndLoopNote(MidiBytes::Tempo(500000), 144), 768,
         {{0, 60}, {27563, 72}, {88200, 72}, {148838, 72}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.song);
        RecordingSynth synth;
        Sequencer sequencer(synth, Rate);
        sequencer.Play(c.song, c.loopStart);
        std::vector<float> buffer(997 * 2);
        while (synth.frame < 180000)
            sequencer.Render(buffer.data(), 997); // pieces that never line up with the events
        // Events land on the first whole frame at or after their time; tempo changes
        // may add a frame of rounding.
        ASSERT_EQ(synth.notes.size(), c.notes.size());
        for (size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_EQ(synth.notes[i].key, c.notes[i].key) << i;
            EXPECT_NEAR(synth.notes[i].frame, c.notes[i].frame, 2) << i;
        }
    }
}

// At a tempo of one microsecond a quarter one frame spans the 8-unit loop
// thousands of times; the laps within a frame are not replayed one by one.
TEST(Sequencer, AFrameSpanningManyLapsPlaysTheLoopOnce)
{
    MidiBytes bytes(1, 96);
    bytes.Track({{0, MidiBytes::Tempo(1)}, {95, {0x90, 64, 100}}, {1, MidiBytes::EndOfTrack()}});
    auto song = MidiSong::Parse(bytes.Bytes());
    ASSERT_TRUE(song);
    ASSERT_EQ(song->Length(), 768);

    RecordingSynth synth;
    Sequencer sequencer(synth, Rate);
    sequencer.Play(song, 760);
    std::vector<float> buffer(2);
    for (int frame = 0; frame < 10; ++frame)
        sequencer.Render(buffer.data(), 1);
    EXPECT_EQ(synth.frame, 10);
    EXPECT_GE(synth.notes.size(), 1u);
    EXPECT_LE(synth.notes.size(), 11u);
    EXPECT_GE(sequencer.Position(), 760.0);
    EXPECT_LT(sequencer.Position(), 768.0 + 17415.0);
}

TEST(Sequencer, StopAndReplaceResetTheSynthAndRestartFromTheBeginning)
{
    RecordingSynth synth;
    Sequencer sequencer(synth, Rate);
    std::vector<float> buffer(1000 * 2);
    sequencer.Play(IntroAndLoopNote(), 768);
    EXPECT_EQ(synth.resets, 1);
    for (int i = 0; i < 50; ++i)
        sequencer.Render(buffer.data(), 1000);
    EXPECT_EQ(synth.notes.size(), 2u);

    sequencer.Stop();
    EXPECT_FALSE(sequencer.IsPlaying());
    EXPECT_EQ(synth.resets, 2);
    sequencer.Render(buffer.data(), 1000);
    EXPECT_EQ(synth.frame, 51000); // silence goes on being rendered

    sequencer.Play(IntroAndLoopNote(), 768);
    sequencer.Render(buffer.data(), 10);
    ASSERT_EQ(synth.notes.size(), 3u);
    EXPECT_EQ(synth.notes.back(), (RecordingSynth::NoteOn{51000, 60}));
}

} // namespace
} // namespace vorn2::music
