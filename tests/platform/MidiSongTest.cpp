/*
 * Checks MidiSong::Parse on standard MIDI files built with MidiBytes. Events from every track come
 * out merged into one list, with times converted from file ticks to a fixed music-time unit, and
 * malformed files make Parse return nothing.
 */
#include "platform/music/MidiSong.h"
#include "tests/support/MidiBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vorn2::music {
namespace {

using tests::MidiBytes;
using Kind = MidiEvent::Kind;

// A program change and a note on channel 0, with the second note event written by running status;
// the track ends 96 ticks in, one quarter at the default division.
std::vector<uint8_t> OneNote(int division = 96)
{
    return MidiBytes(0, division)
        .Track({{0, {0xC0, 0}}, {0, {0x90, 60, 100}}, {48, {60, 0}}, {48, MidiBytes::EndOfTrack()}})
        .Bytes();
}

TEST(MidiSong, ReadsEventsInMusicTime)
{
    struct Expected {
        int64_t time;
        Kind kind;
        uint8_t status;
        uint8_t data1;
        uint32_t value;
    };
    // Times scale to 768 per quarter. At 96 a quarter, 48 ticks become 384 and a length of 96
    // ticks becomes 768. At 480, 96 ticks give 153.6 and 192 give 307.2, kept as 153 and 307, so
    // the conversion is applied to the absolute tick and not summed per delta. A track without its
    // end marker ends at its last event.
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        int64_t length;
        std::vector<Expected> events;
    } cases[] = {
        {"running status, 96 a quarter", OneNote(), 768,
         {{0, Kind::Channel, 0xC0, 0, 0}, {0, Kind::Channel, 0x90, 60, 0}, {384, Kind::Channel, 0x90, 60, 0}}},
        {"two tracks merged, 480 a quarter",
         MidiBytes(1, 480)
             .Track({{0, MidiBytes::Tempo(400000)}, {960, MidiBytes::EndOfTrack()}})
             .Track({{96, {0x91, 64, 90}}, {96, {0x81, 64, 0}}, {0, MidiBytes::EndOfTrack()}})
             .Bytes(),
         1536,
         {{0, Kind::Tempo, 0xFF, 0, 400000}, {153, Kind::Channel, 0x91, 64, 0}, {307, Kind::Channel, 0x81, 64, 0}}},
        {"system exclusive and a track without its end marker",
         MidiBytes(0, 768).Track({{0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}, {10, {0xE0, 0x00, 0x40}}}).Bytes(),
         10, {{0, Kind::SystemExclusive, 0xF0, 0, 0}, {10, Kind::Channel, 0xE0, 0, 0}}},
        {"unknown chunk skipped",
         [] {
             // The inserted chunk goes at offset 14, right after the 14-byte header chunk, and
             // declares a length of 2 followed by two body bytes.
             auto bytes = OneNote();
             std::vector<uint8_t> extra = {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2};
             bytes.insert(bytes.begin() + 14, extra.begin(), extra.end());
             return bytes;
         }(),
         768, {{0, Kind::Channel, 0xC0, 0, 0}, {0, Kind::Channel, 0x90, 60, 0}, {384, Kind::Channel, 0x90, 60, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = MidiSong::Parse(c.bytes);
        ASSERT_TRUE(song);
        EXPECT_EQ(song->Length(), c.length);
        ASSERT_EQ(song->Events().size(), c.events.size());
        for (size_t i = 0; i < c.events.size(); ++i) {
            const auto& event = song->Events()[i];
            EXPECT_EQ(event.time, c.events[i].time) << i;
            EXPECT_EQ(event.kind, c.events[i].kind) << i;
            EXPECT_EQ(event.status, c.events[i].status) << i;
            // Only the field that means something for each kind is compared.
            if (event.kind == Kind::Channel) {
                EXPECT_EQ(event.data1, c.events[i].data1) << i;
            }
            if (event.kind == Kind::Tempo) {
                EXPECT_EQ(event.value, c.events[i].value) << i;
            }
            if (event.kind == Kind::SystemExclusive) {
                // The returned bytes leave out the length byte and the closing 0xF7 that the
                // length counts.
                auto data = song->SystemExclusiveBytes(event);
                EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), (std::vector<uint8_t>{0x7E, 0x7F, 0x09, 0x01}));
            }
        }
    }
}

TEST(MidiSong, RefusesMalformedFiles)
{
    // Each edit starts from a valid one-note file, so each case carries a single defect.
    auto edited = [](std::function<void(std::vector<uint8_t>&)> edit) {
        auto bytes = OneNote();
        edit(bytes);
        return bytes;
    };
    // The byte edits hit the header tag at 3, the low byte of the header length at 7, the low byte
    // of the format at 9 and the top byte of the first track's length at 18. Dropping the last
    // byte makes the declared track length overrun the file.
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"wrong header tag", edited([](auto& b) { b[3] = 'x'; })},
        {"header shorter than six bytes", edited([](auto& b) { b[7] = 4; })},
        {"format 3", edited([](auto& b) { b[9] = 3; })},
        {"timecode division", MidiBytes(0, 0xE728).Track({{0, MidiBytes::EndOfTrack()}}).Bytes()},
        {"division 0", MidiBytes(0, 0).Track({{0, MidiBytes::EndOfTrack()}}).Bytes()},
        {"no track", MidiBytes(0, 96).Bytes()},
        {"track longer than the file", edited([](auto& b) { b.pop_back(); })},
        {"track length near 4 GB", edited([](auto& b) { b[18] = 0xFF; })},
        {"data byte without a status", MidiBytes(0, 96).Track({{0, {60, 100}}}).Bytes()},
        {"variable length of five bytes", MidiBytes(0, 96).Track({{0, {0x81, 0x80, 0x80, 0x80, 0x00}}}).Bytes()},
        {"real-time message", MidiBytes(0, 96).Track({{0, {0xF8}}}).Bytes()},
        {"meta event past the track end", MidiBytes(0, 96).Track({{0, {0xFF, 0x01, 0x10, 'a'}}}).Bytes()},
        {"note cut short", MidiBytes(0, 96).Track({{0, {0x90, 60}}}).Bytes()},
        {"data byte with its top bit set", MidiBytes(0, 96).Track({{0, {0x90, 60, 0xC0}}}).Bytes()},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(MidiSong::Parse(c.bytes)) << c.name;
}

} // namespace
} // namespace vorn2::music
