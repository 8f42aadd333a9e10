/*
 * Carries a slash command from text to its group: Execute splits the text, expands each token that
 * names a variable, and Dispatch hands the tokens to the engine's SlashGroups, which chooses the
 * group by token 0. Small number parsers for the groups follow.
 */
#include "events/SlashCommand.h"

#include "events/EventEngine.h"
#include "events/EventHost.h"
#include "state/GameData.h"
#include "state/VariableValue.h"

#include <charconv>
#include <utility>

namespace vorn2 {

bool SlashGroups::Register(std::string name, SlashGroup group)
{
    if (!group)
        return false;
    groups[std::move(name)] = std::move(group);
    return true;
}

bool SlashGroups::Run(const SlashCommand& command, EventHost& host) const
{
    auto group = groups.find(command.At(0));
    return group != groups.end() && group->second(command, host);
}

bool SlashCommand::Execute(std::string_view text, EventHost& host)
{
    // Split takes a C string, so the view is copied into a terminated string first.
    if (Split(std::string(text).c_str()) < 1)
        return false;
    for (size_t i = 0; i < Count(); ++i) {
        std::string token = At(i);
        if (ExpandVariable(token, host.Game()))
            Set(i, std::move(token));
    }
    return Dispatch(host);
}

bool SlashCommand::Dispatch(EventHost& host) const
{
    return host.Events().Slash().Run(*this, host);
}

int ParseIntHex(std::string_view text)
{
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint32_t value = 0;
        // Example: "0x1F" gives 31 and "0xFFFFFFFF" wraps through uint32 to -1; with no hex digits
        // or too many, from_chars leaves value at 0.
        std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
        return static_cast<int>(value);
    }
    return LeadingInteger(text);
}

int PartyToken(std::string_view token)
{
    constexpr int ExPartyIndex = -5;
    return token == "ex" ? ExPartyIndex : LeadingInteger(token);
}

float LeadingFloat(std::string_view text)
{
    float value = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace vorn2
