/*
 * Helpers for the game-state tests. FakeServices answers person and item lookups from plain maps.
 * TempGameFolder points the global game folder at a fresh temporary directory for the life of a
 * test and puts the old one back. Le assembles little-endian file bytes that tests compare with
 * what the save code writes. U32At and F32At read values back from such byte vectors at a given
 * offset.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/DataPath.h"
#include "state/StateServices.h"

namespace vorn2::test {

// Person and item tables reduced to what the game state asks of them.
class FakeServices : public StateServices {
public:
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, int, std::less<>> persons;
    std::map<int, float> itemLens;
    std::vector<std::string> messages;

    // Names missing from persons give -1.
    int PasonId(std::string_view pason) const override
    {
        auto it = persons.find(pason);
        return it == persons.end() ? -1 : it->second;
    }
    std::string PasonDisplayName(std::string_view pason) const override { return "P:" + std::string(pason); }
    std::string JobDisplayName(std::string_view job) const override { return "J:" + std::string(job); }
    // Items missing from itemLens have length 0.
    float ItemLen(int itemId) const override
    {
        auto it = itemLens.find(itemId);
        return it == itemLens.end() ? 0.0f : it->second;
    }
    // Keeps each message key in call order for tests to inspect.
    void ShowSystemMsg(std::string_view key) override { messages.emplace_back(key); }
};

// A fresh game folder per test, removed afterwards.
class TempGameFolder {
public:
    TempGameFolder()
    {
        // mkdtemp replaces the six X's in place and creates the directory, so the buffer has to be
        // writable.
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn2-state-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        // The previous folder is kept so the destructor can put it back.
        previous_ = GameFolder();
        SetGameFolder(path_);
    }
    ~TempGameFolder()
    {
        // Puts the game folder back before removing the directory; the error_code form of
        // remove_all keeps a failed removal from throwing out of the destructor.
        SetGameFolder(previous_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

    std::vector<uint8_t> Read(const std::string& relative) const
    {
        // A missing file gives an empty vector, since the failed stream yields no characters.
        std::ifstream in(path_ / relative, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const
    {
        // Creates missing parent folders and truncates any existing file.
        std::filesystem::create_directories((path_ / relative).parent_path());
        std::ofstream out(path_ / relative, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Builds expected file bytes independently of the writer under test.
class Le {
public:
    // Each method appends and returns *this, so calls chain.
    Le& U8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    // Low byte first; U32, F32 and F64 build on this, so every multi-byte value is little-endian.
    Le& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Le& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Le& F32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return U32(u);
    }
    Le& F64(double v)
    {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        // The low 32 bits of the double's bit pattern go first.
        return U32(static_cast<uint32_t>(u)).U32(static_cast<uint32_t>(u >> 32));
    }
    Le& Raw(std::string_view s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Le& Zeros(size_t n)
    {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    // Pads to 16 bytes; a name of exactly 16 bytes gets no NUL.
    Le& Name16(std::string_view s) { return Raw(s).Zeros(16 - s.size()); }
    // A 4-byte length, then the bytes with no terminator.
    Le& Counted(std::string_view s) { return U32(static_cast<uint32_t>(s.size())).Raw(s); }
    // 24 bytes: a 16-byte name, then x and y.
    Le& Slot(std::string_view name, float x, float y) { return Name16(name).F32(x).F32(y); }

    std::vector<uint8_t> bytes;
};

inline uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    // The top byte is widened to uint32_t before the shift by 24, so the result never depends on
    // int's sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

inline float F32At(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t u = U32At(b, at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

} // namespace vorn2::test
