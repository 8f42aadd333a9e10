#pragma once

#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

namespace vorn2 {

// The leading fields of a RIFF WAVE "fmt " chunk.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Reads the format and the sample data of a RIFF WAVE file of plain PCM, or
// of the extensible format with the PCM sub-format (reported as plain PCM).
class WaveFile {
public:
    static constexpr uint16_t PcmFormatTag = 1;

    WaveFile() = default;
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;
    virtual ~WaveFile();

    // Opens a data path and reads its "fmt " chunk, then the "data" chunk that
    // follows it. False for anything else: no file, no "fmt " of at least 16
    // bytes, a format other than plain PCM (or extensible PCM), no "data" after "fmt ", or a chunk
    // reaching past the end of the file.
    virtual bool Open(std::string_view path);
    // Closes the file; what was read stays.
    virtual void Close();

    const WaveFormat& Format() const { return format_; }
    const std::vector<uint8_t>& Samples() const { return samples_; }

private:
    struct Chunk {
        uint32_t id = 0;
        uint64_t dataOffset = 0;
        uint32_t size = 0;
        uint64_t End() const { return dataOffset + size + (size & 1); }
    };

    bool Read(std::string_view path);
    bool ReadAt(uint64_t offset, void* out, size_t count);
    bool ReadChunkHeader(uint64_t offset, Chunk& chunk);
    bool FindChunk(uint32_t id, uint64_t from, uint64_t end, Chunk& chunk);
    bool ReadFormat(const Chunk& chunk);
    bool ReadPcmExtension(const Chunk& chunk);

    std::ifstream file_;
    uint64_t fileSize_ = 0;
    Chunk riff_;
    WaveFormat format_;
    std::vector<uint8_t> samples_;
};

} // namespace vorn2
