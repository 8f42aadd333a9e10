#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace vorn2::music {

// Times inside a song are music time: 768 units a quarter note, whatever the
// file's own resolution, so that loop points read the same for every file.
constexpr int64_t MusicTimePerQuarter = 768;
constexpr uint32_t DefaultTempo = 500000; // microseconds a quarter note (120 beats a minute)

struct MidiEvent {
    enum class Kind : uint8_t { Channel, SystemExclusive, Tempo };

    int64_t time = 0;
    Kind kind = Kind::Channel;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    // Tempo: microseconds a quarter note. System exclusive: offset of its bytes in the song.
    uint32_t value = 0;
    // System exclusive: number of bytes, without the leading 0xF0 and the closing 0xF7.
    uint32_t length = 0;
};

// A Standard MIDI file (format 0, 1 or 2, tracks merged in time) ready to sequence.
class MidiSong {
public:
    // Null for anything that is not a well-formed file with metrical timing.
    static std::shared_ptr<const MidiSong> Parse(std::span<const uint8_t> bytes);
    static std::shared_ptr<const MidiSong> Load(const std::filesystem::path& path);

    const std::vector<MidiEvent>& Events() const { return events_; }
    std::span<const uint8_t> SystemExclusiveBytes(const MidiEvent& event) const;
    // The end of the last track.
    int64_t Length() const { return length_; }

private:
    std::vector<MidiEvent> events_;
    std::vector<uint8_t> exclusiveBytes_;
    int64_t length_ = 0;

    friend class MidiSongParser;
};

} // namespace vorn2::music
