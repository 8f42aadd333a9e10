#pragma once

#include "base/StringHelpers.h"

#include <string_view>

namespace vorn2 {

// The slash-command language: one "/"-separated text such as
// "world/move/<house>". No group is built yet, so every text is refused.
class SlashCommand : public StringList {
public:
    bool Execute(std::string_view text);
};

} // namespace vorn2
