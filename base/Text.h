#pragma once

#include <string>
#include <string_view>

namespace vorn2 {

// Code page 932 is the program's own text encoding; UTF-8 is met only at the
// edges (XML, fonts, file names). A character the other side lacks becomes
// "?" and the rest still converts.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// The same conversions, telling whether every character converted (a file
// name with a "?" in it names another file).
bool Cp932ToUtf8(std::string_view cp932, std::string& utf8);
bool Utf8ToCp932(std::string_view utf8, std::string& cp932);

// Text from a script or a data file as a line of standard error quotes it:
// UTF-8 in which each control character (U+0000-U+001F, U+007F,
// U+0080-U+009F) is written as an escape such as "\x1B", so that none
// reaches the terminal as a command or ends the line early, and a malformed
// byte as "?". A text longer than a line allows keeps its start and its end,
// with "..." between.
std::string QuotedForLine(std::string_view cp932);
// The same for a text already in UTF-8 (what a library says of a file).
std::string QuotedUtf8ForLine(std::string_view utf8);

} // namespace vorn2
