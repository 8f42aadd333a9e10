#pragma once

#include "core/StringHelpers.h"

#include <string_view>

namespace vorn2 {

class EventHost;

// The slash-command language: one "/"-separated text such as
// "world/move/<house>". No group is built yet, so every text is refused.
class SlashCommand : public StringList {
public:
    explicit SlashCommand(EventHost& host) : host_(host) {}

    bool Execute(std::string_view text);

private:
    EventHost& host_;
};

} // namespace vorn2
