/*
 * Answers the "data" and "param" slash groups from the game data. RunDataCommand chooses a verb by
 * token 1, with token 2 usually a member name or number and token 3 a second argument, and returns
 * the matching game call's answer; unknown verbs answer false. The "param" group builds a
 * SlashParam for the variable named by token 2 and gives it the whole command.
 */
#include "events/SlashGroupsOfState.h"

#include "data/ItemTable.h"
#include "events/EventHost.h"
#include "events/SlashCommand.h"
#include "events/SlashParam.h"
#include "roster/MemberEdit.h"
#include "state/GameData.h"

#include <vector>

namespace vorn2 {

namespace {

// Takes the entry out of the inventory whatever its count.
constexpr int RemoveAll = -100;

// Every held item of the category ("All": every item); false when nothing
// was held of it or the type names no category.
bool DeleteItemType(GameData& game, const std::string& type)
{
    const int16_t category = CategoryIndex(type);
    // A negative index means the text names no category.
    if (category < 0)
        return false;
    const ItemTable& items = game.Services().Items();
    // Ids are collected before any removal so the inventory walk never meets entries taken out
    // beneath it.
    std::vector<int> doomed;
    for (const auto& [id, entry] : game.Inventory())
        if (category == All || items.Get(id).ref.kind == category)
            doomed.push_back(id);
    for (int id : doomed)
        game.AddItem(id, RemoveAll);
    return !doomed.empty();
}

bool RunDataCommand(const SlashCommand& command, EventHost& host)
{
    GameData& game = host.Game();
    const std::string& verb = command.At(1);
    const std::string& name = command.At(2);
    const std::string& second = command.At(3);
    if (verb == "member")
        return game.HasMember(name);
    // Example: data/have/12/3 with 5 of item 12 held is true; without token 3 the needed count
    // reads as 0.
    if (verb == "have")
        return game.GetItemCount(LeadingInteger(name)) >= LeadingInteger(second);
    if (verb == "delete")
        return game.RemoveMember(name, true);
    if (verb == "unview")
        return game.HideMember(name, false);
    if (verb == "review")
        return game.ShowMember(name);
    if (verb == "changepaty")
        return game.MoveMemberToPaty(name, PartyToken(second), 1);
    if (verb == "class") {
        // The edit is committed whether or not the change took, and the change's result is the
        // answer.
        MemberEdit edit(game, name);
        const bool changed = edit.ChangeClass(second);
        edit.Commit();
        return changed;
    }
    if (verb == "skill") {
        MemberEdit edit(game, name);
        const bool learned = edit.LearnSkill(second.c_str(), LeadingInteger(command.At(4)));
        edit.Commit();
        return learned;
    }
    if (verb == "maxmember")
        return game.SetMaxMember(LeadingInteger(name));
    if (verb == "maxpaty")
        return game.SetMaxPaty(LeadingInteger(name));
    if (verb == "alldelete") {
        game.Reset();
        return true;
    }
    if (verb == "cleardata")
        return game.ClearData();
    if (verb == "deleteitem") {
        if (command.Count() < 3)
            return false;
        // Each token from 2 on is an item id removed whatever its count; the answer is true even
        // when none was held.
        for (size_t i = 2; i < command.Count(); ++i)
            game.AddItem(LeadingInteger(command.At(i)), RemoveAll);
        return true;
    }
    if (verb == "deleteitemtype")
        return DeleteItemType(game, name);
    return false;
}

bool RunParamCommand(const SlashCommand& command, EventHost& host)
{
    return SlashParam(command.At(2), host).Run(command);
}

} // namespace

void RegisterStateSlashGroups(SlashGroups& groups)
{
    groups.Register("data", RunDataCommand);
    groups.Register("param", RunParamCommand);
}

} // namespace vorn2
