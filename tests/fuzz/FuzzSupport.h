#pragma once

#include "platform/DiskFile.h"
#include "platform/DataPath.h"
#include "platform/gfx/null/NullGfx.h"

#include <sanitizer/common_interface_defs.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace vorn2::fuzz {

// An invariant the reader broke: libFuzzer keeps the input as a crash. Said
// through the sanitizers' report as well, which stays open when scripts/fuzz
// closes the targets' stderr.
[[noreturn]] inline void Fail(const char* what)
{
    const std::string message = std::string("fuzz invariant broken: ") + what;
    std::fprintf(stderr, "%s\n", message.c_str());
    __sanitizer_report_error_summary(message.c_str());
    std::abort();
}

inline void Check(bool holds, const char* what)
{
    if (!holds)
        Fail(what);
}

// The set-up a target shares between its inputs, made once per process.
template <class World>
World& SharedWorld()
{
    static World world;
    return world;
}

// Makes a target's shared set-up before the first input, so that the time
// limit measures the reader alone.
#define VORN2_FUZZ_SET_UP_BEFORE_INPUTS(World)           \
    extern "C" int LLVMFuzzerInitialize(int*, char***)    \
    {                                                    \
        vorn2::fuzz::SharedWorld<World>();               \
        return 0;                                        \
    }

// A null device that makes textures up to the common 4096 pixels a side.
inline std::unique_ptr<NullGfxDevice> MakeNullDevice()
{
    GfxCaps caps;
    caps.maxTextureWidth = 4096;
    caps.maxTextureHeight = 4096;
    return std::make_unique<NullGfxDevice>(GfxPresentParams{}, GfxDisplayMode{640, 480, 60, GfxFormat::Xrgb8888}, caps);
}

// A compiled file held in memory: reads come from the input, writes gather in
// a buffer, so round trips need no disk.
class MemoryFile : public DiskFile {
public:
    MemoryFile() = default;
    MemoryFile(const uint8_t* data, size_t size) : bytes(reinterpret_cast<const char*>(data), size) {}

    HRESULT Open(std::string_view, bool) override { return E_FAIL; }
    HRESULT Read(void* buffer, size_t count) override
    {
        if (count > BytesLeft())
            return E_FAIL;
        if (count > 0)
            std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        return S_OK;
    }
    HRESULT Write(const void* buffer, size_t count) override
    {
        bytes.append(static_cast<const char*>(buffer), count);
        return S_OK;
    }
    uint64_t BytesLeft() const override { return bytes.size() - position; }

    const std::string& Bytes() const { return bytes; }

private:
    std::string bytes;
    size_t position = 0;
};

// The game folder of the fuzzing process: a fresh temporary folder, optionally
// holding a copy of the sample game, so that nothing a reader writes (compiled
// models, saves) lands in the source tree. Removed when the process ends.
class ScratchGame {
public:
    explicit ScratchGame(bool copySampleGame)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn2-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            Fail("no temporary folder");
        path = pattern;
        if (copySampleGame) {
            std::error_code error;
            std::filesystem::copy(std::filesystem::path(VORN2_SOURCE_DIR) / "game", path,
                                  std::filesystem::copy_options::recursive, error);
            if (error)
                Fail("the sample game could not be copied");
        }
        SetGameFolder(path);
    }
    ~ScratchGame()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    ScratchGame(const ScratchGame&) = delete;
    ScratchGame& operator=(const ScratchGame&) = delete;

    // Writes bytes to a data path below the folder, creating its folders.
    void Write(const std::string& relative, const uint8_t* data, size_t size) const
    {
        const std::filesystem::path file = path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    void Write(const std::string& relative, std::string_view text) const
    {
        Write(relative, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

} // namespace vorn2::fuzz
