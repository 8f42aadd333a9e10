/*
 * Answers one param slash command: Run chooses the query by token 1, takes arguments from tokens 3
 * and 4, reads the fact from the battle facts, the item table or the game data, and stores it into
 * the variable named at construction. Every store passes through Store, which expands the text
 * once more before ApplyOperator assigns it. Unit queries ask the battle first and fall back to
 * the roster.
 */
#include "events/SlashParam.h"

#include "base/StringHelpers.h"
#include "data/ItemTable.h"
#include "events/EventHost.h"
#include "events/SlashBattle.h"
#include "events/SlashCommand.h"
#include "platform/Random.h"
#include "state/GameData.h"
#include "state/MemberRecord.h"
#include "state/VariableValue.h"

namespace vorn2 {

SlashParam::SlashParam(std::string variable, EventHost& host)
    : variable(std::move(variable)), game(host.Game()), battle(host.BattleFacts()), host(host)
{
}

bool SlashParam::Run(const StringList& tokens)
{
    // An empty token 2 leaves no target, so nothing is queried.
    if (variable.empty())
        return false;
    const std::string& query = tokens.At(1);
    const std::string& first = tokens.At(3);
    const std::string& second = tokens.At(4);
    const ItemTable& items = game.Services().Items();
    if (query == "rnd")
        return StoreChoice(tokens);
    if (query == "selchar") {
        std::string name;
        return battle.SelectedUnitName(name) && Store(name);
    }
    if (query == "batpos") {
        float x = 0.0f;
        float y = 0.0f;
        float facing = 0.0f;
        if (!battle.UnitPlacement(first, x, y, facing))
            return false;
        std::string text;
        // Example: x 1.5, y 2, facing 0.25 store as 1.500/2.000/0.250.
        return Store(FormatString(text, "%.3f/%.3f/%.3f", x, y, facing));
    }
    if (query == "itemname")
        return Store(items.Get(LeadingInteger(first)).str);
    if (query == "itemtype")
        return Store(items.FindTypeName(items.Get(LeadingInteger(first)).type).str);
    if (query == "member") {
        MemberRecord record;
        return FindMember(first, record) && StoreValue(record.GetProperty(second, game.Services()));
    }
    if (query == "leader")
        return StoreLeader(first);
    if (query == "skilllev")
        return StoreSkillLevel(first, second);
    if (query == "patycount")
        return StoreValue(Value(static_cast<int32_t>(game.Parties().size())));
    if (query == "korank") {
        std::string name = game.GetKoRank(LeadingInteger(first));
        // An empty rank name counts as nothing found and leaves the variable unchanged.
        return !name.empty() && Store(std::move(name));
    }
    if (query == "batresult") {
        Value value;
        return battle.ResultValue(first, value) && StoreValue(value);
    }
    if (query == "batcount") {
        int count = 0;
        return battle.SideCount(first, second, count) && StoreValue(Value(static_cast<int32_t>(count)));
    }
    if (query == "nowtime")
        return StoreValue(Value(host.Now()));
    return false;
}

bool SlashParam::Store(std::string text)
{
    ExpandVariable(text, game);
    return game.ApplyOperator(variable, "", text);
}

bool SlashParam::StoreValue(const Value& value)
{
    std::string text;
    // Numbers and other values go through their text form, as every variable is set from text.
    value.ToText(text);
    return Store(std::move(text));
}

bool SlashParam::FindMember(std::string_view name, MemberRecord& record)
{
    // The roster is asked only when the battle gives no record, e.g. outside a player-commanded
    // battle.
    return battle.UnitMember(name, record) || game.GetMember(name, record);
}

bool SlashParam::StoreChoice(const StringList& tokens)
{
    constexpr size_t FirstChoice = 3;
    if (tokens.Count() <= FirstChoice)
        return false;
    // Choices are tokens 3 onward: param/rnd/v/a/b/c gives three, and a random value of 7 picks 7
    // % 3 = 1, storing b.
    const size_t choices = tokens.Count() - FirstChoice;
    // One choice draws no number, so the random stream stays where it was.
    const size_t pick = choices == 1 ? 0 : static_cast<size_t>(Random()) % choices;
    return Store(tokens.At(FirstChoice + pick));
}

bool SlashParam::StoreLeader(std::string_view party)
{
    MemberRecord leader;
    // Slot 0 of the party serves as leader; "ex" names the current party.
    return game.GetPatyMember(PartyToken(party), 0, leader) && Store(MakeString(leader.pason));
}

bool SlashParam::StoreSkillLevel(std::string_view name, std::string_view skill)
{
    int level = 0;
    // When the battle gives no level, the record FindMember finds supplies it; a missing member
    // answers false.
    if (!battle.UnitSkillLevel(name, skill, level)) {
        MemberRecord record;
        if (!FindMember(name, record))
            return false;
        level = record.GetSkillLevel(skill);
    }
    return StoreValue(Value(static_cast<int32_t>(level)));
}

} // namespace vorn2
