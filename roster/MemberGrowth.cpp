/*
 * Keeps the program-wide level, skill and experience caps and applies the growth rules to one
 * member record. Create seeds stats from the person's params, applies two levels of growth, then
 * levels up to the requested level. LevelUpWith raises level and alllevel, grows the stats and
 * teaches skills whose threshold was just crossed. ExpGain turns a hit into experience and earned
 * levels, which GainExp passes to LevelUp. POW items act according to the first token of the
 * item's ex text, giving a stat bonus, a skill change or a class change.
 */
#include "roster/MemberGrowth.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "base/StringHelpers.h"
#include "data/DataText.h"
#include "data/ItemTable.h"
#include "data/JobTable.h"
#include "data/PasonTable.h"
#include "platform/Random.h"
#include "state/StateServices.h"

namespace vorn2 {

namespace {

// The length that person, job and skill names are cut to when stored in the record's fixed fields.
constexpr size_t NameLength = 15;
constexpr int GrowingStats = 6; // mov never grows

int maxLevel = 99;
int maxSkillLevel = 4;
int nextExp = 50;

// Index order is hp, mp, atc, def, mag, spd, mov and must stay below StatCount; loops to
// GrowingStats therefore skip mov.
float* Stat(MemberRecord& record, int index)
{
    float* stats[StatCount] = {&record.hp, &record.mp, &record.atc, &record.def, &record.mag, &record.spd,
        &record.mov};
    return stats[index];
}

// Adds in 64 bits and clamps, so 2147483600 plus 100 gives INT32_MAX instead of wrapping.
int32_t SaturatingAdd(int32_t a, int64_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

} // namespace

bool SetMaxLevel(int n)
{
    if (n < 1)
        return false;
    maxLevel = n;
    return true;
}

int MaxLevel()
{
    return maxLevel;
}

bool SetNextExp(int n)
{
    if (n < 1)
        return false;
    nextExp = n;
    return true;
}

int NextExp()
{
    return nextExp;
}

int ExpGain::BaseExp(int ownLevel, int targetLevel)
{
    const int64_t own = ownLevel;
    const int64_t target = targetLevel;
    // A weaker target pays (10t+40)/(18(own-t)-3) by integer division: own 10 and target 5 give
    // 90/87 = 1, target 9 gives 130/15 = 8. The divisor is at least 15. An equal or stronger
    // target pays its level plus 4.
    if (target < own)
        return static_cast<int>((10 * target + 40) / (18 * (own - target) - 3));
    return static_cast<int>(target + 4);
}

int64_t ExpGain::ExpForLevel(int level)
{
    return int64_t{level} * nextExp;
}

int ExpGain::Gain(const MemberRecord& target, float factor, bool killed)
{
    // Levels come from save files and scripts: out of 1..cap they would
    // stall the level loop below (a level of 0 never ends it).
    const int own = std::clamp(record_.level, 1, std::max(cap_, 1));
    // A member at the cap earns nothing and its exp stays unchanged.
    if (own >= cap_)
        return 0;
    const int targetLevel = std::clamp(target.level, 1, cap_);
    const double earned = static_cast<double>(BaseExp(own, targetLevel)) * static_cast<double>(factor);
    // The product is clamped before the cast so a huge factor cannot overflow the conversion; the
    // 64-bit gain leaves room for the tripling.
    int64_t gain = static_cast<int64_t>(std::clamp(earned, double{INT32_MIN}, double{INT32_MAX}));
    if (killed)
        gain *= 3;
    int64_t exp = std::clamp<int64_t>(int64_t{record_.exp} + gain, INT32_MIN, INT32_MAX);
    const int64_t perLevel = ExpForLevel(own);
    int levels = 0;
    // Exp equal to perLevel earns no level yet, and every level costs the own-level amount. With
    // nextexp 50 at level 3, perLevel is 150, and exp 320 gives count 2, exp 20 and two levels.
    if (exp > perLevel) {
        // The count of subtractions that bring exp to perLevel or below.
        const int64_t count = (exp - 1) / perLevel;
        exp -= count * perLevel;
        levels = static_cast<int>(count);
    }
    record_.exp = static_cast<int32_t>(exp);
    return levels;
}

bool SetMaxSkillLevel(int n)
{
    if (n < 1)
        return false;
    maxSkillLevel = n;
    return true;
}

int MaxSkillLevel()
{
    return maxSkillLevel;
}

// The draw is scaled by 1/32767, so 0 gives 0.995 and 32767 gives 1.05.
float GrowthRandom()
{
    return 0.995f + static_cast<float>(Random()) * (1.05f - 0.995f) / 32767.0f;
}

bool MemberGrowth::Create(int pasonId, std::string_view jobName, int level)
{
    const PasonRecord& pason = services_.Pasons().Get(pasonId);
    const JobRecord& job = services_.Jobs().Find(jobName);
    record_ = MemberRecord();
    SetFixedName(record_.pason, pason.name, NameLength);
    SetFixedName(record_.job, job.name, NameLength);
    // Base stats are 40 times params 0 to 5, and param 6 becomes mov unscaled. Two levels of
    // growth are then added without raising the level.
    for (int i = 0; i < GrowingStats; ++i)
        *Stat(record_, i) = pason.param[i] * 40.0f;
    record_.mov = pason.param[6];
    ApplyGrowth(pason, job, 2);
    return LevelUpWith(pason, job, level);
}

bool MemberGrowth::LevelUp(int n)
{
    return LevelUpWith(services_.Pasons().Find(record_.PasonName()), services_.Jobs().Find(record_.JobName()), n);
}

bool MemberGrowth::LevelUpWith(const PasonRecord& pason, const JobRecord& job, int n)
{
    if (n <= 0)
        return true;
    // A member below the cap gets all n levels; GainExp trims n to the cap first.
    if (record_.level >= maxLevel)
        return false;
    // The old alllevel bounds the thresholds: a skill at lev 5 is taught when alllevel goes from 4
    // to 6, and not again later.
    const int previous = record_.alllevel;
    record_.level = SaturatingAdd(record_.level, n);
    record_.alllevel = SaturatingAdd(record_.alllevel, n);
    ApplyGrowth(pason, job, n);
    LearnSkills(pason.skills, previous);
    LearnSkills(job.skills, previous);
    return true;
}

void MemberGrowth::ApplyGrowth(const PasonRecord& pason, const JobRecord& job, int n)
{
    float factors[GrowingStats];
    for (float& factor : factors)
        factor = GrowthRandom();
    for (int i = 0; i < GrowingStats; ++i) {
        // Per level the gain is person grow × job grow × 3, doubled for hp and mp, times the draw,
        // plus half the stored bonus. For example, grows of 1.0 and 1.2 give 3.6 for atc.
        float g = pason.grow[i] * job.grow[i] * 3.0f;
        if (i < 2)
            g *= 2.0f;
        *Stat(record_, i) += static_cast<float>(n) * (0.5f * record_.bonus[i] + factors[i] * g);
    }
}

bool MemberGrowth::LearnSkills(const std::vector<SkillEntry>& list, int previousLevel)
{
    for (const SkillEntry& entry : list) {
        if (entry.lev > previousLevel && entry.lev <= record_.alllevel) {
            const std::string name(entry.Name());
            LearnSkill(name.c_str(), 1);
        }
    }
    return true;
}

bool MemberGrowth::LearnSkill(const char* name, int levels)
{
    if (!name)
        return false;
    // The lookup uses the name as the slot stores it, or a long name would
    // take a new slot every time.
    const std::string stored(CutCp932(name, NameLength));
    if (stored.empty())
        return false;
    const int slot = record_.FindSkill(stored.c_str());
    if (slot < 0) {
        const int free = record_.FindFreeSkillSlot();
        // A new skill needs a positive level count and a free slot, and its level is capped:
        // learning 9 under cap 4 stores 4.
        if (levels < 1 || free < 0)
            return false;
        SetFixedName(record_.skills[free].name, stored, NameLength);
        record_.skills[free].level = static_cast<uint8_t>(std::min(levels, maxSkillLevel));
        return true;
    }
    const int current = record_.skills[slot].level;
    // 64 bits keep a huge count from wrapping; a total below 1, such as level 2 with -3, removes
    // the skill.
    const int64_t wanted = static_cast<int64_t>(current) + levels;
    if (wanted < 1)
        return RemoveSkill(slot);
    if (current >= maxSkillLevel)
        return false;
    record_.skills[slot].level = static_cast<uint8_t>(std::min<int64_t>(wanted, maxSkillLevel));
    return true;
}

bool MemberGrowth::RemoveSkill(int slot)
{
    if (slot < 0 || slot >= MemberSkillSlots)
        return false;
    // Later slots shift down and the last is cleared, so no gap is left; readers such as SkillSet
    // stop at the first empty slot.
    for (int i = slot; i + 1 < MemberSkillSlots; ++i)
        record_.skills[i] = record_.skills[i + 1];
    record_.skills[MemberSkillSlots - 1] = SkillSlot();
    return true;
}

bool MemberGrowth::UsePowItem(ItemRef ref)
{
    if (ref.kind != Pow)
        return false;
    return UsePowItemRecord(services_.Items().Get(ref.id));
}

bool MemberGrowth::UsePowItemRecord(const ItemRecord& item)
{
    if (item.ref.kind != Pow)
        return false;
    StringList tokens;
    // Expected forms are "pow <stat> <n>", "skill <name> <levels>" and "class <min level> <job>";
    // any other first token is refused.
    tokens.Split(item.ex.c_str());
    const std::string& kind = tokens.At(0);
    if (kind == "pow")
        return ApplyPow(tokens.At(1), static_cast<float>(LeadingInteger(tokens.At(2))));
    if (kind == "skill")
        return LearnSkill(tokens.At(1).c_str(), LeadingInteger(tokens.At(2)));
    if (kind == "class")
        return ClassChangeItem(LeadingInteger(tokens.At(1)), tokens.At(2));
    return false;
}

bool MemberGrowth::ApplyPow(std::string_view stat, float amount)
{
    // A zero, negative or NaN amount counts as 1.
    if (!(amount > 0.0f))
        amount = 1.0f;
    // Lowers the level by the amount, not below 1, and adds the same amount to levPoints: level 5
    // with amount 2 gives level 3 and 2 more points.
    if (stat == "lev") {
        if (record_.level <= 1)
            return false;
        const double lowered = std::trunc(static_cast<double>(record_.level) - amount);
        record_.level = static_cast<int32_t>(std::max(1.0, lowered));
        const double points = std::trunc(static_cast<double>(record_.levPoints) + amount);
        record_.levPoints = static_cast<int32_t>(std::min(points, static_cast<double>(INT32_MAX)));
        return true;
    }
    for (int i = 0; i < StatCount; ++i) {
        if (stat == StatNames[i]) {
            // The bonus is added at half weight on every later level in ApplyGrowth.
            record_.bonus[i] += amount;
            return true;
        }
    }
    return true;
}

bool MemberGrowth::ClassChangeItem(int minimumLevel, std::string_view jobText)
{
    if (record_.level < minimumLevel) {
        services_.ShowSystemMsg("lowlevel");
        return false;
    }
    const std::vector<std::string> next = SplitList(services_.Jobs().Find(record_.JobName()).next);
    const int n = LeadingInteger(jobText);
    std::string target;
    // A number picks that entry of the current job's next list, counting from 1. An empty text
    // takes the first entry, and any other text is used as the job name.
    if (n > 0) {
        if (static_cast<size_t>(n) > next.size())
            return false;
        target = next[static_cast<size_t>(n) - 1];
    } else if (jobText.empty()) {
        if (next.empty())
            return false;
        target = next.front();
    } else {
        target = jobText;
    }
    return ChangeClass(target);
}

bool MemberGrowth::ChangeClass(std::string_view jobName)
{
    // Besides switching the name, this teaches the new job's skills whose lev is at most alllevel,
    // one level each.
    if (jobName.empty() || FixedNameEquals(record_.job, jobName))
        return false;
    SetFixedName(record_.job, jobName, NameLength);
    LearnSkills(services_.Jobs().Find(jobName).skills, 0);
    return true;
}

bool MemberGrowth::GainExp(const MemberRecord& target, float factor, bool killed)
{
    const int earned = ExpGain(record_, maxLevel).Gain(target, factor, killed);
    if (earned <= 0)
        return false;
    // Earned levels are trimmed to the room below the cap: level 97 earning 5 under cap 99 rises
    // by 2.
    const int levels = static_cast<int>(std::min<int64_t>(earned, int64_t{maxLevel} - record_.level));
    if (levels <= 0 || !LevelUp(levels))
        return false;
    services_.PlaySound("levup");
    return true;
}

} // namespace vorn2
