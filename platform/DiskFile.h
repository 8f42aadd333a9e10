#pragma once

#include "base/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace vorn2 {

// The binary file stream of save files, land files and compiled models: whole
// blocks read and written front to back, every shortfall an HRESULT. Values
// are stored as they lie in memory (little-endian).
class DiskFile {
public:
    DiskFile() = default;
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;
    virtual ~DiskFile();

    // Closes the file held so far, then opens a data path (CP932): for reading
    // an existing file, or for writing a file created or emptied.
    virtual HRESULT Open(std::string_view path, bool write);
    // Closes the file held so far, then creates a data path for writing that
    // must not exist yet; a link there is not followed but refused.
    HRESULT CreateNew(std::string_view path);
    // S_OK only when all bytes were moved; E_PENDING without an open file.
    virtual HRESULT Write(const void* buffer, size_t count);
    virtual HRESULT Read(void* buffer, size_t count);

    // Waits until the written bytes are on the disk (a rename after it cannot
    // leave an empty file behind a power loss); E_PENDING without an open file.
    virtual HRESULT Flush();

    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Last-write time in 100 ns steps since 1601 (a Windows file time); 0
    // without an open file.
    uint64_t GetTime() const;

    // A text as a 32-bit byte count followed by its bytes, no terminator.
    HRESULT WriteCounted(const void* bytes, uint32_t count);
    // The bytes of a counted text whose count the caller has read.
    HRESULT ReadBytes(void* buffer, uint32_t count);

    // Mesh records read one by one (6-byte triangles, 32-byte vertices); the
    // first failed read is returned and the records before it stay.
    HRESULT ReadIndexTriples(void* data, uint32_t count);
    HRESULT ReadVertexArray(void* data, uint32_t count);

    // Bytes between the read position and the end of the file; 0 without an
    // open file. Readers bound the counts a file gives by it.
    virtual uint64_t BytesLeft() const;

private:
    // Opens a resolved data path with open(2) flags; only a regular file is kept.
    HRESULT OpenWith(std::string_view path, int flags);

    int fd_ = -1;
};

// Replaces the file at a data path by what write puts into a new file beside
// it ("<path>.tmp"), flushed to the disk and renamed into place, so a crash
// leaves the old file or the new one. A stale temporary (a file, a link) is
// removed first and the new one created exclusively, so nothing is written
// through a link planted there. Creates a missing folder. Any failure removes
// the temporary, keeps the old file and is returned. The file object is the
// one written through.
HRESULT ReplaceDataFile(std::string_view dataPath, DiskFile& file, const std::function<HRESULT(DiskFile&)>& write);

// Files larger than this are no data file of the game.
constexpr uint64_t MaxDataFileBytes = uint64_t{256} << 20;

// The whole of a resolved file for the loaders: E_FAIL for anything but a
// regular file (a folder, a device, a pipe), for a file larger than maxBytes
// and for a read error; never throws.
HRESULT ReadRegularFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes,
                        uint64_t maxBytes = MaxDataFileBytes);

} // namespace vorn2
