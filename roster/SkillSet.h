#pragma once

// The skills a unit holds: its own learned skills and those its equipment
// gives, in one ordered map per skill kind ("a", "p", "l").

#include <cstdint>
#include <map>
#include <string>

#include "data/SkillTable.h"

namespace vorn2 {

struct MemberInfo;

struct SkillSetEntry {
    int32_t id = 0;
    int32_t level = 0;
    // The key abilities are summed by: the skill's effect name, else its own.
    int32_t abilityKey = 0;
};

// The skills of one kind by ascending id.
class SkillMap {
public:
    // A zero entry for an id the map lacks.
    SkillSetEntry Find(int32_t id) const;
    // A zero entry for n out of range.
    SkillSetEntry GetNth(int n) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    // Over the entries of that ability key: pow summed, the largest range, count summed.
    SkillLevel SumLevels(int32_t key, const SkillTable& table) const;

    SkillSetEntry& FindOrInsert(int32_t id) { return entries_[id]; }
    void Clear() { entries_.clear(); }

private:
    std::map<int32_t, SkillSetEntry> entries_;
};

class SkillSet {
public:
    // Empties the maps and adds the member's skill slots, then those of its
    // weapon, body and accessory.
    bool Build(const MemberInfo& info, const SkillTable& table);
    bool AddByName(const std::string& name, int32_t level, const SkillTable& table);
    // Adds levels up to the skill level cap; false when the skill is unknown,
    // of another kind, already at the cap, or id or level is not positive.
    bool Add(int32_t id, int32_t level, const SkillTable& table);

    int Count() const;
    // Counted over "a", "p", "l" in this order; a zero entry out of range.
    SkillSetEntry GetNth(int n) const;
    // In "a" when held there, else in "p", else whatever "l" holds.
    SkillSetEntry FindByName(const std::string& name, const SkillTable& table) const;

    const SkillMap& Attacks() const { return attacks_; }
    const SkillMap& Passives() const { return passives_; }
    const SkillMap& Leads() const { return leads_; }

private:
    SkillMap attacks_;
    SkillMap passives_;
    SkillMap leads_;
};

} // namespace vorn2
