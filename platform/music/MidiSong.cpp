/*
 * Parses a Standard MIDI File into a MidiSong whose events from all tracks share one list sorted
 * by time. ByteReader bounds every read, and its failure is sticky. MidiSongParser reads the
 * header chunk, walks the chunks, and has ParseTrack turn each track's delta ticks into music
 * time. Tempo, channel and system exclusive events are kept; system exclusive data is copied into
 * one shared buffer, and each event refers to it by offset and length.
 */
#include "platform/music/MidiSong.h"

#include "platform/DiskFile.h"

#include <algorithm>

namespace vorn2::music {

namespace {

// Ticks beyond this (hours of music at any resolution) mark a damaged file.
constexpr uint64_t MaxTicks = 1ull << 31;
constexpr uint8_t MetaEvent = 0xFF;
constexpr uint8_t MetaTempo = 0x51;
constexpr uint8_t MetaEndOfTrack = 0x2F;
constexpr uint8_t SystemExclusive = 0xF0;
constexpr uint8_t SystemExclusiveContinued = 0xF7;

// Reads big-endian numbers and variable-length quantities; every read is checked
// against the end, and a failed read leaves the reader failed.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool Failed() const { return failed_; }
    // Once failed, Remaining is 0, so every later read also fails and returns zero.
    size_t Remaining() const { return failed_ ? 0 : bytes_.size() - position_; }
    size_t Position() const { return position_; }

    uint8_t Byte()
    {
        if (Remaining() < 1) {
            failed_ = true;
            return 0;
        }
        return bytes_[position_++];
    }

    // Returns 0 at the end; 0 lacks the top bit, so a caller takes it as running status.
    uint8_t Peek() const { return Remaining() ? bytes_[position_] : 0; }

    // For example, the bytes 00 00 01 E0 read with count 4 give 480.
    uint32_t BigEndian(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | Byte();
        return value;
    }

    // Seven bits per byte, and a set top bit means more bytes follow. For example, 81 00 gives
    // 128. A fourth byte with its top bit still set fails, which caps the value at 28 bits.
    uint32_t VariableLength()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t byte = Byte();
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80))
                return value;
        }
        failed_ = true;
        return 0;
    }

    // The result views the reader's input without copying it.
    std::span<const uint8_t> Take(size_t count)
    {
        if (Remaining() < count) {
            failed_ = true;
            return {};
        }
        auto taken = bytes_.subspan(position_, count);
        position_ += count;
        return taken;
    }

    bool TakeTag(const char (&tag)[5])
    {
        auto bytes = Take(4);
        // Compares only the four tag characters, not the terminator.
        return !failed_ && std::equal(bytes.begin(), bytes.end(), tag);
    }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    bool failed_ = false;
};

int DataBytesOf(uint8_t status)
{
    // Program change and channel pressure carry one data byte; every other channel message carries
    // two.
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    default:
        return 2;
    }
}

} // namespace

class MidiSongParser {
public:
    explicit MidiSongParser(std::span<const uint8_t> bytes) : reader_(bytes) {}

    std::shared_ptr<const MidiSong> Parse()
    {
        if (!reader_.TakeTag("MThd"))
            return nullptr;
        uint32_t headerLength = reader_.BigEndian(4);
        // A header longer than six bytes is taken whole, so its extra fields are skipped.
        if (headerLength < 6 || reader_.Failed())
            return nullptr;
        auto header = reader_.Take(headerLength);
        if (reader_.Failed())
            return nullptr;
        ByteReader fields(header);
        uint32_t format = fields.BigEndian(2);
        uint32_t trackCount = fields.BigEndian(2);
        division_ = fields.BigEndian(2);
        // Timecode-based timing (top bit set) has no quarter notes to count in.
        if (format > 2 || division_ == 0 || (division_ & 0x8000))
            return nullptr;

        uint32_t tracksRead = 0;
        // Eight bytes is the smallest chunk header. Chunks that are not MTrk are skipped and not
        // counted, and a file with fewer tracks than it declares is still accepted if at least one
        // was read.
        while (tracksRead < trackCount && reader_.Remaining() >= 8) {
            bool isTrack = reader_.TakeTag("MTrk");
            uint32_t length = reader_.BigEndian(4);
            auto chunk = reader_.Take(length);
            if (reader_.Failed())
                return nullptr;
            if (!isTrack)
                continue;
            if (!ParseTrack(chunk))
                return nullptr;
            ++tracksRead;
        }
        if (tracksRead == 0)
            return nullptr;

        // The sort is stable, so events at equal times keep their track order and file order; for
        // example, a bank select stays ahead of a program change at the same tick.
        std::stable_sort(song_->events_.begin(), song_->events_.end(),
                         [](const MidiEvent& a, const MidiEvent& b) { return a.time < b.time; });
        return song_;
    }

private:
    int64_t MusicTime(uint64_t tick) const
    {
        // The division truncates; for example, with division 480, tick 960 gives twice
        // MusicTimePerQuarter.
        return static_cast<int64_t>(tick * MusicTimePerQuarter / division_);
    }

    bool ParseTrack(std::span<const uint8_t> chunk)
    {
        ByteReader track(chunk);
        uint64_t tick = 0;
        uint8_t runningStatus = 0;
        while (track.Remaining() > 0) {
            tick += track.VariableLength();
            if (track.Failed() || tick > MaxTicks)
                return false;
            const int64_t time = MusicTime(tick);
            // The length covers every event read, meta events and the end marker included.
            song_->length_ = std::max(song_->length_, time);

            uint8_t status = track.Peek();
            // With running status, the data byte is only peeked, so it is read below as data1.
            if (status & 0x80)
                track.Byte();
            else if (runningStatus)
                status = runningStatus;
            else
                return false;

            if (status == MetaEvent) {
                // Meta and system exclusive events cancel running status, so a data byte straight
                // after them fails the track.
                runningStatus = 0;
                uint8_t type = track.Byte();
                auto data = track.Take(track.VariableLength());
                if (track.Failed())
                    return false;
                if (type == MetaEndOfTrack)
                    return true;
                if (type == MetaTempo && data.size() == 3) {
                    // Three big-endian bytes, microseconds per quarter note in the standard. A
                    // zero tempo is dropped, and the tempo is stored in the event's value field.
                    uint32_t tempo = uint32_t{data[0]} << 16 | uint32_t{data[1]} << 8 | data[2];
                    if (tempo > 0)
                        song_->events_.push_back({time, MidiEvent::Kind::Tempo, status, 0, 0, tempo, 0});
                }
            } else if (status == SystemExclusive || status == SystemExclusiveContinued) {
                runningStatus = 0;
                auto data = track.Take(track.VariableLength());
                if (track.Failed())
                    return false;
                // Continuation packets are read past but not stored.
                if (status == SystemExclusive)
                    AddSystemExclusive(time, data);
            } else if (status >= 0xF0) {
                return false; // real-time and common messages have no place in a file
            } else {
                runningStatus = status;
                uint8_t data1 = track.Byte();
                uint8_t data2 = DataBytesOf(status) == 2 ? track.Byte() : 0;
                // Data bytes must have their top bit clear, or the track is refused.
                if (track.Failed() || (data1 & 0x80) || (data2 & 0x80))
                    return false;
                song_->events_.push_back({time, MidiEvent::Kind::Channel, status, data1, data2, 0, 0});
            }
        }
        return true; // a track without its end marker ends with its bytes
    }

    void AddSystemExclusive(int64_t time, std::span<const uint8_t> data)
    {
        // The trailing F7 terminator is dropped, so the stored bytes run from after F0 to the last
        // data byte.
        if (!data.empty() && data.back() == SystemExclusiveContinued)
            data = data.first(data.size() - 1);
        auto offset = static_cast<uint32_t>(song_->exclusiveBytes_.size());
        song_->exclusiveBytes_.insert(song_->exclusiveBytes_.end(), data.begin(), data.end());
        song_->events_.push_back({time, MidiEvent::Kind::SystemExclusive, SystemExclusive, 0, 0, offset,
                                  static_cast<uint32_t>(data.size())});
    }

    ByteReader reader_;
    uint32_t division_ = 0;
    std::shared_ptr<MidiSong> song_ = std::make_shared<MidiSong>();
};

std::shared_ptr<const MidiSong> MidiSong::Parse(std::span<const uint8_t> bytes)
{
    return MidiSongParser(bytes).Parse();
}

std::shared_ptr<const MidiSong> MidiSong::Load(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    // A file that cannot be read gives null, like one that does not parse.
    if (FAILED(ReadRegularFile(path, bytes)))
        return nullptr;
    return Parse(bytes);
}

std::span<const uint8_t> MidiSong::SystemExclusiveBytes(const MidiEvent& event) const
{
    // size_t arithmetic keeps offset plus length from wrapping; other kinds or a range outside the
    // buffer give an empty span.
    if (event.kind != MidiEvent::Kind::SystemExclusive || size_t{event.value} + event.length > exclusiveBytes_.size())
        return {};
    return std::span(exclusiveBytes_).subspan(event.value, event.length);
}

} // namespace vorn2::music
