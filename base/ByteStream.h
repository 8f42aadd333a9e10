#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vorn2 {

// Little-endian field writer for the save format; the whole file is built in
// memory so it can be written to disk in one piece.
class ByteWriter {
public:
    void PutU8(uint8_t v) { bytes_.push_back(v); }
    void PutU16(uint16_t v) { PutLittle(v, 2); }
    void PutU32(uint32_t v) { PutLittle(v, 4); }
    void PutI16(int16_t v) { PutU16(static_cast<uint16_t>(v)); }
    void PutI32(int32_t v) { PutU32(static_cast<uint32_t>(v)); }
    void PutF32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        PutU32(bits);
    }
    void PutF64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        PutLittle(bits, 8);
    }
    void PutBytes(const void* data, size_t n)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + n);
    }
    void PutCounted(std::string_view text)
    {
        PutU32(static_cast<uint32_t>(text.size()));
        PutBytes(text.data(), text.size());
    }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    void PutLittle(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }

    std::vector<uint8_t> bytes_;
};

// Bounded little-endian reader: every read either delivers all its bytes or
// fails and leaves the position where it was, so counts taken from a file can
// be checked against what is left before anything is allocated.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}

    size_t Remaining() const { return size_ - pos_; }
    size_t Position() const { return pos_; }

    bool GetU8(uint8_t& v) { return GetLittle(v); }
    bool GetU16(uint16_t& v) { return GetLittle(v); }
    bool GetU32(uint32_t& v) { return GetLittle(v); }
    bool GetI16(int16_t& v)
    {
        uint16_t u;
        if (!GetLittle(u))
            return false;
        v = static_cast<int16_t>(u);
        return true;
    }
    bool GetI32(int32_t& v)
    {
        uint32_t u;
        if (!GetLittle(u))
            return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool GetF32(float& v)
    {
        uint32_t u;
        if (!GetLittle(u))
            return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool GetF64(double& v)
    {
        uint64_t u;
        if (!GetLittle(u))
            return false;
        std::memcpy(&v, &u, 8);
        return true;
    }
    bool GetBytes(void* out, size_t n)
    {
        if (n > Remaining())
            return false;
        if (n > 0)
            std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    // n bytes as a view into the buffer; fails when fewer are left.
    bool GetView(size_t n, std::string_view& out)
    {
        if (n > Remaining())
            return false;
        out = std::string_view(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return true;
    }

private:
    template <typename T>
    bool GetLittle(T& v)
    {
        if (sizeof(T) > Remaining())
            return false;
        uint64_t acc = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            acc |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
        v = static_cast<T>(acc);
        pos_ += sizeof(T);
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace vorn2
