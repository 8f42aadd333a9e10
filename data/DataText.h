#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

// The leading decimal integer of a text: an optional sign and the digits that
// follow, the rest ignored; no digits give 0. Saturates at the 32-bit range.
int32_t LeadingInteger(std::string_view text);

// The "/"-separated tokens of a list text, empty tokens between slashes kept
// and none after a trailing slash. An empty text has no tokens.
std::vector<std::string> SplitList(std::string_view text);

// The non-zero leading integers of the tokens of a "/" list, as item ids.
std::vector<int16_t> ReadIdTokens(std::string_view text);

} // namespace vorn2
