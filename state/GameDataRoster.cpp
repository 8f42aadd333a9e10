/*
 * Implements the roster and party operations of GameData. The roster maps the ids given by PasonId
 * to member records, and the numbered parties form a vector indexed by party number. The reserve
 * party sits apart under ExPatyIndex. PutMemberInPaty may append one party at the end, and a
 * numbered party that empties is erased, which shifts every later party down one index. Dismissing
 * a member and equipping an item first check that returned items fit in the stock.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "data/ItemTable.h"
#include "state/GameData.h"
#include "state/MemberRules.h"
#include "xml/XmlNode.h"

namespace vorn2 {

int GameData::FindFreePaty() const
{
    // Returns the first existing party with room. Otherwise it returns the index one past the end
    // when another party may be made; for example, 3 parties under maxpaty 8 gives 3. If neither,
    // it returns -1.
    const std::vector<PatyRecord>& parties = saved_.parties;
    for (size_t i = 0; i < parties.size(); ++i) {
        if (parties[i].HasRoom(*this))
            return static_cast<int>(i);
    }
    const int count = static_cast<int>(parties.size());
    return count < settings_.maxpaty ? count : -1;
}

bool GameData::PutMemberInPaty(const MemberRecord& record, int index, int position)
{
    // The reserve party has no lock check, and the member keeps its numbered party.
    if (index == ExPatyIndex) {
        if (saved_.exParty.IsFull(*this)) {
            Services().ShowSystemMsg("memberover");
            return false;
        }
        return saved_.exParty.AddMember(record, position, *this);
    }
    const std::string name(record.PasonName());
    // An index equal to parties.size() starts a new party, but maxpaty or above is refused.
    if (index < 0 || index >= settings_.maxpaty || name.empty())
        return false;
    const int old = FindPatyOf(name.c_str());
    // A locked member may not move between numbered parties; placing it again within its own party
    // is allowed.
    if (old != -1 && old != index && IsLocked(name)) {
        Services().ShowSystemMsg("lockmember");
        return false;
    }
    bool appended = false;
    // Any index at or past the end appends exactly one party, so index 5 with 3 parties becomes
    // party 3.
    if (static_cast<size_t>(index) >= saved_.parties.size()) {
        saved_.parties.emplace_back().Clear();
        index = static_cast<int>(saved_.parties.size()) - 1;
        appended = true;
    }
    PatyRecord& target = saved_.parties[static_cast<size_t>(index)];
    // A full party still takes a member who is already in it, which only moves them. The appended
    // empty party is popped so that a refusal leaves the vector unchanged.
    if (target.IsFull(*this) && old != index) {
        if (appended)
            saved_.parties.pop_back();
        Services().ShowSystemMsg("memberover");
        return false;
    }
    const bool result = target.AddMember(record, position, *this);
    // ResolveOverlaps runs whatever AddMember returned.
    target.ResolveOverlaps(*this);
    // The member leaves the old party only after the new one holds them, and without force; if the
    // old party then empties, it is erased and later parties renumber.
    if (old == -1 || old == index || RemoveFromPaty(name, old, false)) {
        MarkChanged();
        return result;
    }
    return false;
}

bool GameData::MoveMemberToPaty(std::string_view pason, int index, int position)
{
    MemberRecord record;
    return GetMember(pason, record) && PutMemberInPaty(record, index, position);
}

bool GameData::RemoveFromPaty(std::string_view pason, int index, bool force)
{
    const std::string name(pason);
    // The lock test comes first, so even leaving the reserve party is refused for a locked member
    // unless forced.
    if (!force && IsLocked(name)) {
        Services().ShowSystemMsg("lockmember");
        return false;
    }
    if (index == ExPatyIndex) {
        // The reserve party is never erased, and MarkChanged runs even when nothing was removed.
        const bool removed = saved_.exParty.Remove(name.c_str());
        MarkChanged();
        return removed;
    }
    // -1 means whichever numbered party holds the member.
    if (index == -1)
        index = FindPatyOf(name.c_str());
    if (index < 0 || static_cast<size_t>(index) >= saved_.parties.size())
        return false;
    PatyRecord& paty = saved_.parties[static_cast<size_t>(index)];
    if (!paty.Remove(name.c_str()))
        return false;
    // An emptied numbered party is erased, and every later party moves down one index.
    if (paty.Count() == 0)
        saved_.parties.erase(saved_.parties.begin() + index);
    MarkChanged();
    return true;
}

bool GameData::RemoveFromPaties(std::string_view pason, bool force)
{
    // Both removals always run, and the result is true if either one removed the member.
    const bool fromEx = RemoveFromPaty(pason, ExPatyIndex, force);
    const bool fromNumbered = RemoveFromPaty(pason, -1, force);
    return fromEx || fromNumbered;
}

bool GameData::AddMember(const MemberRecord& record, bool inPaty)
{
    const int id = PasonId(record.PasonName());
    // Ids below 1, including -1 for an unknown name, and ids already in the roster are refused.
    if (id < 1 || saved_.roster.count(id))
        return false;
    saved_.roster[id] = record;
    if (inPaty) {
        // Both placements are tried, and either may fail (a full party, or -1 from FindFreePaty)
        // without changing the result.
        PutMemberInPaty(record, ExPatyIndex, -1);
        PutMemberInPaty(record, FindFreePaty(), -1);
    }
    MarkChanged();
    return true;
}

bool GameData::AddMemberFromXml(const XmlNode& element)
{
    MemberRecord record;
    if (!record.LoadXml(element, *this))
        return false;
    return AddMember(record, element.GetAttrInt("inpaty") != 0);
}

bool GameData::RemoveMember(std::string_view pason, bool force)
{
    return RemoveMemberById(PasonId(pason), force);
}

namespace {

bool NamedInAnyPaty(const GameState& game, const std::string& name)
{
    return game.ExParty().Contains(name.c_str()) || game.FindPatyOf(name.c_str()) >= 0;
}

// Items going back to a stock that cannot hold them all would be lost: the
// change is refused with "stockover" instead.
bool StockTakesBack(const GameState& game, const std::map<int32_t, int32_t>& returned)
{
    for (const auto& [id, count] : returned) {
        // Id 0 is skipped. The sum is widened to 64 bits, so a count near the int32 limit cannot
        // wrap.
        if (id > 0 && int64_t{game.GetItemCount(id)} + count > MaxItemCount) {
            game.Services().ShowSystemMsg("stockover");
            return false;
        }
    }
    return true;
}

} // namespace

bool GameData::RemoveMemberById(int id, bool force)
{
    auto found = saved_.roster.find(id);
    if (found == saved_.roster.end())
        return false;
    const std::string name(found->second.PasonName());
    const bool inPaty = NamedInAnyPaty(*this, name);
    if (!force && inPaty && IsLocked(name)) {
        Services().ShowSystemMsg("lockmember");
        return false;
    }
    const MemberRecord& member = found->second;
    // The stock check uses the rules' list of returned items before any change, so a refusal
    // leaves the member equipped and in place.
    if (!StockTakesBack(*this, Services().Rules().ReturnedItems(member, Services())))
        return false;
    found->second.ReturnEquipment(*this);
    if (inPaty)
        RemoveFromPaties(name, force);
    saved_.roster.erase(id);
    MarkChanged();
    return true;
}

bool GameData::HideMember(std::string_view pason, bool force)
{
    const int id = PasonId(pason);
    auto found = saved_.roster.find(id);
    if (found == saved_.roster.end())
        return false;
    const std::string name(found->second.PasonName());
    const bool inPaty = NamedInAnyPaty(*this, name);
    if (!force && inPaty && IsLocked(name)) {
        Services().ShowSystemMsg("lockmember");
        return false;
    }
    // The record moves to hidden under the same id, with its equipment, unlike RemoveMemberById.
    saved_.hidden[id] = found->second;
    if (inPaty)
        RemoveFromPaties(name, force);
    saved_.roster.erase(id);
    MarkChanged();
    return true;
}

bool GameData::ShowMember(std::string_view pason)
{
    auto found = saved_.hidden.find(PasonId(pason));
    if (found == saved_.hidden.end())
        return false;
    // The member comes back without a party; if the id is in the roster again, the hidden copy
    // stays.
    if (!AddMember(found->second, false))
        return false;
    saved_.hidden.erase(found);
    return true;
}

bool GameData::UseItem(std::string_view pason, ItemRef ref)
{
    // For id 0, the caller's kind names the slot to empty; otherwise the item table's kind wins
    // over ref.kind.
    const int kind = ref.id == 0 ? ref.kind : Services().Items().Get(ref.id).ref.kind;
    if (kind < Wepon || kind > Pow)
        return false;
    MemberRecord record;
    if (!GetMember(pason, record))
        return false;
    if (ref.id > 0 && GetItemCount(ref.id) <= 0)
        return false;
    if (ref.id != 0 && !record.CanEquip(ref.id, Services())) {
        Services().ShowSystemMsg("dontequip");
        return false;
    }
    const ItemRef item{static_cast<int16_t>(kind), ref.id};
    // A Pow item is consumed: one leaves the stock and no slot changes.
    if (kind == Pow) {
        if (!record.UsePowItem(item, Services()))
            return false;
        AddItem(ref.id, -1);
    } else {
        const int returned = record.EquipSlot(kind).id;
        // Re-equipping the same item skips the stock check. For example, with 7 in the slot and
        // ref.id 9, stock of 9 drops by one and 7 rises by one. AddItem ignores id 0, so emptying
        // a slot only returns the old item.
        if (returned != ref.id && !StockTakesBack(*this, {{returned, 1}}))
            return false;
        AddItem(ref.id, -1);
        AddItem(returned, 1);
        record.SetEquip(item);
    }
    Services().PlaySound("useitem");
    // The sound plays before StoreMember, whose result is returned.
    return StoreMember(record);
}

std::string GameData::GetKoRank(int rank) const
{
    // rank is 1-based and may not exceed the roster size.
    if (rank <= 0 || static_cast<size_t>(rank) > saved_.roster.size())
        return {};
    std::vector<const MemberRecord*> members;
    for (const auto& [id, record] : saved_.roster)
        members.push_back(&record);
    // stable_sort keeps the map's ascending id order among equal kill counts, so ties go to the
    // lower id.
    std::stable_sort(members.begin(), members.end(),
        [](const MemberRecord* a, const MemberRecord* b) { return a->kill > b->kill; });
    return std::string(members[static_cast<size_t>(rank) - 1]->PasonName());
}

bool GameData::ClearData()
{
    for (auto& [id, record] : saved_.roster)
        Services().Rules().ReturnEquipment(record, *this);
    // Reset clears the inventory, so it is moved out and then restored; this keeps the equipment
    // returned just above.
    std::map<int, InventoryEntry> inventory = std::move(saved_.inventory);
    Reset();
    saved_.inventory = std::move(inventory);
    return true;
}

} // namespace vorn2
