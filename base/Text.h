#pragma once

#include <string>
#include <string_view>

namespace vorn2 {

// Code page 932 is the program's own text encoding; UTF-8 is met only at the
// edges (XML, fonts, file names). Unconvertible input yields what converted
// before the fault.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// The same conversions, telling whether the whole input converted (file names
// must not be cut short silently).
bool Cp932ToUtf8(std::string_view cp932, std::string& utf8);
bool Utf8ToCp932(std::string_view utf8, std::string& cp932);

} // namespace vorn2
