/*
 * Reads a PCM WAVE file fully into memory. Open resets the state and calls Read, which measures
 * the file and enters the first chunk. Read then finds the format chunk and the data chunk among
 * that chunk's children and reads the samples. Every read goes through ReadAt, which keeps offsets
 * inside the measured size, and any failure leaves format and samples empty.
 */
#include "sound/WaveFile.h"

#include "platform/DataPath.h"

#include <algorithm>

namespace vorn2 {

namespace {

// Packs four characters least significant first, so the value equals Little32 of the same bytes in
// a chunk header.
constexpr uint32_t FourCc(const char (&text)[5])
{
    return uint32_t{uint8_t(text[0])} | uint32_t{uint8_t(text[1])} << 8 | uint32_t{uint8_t(text[2])} << 16 |
           uint32_t{uint8_t(text[3])} << 24;
}

constexpr uint32_t RiffId = FourCc("RIFF");
constexpr uint32_t ListId = FourCc("LIST");
constexpr uint32_t FormatId = FourCc("fmt ");
constexpr uint32_t DataId = FourCc("data");
constexpr size_t ChunkHeaderSize = 8;
constexpr size_t FormTypeSize = 4;
constexpr size_t PcmFormatSize = 16;
constexpr uint16_t ExtensibleFormatTag = 0xFFFE;
constexpr size_t ExtensionSize = 22; // valid bits, speaker mask, sub-format
constexpr uint8_t PcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                      0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Little16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t Little32(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

bool IsPlainPcm(const WaveFormat& format)
{
    // Example: 2 channels of 16-bit samples need a blockAlign of 4; a format of 12-bit samples or
    // of 0 channels fails.
    const bool wholeBytes = format.bitsPerSample >= 8 && format.bitsPerSample <= 32 && format.bitsPerSample % 8 == 0;
    return format.formatTag == WaveFile::PcmFormatTag && format.channels > 0 && format.samplesPerSec > 0 &&
           wholeBytes && format.blockAlign == format.channels * (format.bitsPerSample / 8);
}

} // namespace

WaveFile::~WaveFile()
{
    Close();
}

void WaveFile::Close()
{
    if (file_.is_open())
        file_.close();
}

bool WaveFile::ReadAt(uint64_t offset, void* out, size_t count)
{
    // Written as a subtraction so that offset + count cannot overflow. Example: in a 100-byte
    // file, offset 96 with count 8 fails because 8 > 4.
    if (offset > fileSize_ || count > fileSize_ - offset)
        return false;
    // A previous short read leaves the fail and end flags set, which would make the seek and read
    // do nothing.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    return file_.good();
}

bool WaveFile::ReadChunkHeader(uint64_t offset, Chunk& chunk)
{
    uint8_t header[ChunkHeaderSize];
    if (!ReadAt(offset, header, sizeof header))
        return false;
    chunk.id = Little32(header);
    chunk.size = Little32(header + 4);
    chunk.dataOffset = offset + ChunkHeaderSize;
    return true;
}

// Walks the chunks from one offset up to the end of their parent. A chunk whose
// size reaches past the end of the file ends the search.
bool WaveFile::FindChunk(uint32_t id, uint64_t from, uint64_t end, Chunk& chunk)
{
    uint64_t offset = from;
    while (offset + ChunkHeaderSize <= end) {
        // Sizes are 32-bit and are added in 64 bits, so this check cannot wrap.
        if (!ReadChunkHeader(offset, chunk) || chunk.dataOffset + chunk.size > fileSize_)
            return false;
        if (chunk.id == id)
            return true;
        offset = chunk.End();
    }
    return false;
}

bool WaveFile::ReadFormat(const Chunk& chunk)
{
    // The 16 bytes are the plain fields read below; longer chunks are allowed.
    if (chunk.size < PcmFormatSize)
        return false;
    uint8_t bytes[PcmFormatSize];
    if (!ReadAt(chunk.dataOffset, bytes, sizeof bytes))
        return false;
    format_.formatTag = Little16(bytes);
    format_.channels = Little16(bytes + 2);
    format_.samplesPerSec = Little32(bytes + 4);
    format_.avgBytesPerSec = Little32(bytes + 8);
    format_.blockAlign = Little16(bytes + 12);
    format_.bitsPerSample = Little16(bytes + 14);
    if (format_.formatTag == ExtensibleFormatTag) {
        if (!ReadPcmExtension(chunk))
            return false;
        // Samples of a PCM sub-format are laid out as plain PCM ones.
        format_.formatTag = PcmFormatTag;
    }
    return IsPlainPcm(format_);
}

bool WaveFile::ReadPcmExtension(const Chunk& chunk)
{
    uint8_t bytes[2 + ExtensionSize];
    // The extension must lie wholly inside the chunk, at least 16 + 24 bytes.
    if (chunk.size < PcmFormatSize + sizeof bytes || !ReadAt(chunk.dataOffset + PcmFormatSize, bytes, sizeof bytes))
        return false;
    const uint16_t validBits = Little16(bytes + 2);
    // The first two bytes give the extension size and bytes 2 to 3 the valid bits, which may not
    // exceed the container size. The sub-format starting at byte 8 must equal PcmSubFormat.
    return Little16(bytes) >= ExtensionSize && validBits <= format_.bitsPerSample &&
           std::equal(std::begin(PcmSubFormat), std::end(PcmSubFormat), bytes + 8);
}

bool WaveFile::Open(std::string_view path)
{
    Close();
    format_ = {};
    samples_.clear();
    if (Read(path))
        return true;
    // Cleared again so that a partly read file leaves nothing behind.
    format_ = {};
    samples_.clear();
    return false;
}

bool WaveFile::Read(std::string_view path)
{
    std::filesystem::path resolved;
    if (!ResolveDataPath(path, resolved))
        return false;
    file_.open(resolved, std::ios::binary);
    if (!file_)
        return false;
    file_.seekg(0, std::ios::end);
    auto size = file_.tellg();
    if (size < 0)
        return false;
    fileSize_ = static_cast<uint64_t>(size);

    // The first chunk is entered whatever it is; a RIFF or LIST chunk has its
    // form type before its children.
    if (!ReadChunkHeader(0, riff_))
        return false;
    uint64_t childrenStart = riff_.dataOffset;
    if (riff_.id == RiffId || riff_.id == ListId)
        childrenStart += FormTypeSize;
    // Clamped so that a RIFF size larger than the file still lets FindChunk walk up to the file's
    // end.
    const uint64_t childrenEnd = std::min<uint64_t>(riff_.dataOffset + riff_.size, fileSize_);

    Chunk format;
    if (!FindChunk(FormatId, childrenStart, childrenEnd, format) || !ReadFormat(format))
        return false;
    Chunk data;
    // Searched only after the format chunk, so a data chunk placed before it is not found.
    if (!FindChunk(DataId, format.End(), childrenEnd, data))
        return false;
    // The size is known to lie within the file by now.
    samples_.resize(data.size);
    return ReadAt(data.dataOffset, samples_.data(), samples_.size());
}

} // namespace vorn2
