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

// Experience a level takes ("nextexp", 50 at start): level x nextexp.
bool SetNextExp(int n);
int NextExp();

// The experience one hit brings a member, and the levels it earns.
class ExpGain {
public:
    ExpGain(MemberRecord& record, int cap) : record_(record), cap_(cap) {}

    // Adds int(BaseExp x factor), tripled for a kill, and takes off the
    // experience of each level earned; returns the levels earned.
    int Gain(const MemberRecord& target, float factor, bool killed);
    static int BaseExp(int ownLevel, int targetLevel);
    static int64_t ExpForLevel(int level);

private:
    MemberRecord& record_;
    int cap_;
};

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
    // Experience from a hit on the target; on a level-up (at most to the
    // level cap) plays "levup" and answers true.
    bool GainExp(const MemberRecord& target, float factor, bool killed);

private:
    MemberRecord& record_;
    StateServices& services_;
};

} // namespace vorn2
