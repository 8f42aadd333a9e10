/*
 * Plays songs through a Sequencer into recording synthesisers and checks where notes land in
 * output frames, how the loop start repeats the song, how very fast tempos behave within a frame
 * and a block, that each pass of a loop starts from the first pass's channel settings, and that
 * Play and Stop reset the synth. Each test builds a song with MidiBytes, parses it with
 * MidiSong::Parse, passes it to Play with a loop start, then calls Render in blocks. The synth's
 * frame counter is advanced only by Render, so it is the clock that events are timed against. Loop
 * starts and positions are in eighths of a tick: a 96-tick song has Length 768.
 */
#include "platform/music/Sequencer.h"
#include "tests/support/MidiBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <ostream>
#include <string>

namespace vorn2::music {
namespace {

using tests::MidiBytes;

// Output frames per second. At the default 500000 microseconds a quarter, one quarter is 22050
// frames.
constexpr int Rate = 44100;

// Notes which notes start at which output frame.
class RecordingSynth : public MidiSynth {
public:
    // One note-on: the count of frames rendered before it arrived, and its key.
    struct NoteOn {
        long frame;
        int key;
        bool operator==(const NoteOn&) const = default;
    };

    // Only note-ons with nonzero velocity are recorded, since velocity 0 acts as a note-off. The
    // stamp is the frame count so far, so the expected frames below hold only if the sequencer
    // renders up to each event before sending it.
    void ChannelMessage(uint8_t status, uint8_t data1, uint8_t data2) override
    {
        if ((status & 0xF0) == 0x90 && data2 > 0)
            notes.push_back({frame, data1});
    }
    void SystemExclusive(std::span<const uint8_t>) override {}
    // Counted so the last test can check that Play and Stop each reset the synth once.
    void Reset() override { ++resets; }
    void Render(float* stereo, int frames) override
    {
        std::fill(stereo, stereo + frames * 2, 0.0f);
        // The only place the clock advances, so notes are timed by how much audio the sequencer
        // asked for.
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
    // Deltas are in ticks: key 60 sounds from tick 0 to 48 and key 72 from 192 to 240, and the end
    // is at 384, so Length is 3072.
    MidiBytes bytes(1, 96);
    bytes.Track({{0, {0x90, 60, 100}}, {48, {0x80, 60, 0}}, {144, {0x90, 72, 100}}, {48, {0x80, 72, 0}},
                 {144, MidiBytes::EndOfTrack()}});
    // The optional second track starts at 250000 microseconds a quarter, twice the default speed,
    // and plays tempoChange after tempoDelta ticks.
    if (!tempoChange.empty())
        bytes.Track({{0, MidiBytes::Tempo(250000)}, {tempoDelta, tempoChange}, {0, MidiBytes::EndOfTrack()}});
    return MidiSong::Parse(bytes.Bytes());
}

// With loop start 768 (tick 96), the song ends at 88200 frames and jumps back to a point 22050
// frames in. Key 72 at tick 192 then returns 22050 frames later, at 110250, and again every 66150
// frames. A loop start of 0, below 0, or at Length 3072 replays the whole song every 88200 frames.
TEST(Sequencer, RepeatsFromTheLoopStartForEver)
{
    using Note = RecordingSynth::NoteOn;
    // Tempo case: 144 fast ticks take 16537.5 frames and 48 normal ticks take 11025, so key 72
    // first sounds at 27562.5, rounded to 27563. Each lap from tick 96 then takes 48 fast ticks
    // plus 240 normal ones, 5512.5 + 55125 = 60637.5 frames, giving 88200 and 148837.5.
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
        // Interleaved stereo, two floats a frame.
        std::vector<float> buffer(997 * 2);
        // 180000 frames is just past the last expected note at 176400.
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
    // Tempo(1) is one microsecond a quarter, so one frame of 1/44100 s covers about 22.7 quarters,
    // about 17415 units at 768 a quarter. Key 64 at tick 95 is unit 760, and the end at tick 96
    // gives Length 768.
    MidiBytes bytes(1, 96);
    bytes.Track({{0, MidiBytes::Tempo(1)}, {95, {0x90, 64, 100}}, {1, MidiBytes::EndOfTrack()}});
    auto song = MidiSong::Parse(bytes.Bytes());
    ASSERT_TRUE(song);
    ASSERT_EQ(song->Length(), 768);

    RecordingSynth synth;
    Sequencer sequencer(synth, Rate);
    // The loop runs from unit 760 to 768, one tick that holds only the note-on.
    sequencer.Play(song, 760);
    std::vector<float> buffer(2);
    for (int frame = 0; frame < 10; ++frame)
        sequencer.Render(buffer.data(), 1);
    EXPECT_EQ(synth.frame, 10);
    EXPECT_GE(synth.notes.size(), 1u);
    // Ten frames give at least one note and at most 11, so the thousands of laps inside a frame
    // were not each played.
    EXPECT_LE(synth.notes.size(), 11u);
    EXPECT_GE(sequencer.Position(), 760.0);
    // The position stays at or after the loop start and no more than one frame's worth of units
    // past the end.
    EXPECT_LT(sequencer.Position(), 768.0 + 17415.0);
}

// At a tempo of one microsecond a quarter a block of 1024 frames spans a
// song of 400 notes thousands of times: each block plays each note of the
// lap at most once, from wherever it begins, and the song goes on.
TEST(Sequencer, ABlockPlaysEachEventOfALapAtMostOnce)
{
    // A raw single track: tempo at delta 0, then 400 notes each on for one tick and off for one
    // tick, with keys 40 to 79 repeating, and the end one tick after the last note-off. That is
    // 801 ticks, so Length is 6408 units, less than the 17415 units one frame covers.
    std::vector<uint8_t> track;
    MidiBytes::AppendVariableLength(track, 0);
    const std::vector<uint8_t> tempo = MidiBytes::Tempo(1);
    track.insert(track.end(), tempo.begin(), tempo.end());
    constexpr int Notes = 400;
    for (int i = 0; i < Notes; ++i) {
        const auto key = static_cast<uint8_t>(40 + i % 40);
        track.insert(track.end(), {0x01, 0x90, key, 100, 0x01, 0x80, key, 0});
    }
    const std::vector<uint8_t> end = MidiBytes::EndOfTrack();
    track.push_back(0x01);
    track.insert(track.end(), end.begin(), end.end());
    auto song = MidiSong::Parse(MidiBytes(0, 96).RawTrack(track).Bytes());
    ASSERT_TRUE(song);

    // 2400 units is tick 300, so the loop starts partway through the song rather than at its
    // start.
    for (int64_t loopStart : {int64_t{0}, int64_t{8 * 300}}) {
        SCOPED_TRACE(loopStart);
        RecordingSynth synth;
        Sequencer sequencer(synth, Rate);
        sequencer.Play(song, loopStart);
        std::vector<float> buffer(1024 * 2);
        size_t before = 0;
        for (int block = 0; block < 20; ++block) {
            // Even blocks are 333 frames and odd blocks 1024, so block edges fall at many
            // different places in a lap.
            sequencer.Render(buffer.data(), block % 2 ? 1024 : 333);
            EXPECT_GT(synth.notes.size(), before) << block;
            // Each block must add at least one note and no more than one lap's 400.
            EXPECT_LE(synth.notes.size() - before, static_cast<size_t>(Notes)) << block;
            before = synth.notes.size();
            EXPECT_GE(sequencer.Position(), 0.0);
            EXPECT_LT(sequencer.Position(), static_cast<double>(song->Length()) + 17416.0); // one frame past the end
        }
        // Ten blocks of each size: 10 × 1357 = 13570 frames.
        EXPECT_EQ(synth.frame, 10 * (1024 + 333));
    }
}

// Keeps each channel's settings as a General MIDI synthesiser would and notes
// them at every note-on.
class ChannelModelSynth : public MidiSynth {
public:
    // Defaults are those Reset brings back: bend at centre 8192, range 2 semitones, and both
    // parameter selections at 127/127, meaning none selected.
    struct Settings {
        int bankMsb = 0, bankLsb = 0, program = 0;
        // The bank latched at the last program change. bankMsb and bankLsb may already hold a
        // different bank chosen for a later program.
        int instrumentBankMsb = 0, instrumentBankLsb = 0;
        int modulation = 0, volume = 100, pan = 64, expression = 127, sustain = 0;
        int bend = 8192, bendRangeSemitones = 2, bendRangeCents = 0;
        int rpnMsb = 127, rpnLsb = 127, nrpnMsb = 127, nrpnLsb = 127;
        // True when the last parameter number chosen was non-registered, so data entry does not
        // reach the bend range.
        bool nrpnSelected = false;
        bool operator==(const Settings&) const = default;

        // Prints the settings in failure messages as bank, then instrument bank:program, then the
        // controllers.
        friend std::ostream& operator<<(std::ostream& out, const Settings& s)
        {
            return out << "bank " << s.bankMsb << "/" << s.bankLsb << " program " << s.instrumentBankMsb << "/"
                       << s.instrumentBankLsb << ":" << s.program << " modulation " << s.modulation << " volume "
                       << s.volume << " pan " << s.pan << " expression " << s.expression << " sustain " << s.sustain
                       << " bend " << s.bend << " range " << s.bendRangeSemitones << "." << s.bendRangeCents
                       << " registered " << s.rpnMsb << "/" << s.rpnLsb << " non-registered " << s.nrpnMsb << "/"
                       << s.nrpnLsb << (s.nrpnSelected ? " (selected)" : "");
        }
    };
    // A copy of the channel's settings at the moment of the note-on, so later changes do not alter
    // it.
    struct Heard {
        int channel;
        int key;
        Settings settings;
    };

    void ChannelMessage(uint8_t status, uint8_t data1, uint8_t data2) override
    {
        // The low nibble of the status is the channel, 0 to 15.
        Settings& s = channels[status & 0x0F];
        switch (status & 0xF0) {
        case 0x90:
            if (data2 > 0)
                heard.push_back({status & 0x0F, data1, s});
            break;
        case 0xC0:
            // A program change latches whatever bank was chosen before it.
            s.program = data1;
            s.instrumentBankMsb = s.bankMsb;
            s.instrumentBankLsb = s.bankLsb;
            break;
        case 0xE0:
            // Two 7-bit halves make the 14-bit bend: data2 0x50 gives 0x50 << 7 = 10240.
            s.bend = data1 | data2 << 7;
            break;
        case 0xB0:
            Controller(s, data1, data2);
            break;
        }
    }
    void SystemExclusive(std::span<const uint8_t>) override {}
    // Value-initialising the array restores every channel's default member values.
    void Reset() override { channels = {}; }
    void Render(float* stereo, int frames) override
    {
        std::fill(stereo, stereo + frames * 2, 0.0f);
        frame += frames;
    }

    long frame = 0;
    std::array<Settings, 16> channels;
    std::vector<Heard> heard;

private:
    static void Controller(Settings& s, int number, int value)
    {
        // Worked out before the switch, so it uses the selection in force before this message.
        // Data entry (6 and 38) changes the range only while registered parameter 0/0 is selected
        // and no non-registered one is.
        const bool bendRangeSelected = !s.nrpnSelected && s.rpnMsb == 0 && s.rpnLsb == 0;
        switch (number) {
        case 0: s.bankMsb = value; break;
        case 32: s.bankLsb = value; break;
        case 1: s.modulation = value; break;
        case 7: s.volume = value; break;
        case 10: s.pan = value; break;
        case 11: s.expression = value; break;
        case 64: s.sustain = value; break;
        // Choosing either half of a registered number points data entry at it. Choosing either
        // half of a non-registered number points it away.
        case 101: s.rpnMsb = value; s.nrpnSelected = false; break;
        case 100: s.rpnLsb = value; s.nrpnSelected = false; break;
        case 99: s.nrpnMsb = value; s.nrpnSelected = true; break;
        case 98: s.nrpnLsb = value; s.nrpnSelected = true; break;
        case 6: if (bendRangeSelected) s.bendRangeSemitones = value; break;
        case 38: if (bendRangeSelected) s.bendRangeCents = value; break;
        // 121 resets only the fields listed, leaving bank, program, volume, pan and the bend range
        // as they were.
        case 121:
            s.modulation = 0;
            s.expression = 127;
            s.sustain = 0;
            s.bend = 8192;
            s.rpnMsb = s.rpnLsb = s.nrpnMsb = s.nrpnLsb = 127;
            s.nrpnSelected = false;
            break;
        }
    }
};

using Events = std::vector<std::vector<uint8_t>>;

// 96 ticks a quarter, four quarters long. Channels 1 and 10 are set up at
// the start, sound a note at the second quarter (the loop start below) and are
// set again after it, at the third quarter, before a second note.
std::shared_ptr<const MidiSong> SettingsChangedInTheLoop(const Events& atStart, const Events& inLoop)
{
    // add writes delta times and tick - lastTick is unsigned, so events must be added in rising
    // tick order.
    std::vector<uint8_t> track;
    uint32_t lastTick = 0;
    auto add = [&](uint32_t tick, const std::vector<uint8_t>& event) {
        MidiBytes::AppendVariableLength(track, tick - lastTick);
        track.insert(track.end(), event.begin(), event.end());
        lastTick = tick;
    };
    for (const auto& event : atStart)
        add(0, event);
    // Channel 1 key 60 and channel 10 key 38 (status 0x99) both sound at tick 96, the loop start
    // of 768 units.
    add(96, {0x90, 60, 100});
    add(96, {0x99, 38, 100});
    add(120, {0x80, 60, 0});
    add(120, {0x89, 38, 0});
    for (const auto& event : inLoop)
        add(192, event);
    // Key 64 follows the loop's changes within the same pass, so the first pass already hears
    // them.
    add(240, {0x90, 64, 100});
    add(264, {0x80, 64, 0});
    add(384, MidiBytes::EndOfTrack());
    return MidiSong::Parse(MidiBytes(0, 96).RawTrack(track).Bytes());
}

// Examples: in the bend case the first pass hears bend 10240 and range 12.50 with nothing
// selected, and every later pass must too, even though the loop sets bend 4096, selects 0/0 and
// sets range 2.0. In the bank case key 64 first hears instrument bank 8/1 with pending bank 16/1,
// then bank 3/0 with program 11 from bank 0/0.
TEST(Sequencer, EveryPassOfTheLoopHearsTheSettingsOfTheFirst)
{
    struct Case {
        std::string name;
        Events atStart;
        Events inLoop;
        int64_t loopStart = 768;
    } cases[] = {
        {"program and volume", {{0xC0, 5}, {0xB0, 7, 90}}, {{0xC0, 40}, {0xB0, 7, 0}, {0xB9, 7, 20}}},
        {"pan, expression, modulation and sustain", {{0xB0, 10, 20}},
         {{0xB0, 10, 100}, {0xB0, 11, 30}, {0xB0, 1, 90}, {0xB0, 64, 127}}},
        {"a sustain pedal held at the loop start", {{0xB0, 64, 127}}, {{0xB0, 64, 0}}},
        {"pitch bend and a range set with the selection left null",
         {{0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 12}, {0xB0, 38, 50}, {0xB0, 101, 127}, {0xB0, 100, 127},
          {0xE0, 0, 0x50}},
         {{0xE0, 0, 0x20}, {0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 2}, {0xB0, 38, 0}}},
        {"a range changed while another parameter stays selected", {{0xB0, 101, 0}, {0xB0, 100, 1}},
         {{0xB0, 100, 0}, {0xB0, 6, 24}, {0xB0, 100, 2}}},
        {"a non-registered parameter selected at the loop start", {{0xB0, 99, 1}, {0xB0, 98, 8}},
         {{0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 5}}},
        {"bank and program, and a bank chosen for a later program",
         {{0xB0, 0, 8}, {0xB0, 32, 1}, {0xC0, 10}, {0xB0, 0, 16}},
         {{0xB0, 0, 0}, {0xB0, 32, 0}, {0xC0, 11}, {0xB0, 0, 3}}},
        {"controllers reset after the loop start", {{0xB0, 11, 50}, {0xB0, 1, 20}, {0xE0, 0, 0x30}},
         {{0xB0, 121, 0}}},
        {"the whole tune loops back to the initial settings", {}, {{0xC0, 40}, {0xB0, 7, 0}, {0xE0, 0, 0}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = SettingsChangedInTheLoop(c.atStart, c.inLoop);
        ASSERT_TRUE(song);
        ChannelModelSynth synth;
        Sequencer sequencer(synth, Rate);
        sequencer.Play(song, c.loopStart);
        std::vector<float> buffer(997 * 2);
        // The first pass ends at 88200 frames and each lap from tick 96 to 384 takes 66150 frames,
        // so 352800 frames allow four more laps.
        while (synth.frame < 4 * 88200) // at least four passes of the loop
            sequencer.Render(buffer.data(), 997);

        // Each note of the loop is heard at least three times, always as it was the first time.
        std::map<std::pair<int, int>, std::vector<ChannelModelSynth::Settings>> byNote;
        for (const auto& heard : synth.heard)
            byNote[{heard.channel, heard.key}].push_back(heard.settings);
        // The three notes are channel 1 key 60, channel 10 key 38 and channel 1 key 64.
        ASSERT_EQ(byNote.size(), 3u);
        for (const auto& [note, settings] : byNote) {
            SCOPED_TRACE("channel " + std::to_string(note.first + 1) + " key " + std::to_string(note.second));
            ASSERT_GE(settings.size(), 3u);
            // Every later pass is compared with the first, and only the first mismatch for each
            // note is reported.
            for (size_t pass = 1; pass < settings.size(); ++pass) {
                if (settings[pass] != settings[0]) {
                    ADD_FAILURE() << "pass " << pass + 1 << " heard " << settings[pass] << "\nthe first heard "
                                  << settings[0];
                    break;
                }
            }
        }
    }
}

TEST(Sequencer, StopAndReplaceResetTheSynthAndRestartFromTheBeginning)
{
    RecordingSynth synth;
    Sequencer sequencer(synth, Rate);
    std::vector<float> buffer(1000 * 2);
    sequencer.Play(IntroAndLoopNote(), 768);
    // Play resets the synth before the song starts.
    EXPECT_EQ(synth.resets, 1);
    for (int i = 0; i < 50; ++i)
        sequencer.Render(buffer.data(), 1000);
    // 50000 frames cover only the notes at frames 0 and 44100.
    EXPECT_EQ(synth.notes.size(), 2u);

    sequencer.Stop();
    EXPECT_FALSE(sequencer.IsPlaying());
    EXPECT_EQ(synth.resets, 2);
    sequencer.Render(buffer.data(), 1000);
    EXPECT_EQ(synth.frame, 51000); // silence goes on being rendered

    sequencer.Play(IntroAndLoopNote(), 768);
    sequencer.Render(buffer.data(), 10);
    ASSERT_EQ(synth.notes.size(), 3u);
    // The new song starts from its beginning, not the loop start, at the current frame.
    EXPECT_EQ(synth.notes.back(), (RecordingSynth::NoteOn{51000, 60}));
}

} // namespace
} // namespace vorn2::music
