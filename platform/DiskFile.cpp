/*
 * Wraps a POSIX file descriptor for whole-block binary I/O. Every open goes through
 * ResolveDataPath and keeps only regular files, and reads and writes loop until every byte has
 * moved or a call fails. ReplaceDataFile combines CreateNew, Flush, Close and rename to swap a
 * file in whole, and ReadRegularFile loads a resolved file without a DiskFile. The descriptor is
 * closed by Close, by the next open and by the destructor.
 */
#include "platform/DiskFile.h"

#include "platform/DataPath.h"

#include <cerrno>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn2 {

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr uint64_t FileTimeEpochOffset = 11644473600ull;
constexpr uint64_t FileTimeStepsPerSecond = 10000000ull;

} // namespace

DiskFile::~DiskFile()
{
    Close();
}

HRESULT DiskFile::Open(std::string_view path, bool write)
{
    // Writing opens read-write, creating the file or emptying an existing one.
    return OpenWith(path, write ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDONLY);
}

HRESULT DiskFile::CreateNew(std::string_view path)
{
    return OpenWith(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
}

HRESULT DiskFile::OpenWith(std::string_view path, int flags)
{
    // Closing first means a failed open leaves nothing open.
    Close();
    std::filesystem::path resolved;
    if (!ResolveDataPath(path, resolved))
        return E_FAIL;
    // Created files get mode 0644, less the process umask.
    int fd = ::open(resolved.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        return E_FAIL;
    struct stat info;
    // Anything but a regular file is closed again and refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return E_FAIL;
    }
    fd_ = fd;
    return S_OK;
}

HRESULT DiskFile::Write(const void* buffer, size_t count)
{
    if (!IsOpen())
        return E_PENDING;
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        ssize_t written = ::write(fd_, bytes, count);
        // An interrupted call is retried; a call that writes nothing counts as failure, which
        // stops the loop from spinning.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return E_FAIL;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return S_OK;
}

HRESULT DiskFile::Read(void* buffer, size_t count)
{
    if (!IsOpen())
        return E_PENDING;
    auto* bytes = static_cast<char*>(buffer);
    while (count > 0) {
        ssize_t got = ::read(fd_, bytes, count);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file or an error before all bytes arrived.
        if (got <= 0)
            return E_FAIL;
        bytes += got;
        count -= static_cast<size_t>(got);
    }
    return S_OK;
}

HRESULT DiskFile::Flush()
{
    if (!IsOpen())
        return E_PENDING;
    return ::fsync(fd_) == 0 ? S_OK : E_FAIL;
}

void DiskFile::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// For example, a modification time at 1970-01-01 exactly gives 11644473600 × 10,000,000;
// nanoseconds add in steps of 100.
uint64_t DiskFile::GetTime() const
{
    struct stat info;
    if (!IsOpen() || ::fstat(fd_, &info) != 0)
        return 0;
    uint64_t seconds = static_cast<uint64_t>(info.st_mtim.tv_sec) + FileTimeEpochOffset;
    return seconds * FileTimeStepsPerSecond + static_cast<uint64_t>(info.st_mtim.tv_nsec) / 100;
}

HRESULT DiskFile::WriteCounted(const void* bytes, uint32_t count)
{
    // The count goes out as four bytes in memory order. A zero count writes only this prefix,
    // since Write with no bytes returns S_OK.
    HRESULT result = Write(&count, sizeof count);
    if (FAILED(result))
        return result;
    return Write(bytes, count);
}

HRESULT DiskFile::ReadBytes(void* buffer, uint32_t count)
{
    return Read(buffer, count);
}

namespace {

HRESULT ReadRecords(DiskFile& file, void* data, uint32_t count, size_t recordSize)
{
    auto* bytes = static_cast<char*>(data);
    for (uint32_t i = 0; i < count; ++i) {
        // The offset is computed in size_t, so i times recordSize does not overflow 32 bits.
        HRESULT result = file.Read(bytes + static_cast<size_t>(i) * recordSize, recordSize);
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

} // namespace

HRESULT DiskFile::ReadIndexTriples(void* data, uint32_t count)
{
    return ReadRecords(*this, data, count, 6);
}

HRESULT DiskFile::ReadVertexArray(void* data, uint32_t count)
{
    return ReadRecords(*this, data, count, 32);
}

HRESULT ReplaceDataFile(std::string_view dataPath, DiskFile& file, const std::function<HRESULT(DiskFile&)>& write)
{
    const std::string temporaryPath = std::string(dataPath) + ".tmp";
    std::filesystem::path target;
    std::filesystem::path temporary;
    // Both paths are resolved before anything on disk is touched.
    if (!ResolveDataPath(dataPath, target) || !ResolveDataPath(temporaryPath, temporary))
        return E_FAIL;
    std::error_code ec;
    // An error here is not checked; a missing folder makes CreateNew fail instead.
    std::filesystem::create_directories(target.parent_path(), ec);
    // A folder there stays and makes the creation below fail.
    ::unlink(temporary.c_str());

    HRESULT hr = file.CreateNew(temporaryPath);
    if (SUCCEEDED(hr)) {
        hr = write(file);
        // Written, flushed and closed before the rename, so the target never points at unflushed
        // data.
        if (SUCCEEDED(hr))
            hr = file.Flush();
        file.Close();
        if (SUCCEEDED(hr)) {
            std::filesystem::rename(temporary, target, ec);
            if (ec)
                hr = E_FAIL;
        }
        // Only a temporary this call created is removed.
        if (FAILED(hr))
            std::filesystem::remove(temporary, ec);
    }
    return hr;
}

HRESULT ReadRegularFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, uint64_t maxBytes)
{
    bytes.clear();
    // O_NONBLOCK keeps the open from waiting on a FIFO; the stat check then rejects it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return E_FAIL;
    HRESULT result = E_FAIL;
    struct stat info;
    // The size limit is checked before any allocation.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= maxBytes) {
        try {
            std::vector<uint8_t> contents(static_cast<size_t>(info.st_size));
            size_t done = 0;
            // Seeded with 1 so the loop starts. An interrupted read sets it to 1 again, zero ends
            // at end of file, and another negative value leaves E_FAIL.
            ssize_t got = 1;
            while (done < contents.size() && got > 0) {
                got = ::read(fd, contents.data() + done, contents.size() - done);
                if (got < 0 && errno == EINTR)
                    got = 1;
                else if (got > 0)
                    done += static_cast<size_t>(got);
            }
            // A file that shrank while it was read is taken as far as it went.
            if (got >= 0) {
                contents.resize(done);
                bytes = std::move(contents);
                result = S_OK;
            }
        } catch (const std::bad_alloc&) {
            // Only the allocation can throw, so bytes stays empty here.
            result = E_OUTOFMEMORY;
        }
    }
    ::close(fd);
    return result;
}

uint64_t DiskFile::BytesLeft() const
{
    struct stat info;
    if (!IsOpen() || ::fstat(fd_, &info) != 0)
        return 0;
    off_t position = ::lseek(fd_, 0, SEEK_CUR);
    // A position at or past the end counts as nothing left; e.g. size 100 at position 40 leaves
    // 60.
    if (position < 0 || position >= info.st_size)
        return 0;
    return static_cast<uint64_t>(info.st_size - position);
}

} // namespace vorn2
