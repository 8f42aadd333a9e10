/*
 * Builds RIFF byte strings in memory for tests of a wave reader. Chunk appends an id, a size and
 * the data, padded to an even length, to body_. Format and Extensible build "fmt " data and pass
 * it to Chunk. Bytes then puts the RIFF id, the total size and the form type in front of the body.
 * Each builder returns *this, so calls chain, and chunks appear in the order they were added.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn2::tests {

// Builds RIFF files in memory chunk by chunk; sizes can be given wrong on purpose.
class WaveBytes {
public:
    // Both can be swapped for other ids to make a file with the wrong header.
    explicit WaveBytes(std::string formType = "WAVE", std::string riffId = "RIFF")
        : formType_(std::move(formType)), riffId_(std::move(riffId))
    {
    }

    // A negative claimedSize writes the true size. The pad byte is never counted: 3 data bytes are
    // written with size 3 and take 4 bytes of the body.
    WaveBytes& Chunk(const std::string& id, const std::vector<uint8_t>& data, int64_t claimedSize = -1)
    {
        body_.insert(body_.end(), id.begin(), id.end());
        Append32(body_, claimedSize < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(claimedSize));
        body_.insert(body_.end(), data.begin(), data.end());
        if (data.size() & 1)
            body_.push_back(0);
        return *this;
    }

    // "fmt " of the given length (16 for plain PCM) with consistent fields.
    WaveBytes& Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t length = 16)
    {
        std::vector<uint8_t> data;
        // For example, 2 channels of 16 bits give a block of 4 bytes and, at 44100, a byte rate of
        // 176400.
        uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
        Append16(data, tag);
        Append16(data, channels);
        Append32(data, rate);
        Append32(data, rate * blockAlign);
        Append16(data, blockAlign);
        Append16(data, bits);
        // A longer length pads with zeros; a shorter one cuts fields off the end, so length 14
        // drops the bits field.
        data.resize(length, 0);
        return Chunk("fmt ", data);
    }

    // An extensible "fmt " (tag 0xFFFE, 40 bytes) whose sub-format GUID starts with subFormat.
    WaveBytes& Extensible(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subFormat,
                          uint16_t validBits = 0, uint16_t extensionSize = 22)
    {
        std::vector<uint8_t> data;
        uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
        Append16(data, 0xFFFE);
        Append16(data, channels);
        Append32(data, rate);
        Append32(data, rate * blockAlign);
        Append16(data, blockAlign);
        Append16(data, bits);
        Append16(data, extensionSize);
        // Zero means the valid bits equal the container's bits.
        Append16(data, validBits ? validBits : bits);
        Append32(data, channels == 2 ? 3 : 4); // speaker positions
        Append16(data, subFormat);
        data.insert(data.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
        return Chunk("fmt ", data);
    }

    std::string Bytes(int64_t claimedRiffSize = -1) const
    {
        std::vector<uint8_t> out(riffId_.begin(), riffId_.end());
        // Counts the form type and the body but not the id or the size field itself, e.g. 4 + 24 =
        // 28 for "WAVE" and one 16-byte fmt chunk.
        Append32(out, claimedRiffSize < 0 ? static_cast<uint32_t>(body_.size() + formType_.size())
                                          : static_cast<uint32_t>(claimedRiffSize));
        out.insert(out.end(), formType_.begin(), formType_.end());
        out.insert(out.end(), body_.begin(), body_.end());
        return std::string(out.begin(), out.end());
    }

    // Little-endian, low byte first, as RIFF fields are.
    static void Append16(std::vector<uint8_t>& out, uint16_t value)
    {
        out.push_back(static_cast<uint8_t>(value));
        out.push_back(static_cast<uint8_t>(value >> 8));
    }

    static void Append32(std::vector<uint8_t>& out, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

private:
    std::string formType_;
    std::string riffId_;
    std::vector<uint8_t> body_;
};

} // namespace vorn2::tests
