/*
 * Computes a unit's maximum and current stats from its resolved record, its passive abilities and
 * its equipment, plus an optional bonus from a leader. Join chooses between the two paths.
 * SetStatsRelative fills leaderBonus and then calls SetStats. SetStats adds leaderBonus as it
 * stands, so only SetStatsRelative resets it.
 */
#include "roster/UnitStats.h"

#include <cmath>
#include <cstring>

#include "data/ItemTable.h"

namespace vorn2 {

namespace {

// hp, mp, atc, def, mag and spd follow the leader; mov does not.
constexpr int LeaderStats = 6;

// Shared by every unit; SetSoul keeps it positive.
float soulExponent = 1.0f;

const float* RecordStats(const MemberRecord& record)
{
    return &record.hp;
}

} // namespace

void SetSoul(float soul)
{
    soulExponent = soul > 0.0f ? soul : 1.0f;
}

float Soul()
{
    return soulExponent;
}

void UnitStats::SetStats(const MemberRecord& record, const StatTables& tables)
{
    info.Resolve(record, tables.services);
    skills.Build(info, tables.skills);
    abilities.passive.Load(skills, tables.skills);
    const float* own = RecordStats(info.record);
    const PassiveAbility& passive = abilities.passive;
    const bool soulGrows = passive.soulStr > 0.0f && info.record.kill > 0;
    // Example: 9 kills, an exponent of 0.5 and a soulStr of 0.1 give 3 x 0.1 = 0.3. An own hp of
    // 100 with a passive factor of 1.0 then becomes 130 before the leader bonus and equipment are
    // added.
    const float growth =
        soulGrows ? std::pow(static_cast<float>(info.record.kill), soulExponent) * passive.soulStr : 0.0f;
    for (int i = 0; i < MemberStatCount; ++i) {
        max[i] = own[i] * passive.stats[i];
        if (soulGrows)
            max[i] += own[i] * growth;
        max[i] += leaderBonus[i];
    }
    for (const ItemRecord* item : {info.wep, info.body, info.acs})
        for (int i = 0; i < MemberStatCount; ++i)
            max[i] += item->stats[i];
    std::memcpy(now, max, sizeof now);
}

void UnitStats::SetStatsRelative(const MemberRecord& record, const MemberRecord& leaderRecord, float factor,
                                 const StatTables& tables)
{
    std::memset(leaderBonus, 0, sizeof leaderBonus);
    const float* own = RecordStats(record);
    const float* lead = RecordStats(leaderRecord);
    // Stats the scaled leader does not exceed stay 0 from the memset. Example: factor 1.5, leader
    // atc 61 and own atc 70 give 91.5 - 70 = 21.5, halved to 10.75 and truncated to 10.
    for (int i = 0; i < LeaderStats; ++i)
        if (factor * lead[i] > own[i])
            leaderBonus[i] = std::trunc((factor * lead[i] - own[i]) * 0.5f);
    SetStats(record, tables);
}

void UnitStats::Join(const MemberRecord& record, const UnitStats* leaderUnit, const StatTables& tables)
{
    if (leaderUnit && leaderUnit != this)
        SetStatsRelative(record, leaderUnit->info.record, leaderUnit->abilities.leader.military, tables);
    else
        SetStats(record, tables);
    // Runs after the stats because SetStats loads only the passive abilities; a leader equal to
    // this reads the own skills anyway.
    abilities.leader.Load(leaderUnit ? leaderUnit->skills : skills, tables.skills);
}

} // namespace vorn2
