/*
 * Gathers a member's skills from its own slots and from the weapon, body and accessory slots,
 * filing each one into an attack, passive or lead map by the skill's type. Each map is keyed by
 * skill id, so one skill coming from several sources adds levels up to the skill cap. GetNth
 * indexes across the maps in that order, and SumLevels combines the table levels of entries that
 * share an effect key.
 */
#include "roster/SkillSet.h"

#include <algorithm>

#include "base/FixedName.h"
#include "data/ItemTable.h"
#include "roster/MemberGrowth.h"
#include "roster/MemberInfo.h"

namespace vorn2 {

namespace {

// Slots are read up to the first empty one.
template <size_t N>
void AddSlots(SkillSet& set, const SkillSlot (&slots)[N], const SkillTable& table)
{
    for (const SkillSlot& slot : slots) {
        if (slot.IsFree())
            return;
        set.AddByName(std::string(FixedNameView(slot.name)), slot.level, table);
    }
}

} // namespace

SkillSetEntry SkillMap::Find(int32_t id) const
{
    const auto found = entries_.find(id);
    // An unknown id gives a default entry, which callers test by its level.
    return found == entries_.end() ? SkillSetEntry() : found->second;
}

SkillSetEntry SkillMap::GetNth(int n) const
{
    if (n < 0 || n >= Count())
        return {};
    return std::next(entries_.begin(), n)->second;
}

SkillLevel SkillMap::SumLevels(int32_t key, const SkillTable& table) const
{
    SkillLevel sum;
    for (const auto& [id, entry] : entries_) {
        if (entry.abilityKey != key)
            continue;
        const SkillLevel level = table.GetLevel(id, entry.level);
        sum.pow += level.pow;
        // Power and count add up over the matching skills, while range keeps the largest: ranges 2
        // and 3 give 3.
        sum.range = std::max(sum.range, level.range);
        sum.count += level.count;
    }
    return sum;
}

bool SkillSet::Build(const MemberInfo& info, const SkillTable& table)
{
    attacks_.Clear();
    passives_.Clear();
    leads_.Clear();
    AddSlots(*this, info.record.skills, table);
    for (const ItemRecord* item : {info.wep, info.body, info.acs})
        if (item)
            AddSlots(*this, item->skills, table);
    return true;
}

bool SkillSet::AddByName(const std::string& name, int32_t level, const SkillTable& table)
{
    return Add(table.Names().Find(name), level, table);
}

bool SkillSet::Add(int32_t id, int32_t level, const SkillTable& table)
{
    // An id of 0 or below, a missing record or a non-positive level is refused before any map is
    // touched.
    const SkillRecord* skill = id > 0 ? table.Get(id) : nullptr;
    if (!skill || level <= 0)
        return false;
    SkillMap* map = skill->type == "a" ? &attacks_ : skill->type == "p" ? &passives_ : skill->type == "l" ? &leads_
                                                                                                          : nullptr;
    if (!map)
        return false;
    SkillSetEntry& entry = map->FindOrInsert(id);
    entry.id = id;
    entry.abilityKey = skill->effectId;
    // An entry already at the cap stays unchanged. Otherwise the levels add and stop at the cap,
    // so 2 plus 3 under cap 4 gives 4.
    if (entry.level >= MaxSkillLevel())
        return false;
    entry.level = std::min(entry.level + level, MaxSkillLevel());
    return true;
}

int SkillSet::Count() const
{
    return attacks_.Count() + passives_.Count() + leads_.Count();
}

SkillSetEntry SkillSet::GetNth(int n) const
{
    // Counts attacks first, then passives, then leads: with 2 attacks and 3 passives, n = 3 is the
    // second passive.
    for (const SkillMap* map : {&attacks_, &passives_, &leads_}) {
        if (n >= 0 && n < map->Count())
            return map->GetNth(n);
        n -= map->Count();
    }
    return {};
}

SkillSetEntry SkillSet::FindByName(const std::string& name, const SkillTable& table) const
{
    const int32_t id = table.Names().Find(name);
    // Attacks win over passives, and passives over leads; an unknown name gives the default entry
    // from leads.
    if (const SkillSetEntry entry = attacks_.Find(id); entry.level > 0)
        return entry;
    if (const SkillSetEntry entry = passives_.Find(id); entry.level > 0)
        return entry;
    return leads_.Find(id);
}

} // namespace vorn2
