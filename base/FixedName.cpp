/*
 * Cuts names for the fixed 16-byte fields at code page 932 character boundaries and stores them
 * NUL-padded.
 */
#include "base/FixedName.h"

#include <algorithm>

namespace vorn2 {

namespace {

bool IsCp932LeadByte(unsigned char c)
{
    // Bytes in these two ranges start a two-byte character.
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace

std::string_view CutCp932(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = 0;
    while (end < text.size()) {
        size_t width = IsCp932LeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        // E.g. "A" then a two-byte character with maxBytes 2: "A" fits, the pair would end at 3,
        // so only "A" is kept; a lone lead byte at the end of text is dropped too.
        if (end + width > maxBytes || end + width > text.size())
            break;
        end += width;
    }
    return text.substr(0, end);
}

void SetFixedName(char (&field)[FixedNameSize], std::string_view text, size_t maxBytes)
{
    // The limit never exceeds the field, even for a larger maxBytes.
    std::string_view cut = CutCp932(text, std::min(maxBytes, FixedNameSize));
    std::memset(field, 0, FixedNameSize);
    std::memcpy(field, cut.data(), cut.size());
}

} // namespace vorn2
