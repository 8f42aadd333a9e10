#pragma once

#include "base/StringHelpers.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vorn2 {

class EventHost;
class SlashCommand;

// One group of the slash-command language ("window", "data", ...): answers
// the command whose token 0 named it.
using SlashGroup = std::function<bool(const SlashCommand& command, EventHost& host)>;

// The groups by name. The event layer registers the groups it can answer
// itself; the layers above register theirs (windows, world map, battle,
// land editor) when the application binds them.
class SlashGroups {
public:
    // Replaces an earlier group of that name; false for an empty handler.
    bool Register(std::string name, SlashGroup group);
    // False for a group nobody registered.
    bool Run(const SlashCommand& command, EventHost& host) const;
    bool Has(std::string_view name) const { return groups.find(name) != groups.end(); }

private:
    std::map<std::string, SlashGroup, std::less<>> groups;
};

// The slash-command language: one "/"-separated text such as
// "world/move/<house>" or "data/have/12/3". Token 0 names the group, token 1
// the sub-command, the rest are arguments; a missing token reads as the
// empty text, a missing number as 0. Every command answers true or false.
class SlashCommand : public StringList {
public:
    // Splits the text, replaces every token "=name" by the text of that game
    // variable, then dispatches. A variable may hold one whole argument, never
    // several tokens, because the split comes first.
    bool Execute(std::string_view text, EventHost& host);
    bool Dispatch(EventHost& host) const;
};

// "0x"/"0X" then hexadecimal digits up to the first other character;
// otherwise the leading decimal integer.
int ParseIntHex(std::string_view text);

// A party argument: "ex" the current party (index -5), else the integer.
int PartyToken(std::string_view token);

// The leading decimal number of a token; 0 when there is none.
float LeadingFloat(std::string_view text);

} // namespace vorn2
