#pragma once

#include "base/StringHelpers.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

// The "/"-separated tokens of a list text, empty tokens between slashes kept
// and none after a trailing slash. An empty text has no tokens.
std::vector<std::string> SplitList(std::string_view text);

// The non-zero leading integers of the tokens of a "/" list, as item ids.
std::vector<int16_t> ReadIdTokens(std::string_view text);

} // namespace vorn2
