/*
 * Builds Standard MIDI file images for tests: Track and RawTrack queue track bodies, and Bytes
 * wraps them in an MThd header and one MTrk chunk each, in the order they were added. Tempo and
 * EndOfTrack supply common meta events for the event lists.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vorn2::tests {

// Builds Standard MIDI files in memory: tracks of (delta ticks, raw event bytes).
class MidiBytes {
public:
    MidiBytes(int format, int division) : format_(format), division_(division) {}

    // Each delta is written as a variable-length quantity just before its event bytes, with no
    // running-status handling.
    MidiBytes& Track(std::initializer_list<std::pair<uint32_t, std::vector<uint8_t>>> events)
    {
        std::vector<uint8_t> track;
        for (const auto& [delta, bytes] : events) {
            AppendVariableLength(track, delta);
            track.insert(track.end(), bytes.begin(), bytes.end());
        }
        tracks_.push_back(std::move(track));
        return *this;
    }

    // A track given as its bytes, delta times included.
    MidiBytes& RawTrack(std::vector<uint8_t> track)
    {
        tracks_.push_back(std::move(track));
        return *this;
    }

    // The header length is always 6; format, track count and division are cut to two bytes each,
    // and each chunk length counts only the track's own bytes.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
        AppendBigEndian(out, format_, 2);
        AppendBigEndian(out, static_cast<uint32_t>(tracks_.size()), 2);
        AppendBigEndian(out, division_, 2);
        for (const auto& track : tracks_) {
            out.insert(out.end(), {'M', 'T', 'r', 'k'});
            AppendBigEndian(out, static_cast<uint32_t>(track.size()), 4);
            out.insert(out.end(), track.begin(), track.end());
        }
        return out;
    }

    static std::vector<uint8_t> EndOfTrack() { return {0xFF, 0x2F, 0x00}; }
    // Only the low 24 bits of the tempo fit the three data bytes.
    static std::vector<uint8_t> Tempo(uint32_t microseconds)
    {
        return {0xFF, 0x51, 0x03, static_cast<uint8_t>(microseconds >> 16), static_cast<uint8_t>(microseconds >> 8),
                static_cast<uint8_t>(microseconds)};
    }

    // Seven-bit groups are emitted most significant first, with the high bit set on all but the
    // last; 200 gives 0x81 0x48, and 0 gives a single 0x00. Five groups cover all 32 bits.
    static void AppendVariableLength(std::vector<uint8_t>& out, uint32_t value)
    {
        uint8_t groups[5];
        int count = 0;
        do {
            groups[count++] = value & 0x7F;
            value >>= 7;
        } while (value);
        while (count-- > 0)
            out.push_back(groups[count] | (count ? 0x80 : 0));
    }

private:
    static void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    uint32_t format_;
    uint32_t division_;
    std::vector<std::vector<uint8_t>> tracks_;
};

} // namespace vorn2::tests
