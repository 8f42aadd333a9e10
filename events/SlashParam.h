#pragma once

#include "base/Value.h"

#include <string>
#include <string_view>

namespace vorn2 {

class EventHost;
class GameData;
class SlashBattle;
class StringList;
struct MemberRecord;

// param/<query>/<variable>/<arguments>: stores a fact about the game into a
// game variable as text. Made for one command.
class SlashParam {
public:
    SlashParam(std::string variable, EventHost& host);
    virtual ~SlashParam() = default;

    // False without a variable name, for an unlisted query and when the query
    // found nothing to store; the variable then keeps its value.
    bool Run(const StringList& tokens);
    // A text "=name" is expanded once more before it is assigned.
    bool Store(std::string text);
    bool StoreValue(const Value& value);
    // The battle's unit of that member name while the player commands a
    // battle, else the roster's member.
    bool FindMember(std::string_view name, MemberRecord& record);

private:
    bool StoreChoice(const StringList& tokens);
    bool StoreLeader(std::string_view party);
    bool StoreSkillLevel(std::string_view name, std::string_view skill);

    std::string variable;
    GameData& game;
    SlashBattle& battle;
    EventHost& host;
};

} // namespace vorn2
