#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

// The leading decimal integer of a text: blanks and a sign may lead, reading
// stops at the first other character, no digits give 0; saturates at the
// 32-bit range.
int32_t LeadingInteger(std::string_view text);

// printf-style formatting into out; texts of any length come back whole.
std::string& FormatString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A "/"-separated list as data files write them inside attribute values.
// Empty tokens between or before slashes count, a trailing slash adds none,
// the empty text is one empty token and a null text none. The split is
// bytewise, which is safe for CP932 since "/" never occurs inside a
// double-byte character.
class StringList {
public:
    size_t Split(const char* text);
    // The token at index, or an empty text past the end.
    const std::string& At(size_t index) const;
    // Replaces the token at index; nothing past the end.
    void Set(size_t index, std::string text);
    // The tokens from index on joined with "/", so that a last argument may
    // hold slashes; empty when index is not below Count.
    std::string JoinFrom(size_t index) const;
    size_t Count() const { return tokens.size(); }

private:
    std::vector<std::string> tokens;
    std::string empty;
};

// The text of a fixed character array of a plain record, up to its first NUL
// and never past its end (records read from files need not hold a NUL).
template <size_t Size>
std::string MakeString(const char (&array)[Size])
{
    return std::string(array, strnlen(array, Size));
}

// The text of a NUL-terminated character pointer; empty for null. A template
// only so that arrays take the bounded overload above.
template <typename Pointer>
    requires std::same_as<Pointer, const char*> || std::same_as<Pointer, char*>
std::string MakeString(Pointer text)
{
    return text ? std::string(text) : std::string();
}

// The XML edge: the program's CP932 texts and the UTF-8 texts of the XML
// library (what were wide strings on the original platform).
std::string ToXmlText(std::string_view ansi);
std::string ToAnsi(std::string_view xmlText);

} // namespace vorn2
