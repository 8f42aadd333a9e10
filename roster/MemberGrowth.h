#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "state/MemberRecord.h"

namespace vorn2 {

class StateServices;
struct ItemRecord;
struct JobRecord;
struct PasonRecord;
struct SkillEntry;

// The program-wide caps: members stop earning levels by experience at the
// level cap (99 at start); skills stop at the skill cap (4 at start).
bool SetMaxLevel(int n);
int MaxLevel();
bool SetMaxSkillLevel(int n);
int MaxSkillLevel();

// A growth factor from 0.995 to 1.05, one random draw.
float GrowthRandom();

// Changes one member record by the growth rules: new members, level-ups,
// skills, POW items and class changes. Lives for one operation.
class MemberGrowth {
public:
    MemberGrowth(MemberRecord& record, StateServices& services) : record_(record), services_(services) {}

    bool Create(int pasonId, std::string_view jobName, int level);
    bool LevelUp(int n);
    bool LevelUpWith(const PasonRecord& pason, const JobRecord& job, int n);
    // Six random draws (hp, mp, atc, def, mag, spd) serve all n levels.
    void ApplyGrowth(const PasonRecord& pason, const JobRecord& job, int n);
    bool LearnSkills(const std::vector<SkillEntry>& list, int previousLevel);
    bool LearnSkill(const char* name, int levels);
    bool RemoveSkill(int slot);
    bool UsePowItem(ItemRef ref);
    bool UsePowItemRecord(const ItemRecord& item);
    bool ApplyPow(std::string_view stat, float amount);
    bool ClassChangeItem(int minimumLevel, std::string_view jobText);
    bool ChangeClass(std::string_view jobName);

private:
    MemberRecord& record_;
    StateServices& services_;
};

} // namespace vorn2
