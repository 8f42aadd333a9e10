#pragma once

#include "base/Result.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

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
    // S_OK only when all bytes were moved; E_PENDING without an open file.
    virtual HRESULT Write(const void* buffer, size_t count);
    virtual HRESULT Read(void* buffer, size_t count);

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
    int fd_ = -1;
};

} // namespace vorn2
