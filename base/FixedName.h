#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace vorn2 {

// Fixed 16-byte name fields of the saved records: NUL-padded, and a name of
// exactly 16 bytes carries no NUL, so they are always read bounded.
constexpr size_t FixedNameSize = 16;

inline std::string_view FixedNameView(const char (&field)[FixedNameSize])
{
    return std::string_view(field, strnlen(field, FixedNameSize));
}

// The longest prefix of at most maxBytes bytes that does not split a
// double-byte code page 932 character.
std::string_view CutCp932(std::string_view text, size_t maxBytes);

// Stores text cut to maxBytes (at most 16) on a character boundary, NUL-padded.
void SetFixedName(char (&field)[FixedNameSize], std::string_view text, size_t maxBytes = FixedNameSize);

// Names compare on their first 16 bytes, as the fixed fields hold them.
inline bool FixedNameEquals(const char (&field)[FixedNameSize], std::string_view name)
{
    if (name.size() > FixedNameSize)
        name = name.substr(0, FixedNameSize);
    return FixedNameView(field) == name;
}

} // namespace vorn2
