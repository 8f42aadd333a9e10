#pragma once

// The stats of a member as a unit fields it: passive stat factors, growth
// from kills, the bonus its leader gives and its equipment. The battle's
// units and the status windows compute them here, the same way.

#include "roster/Abilities.h"
#include "roster/MemberInfo.h"
#include "roster/SkillSet.h"

namespace vorn2 {

class SkillTable;
class StateServices;

// The exponent of growth from kills ("soul"); a value not above 0 gives 1.0.
void SetSoul(float soul);
float Soul();

// The tables stats are computed from.
struct StatTables {
    const StateServices& services;
    const SkillTable& skills;
};

// Stats in the order hp, mp, atc, def, mag, spd, mov.
class UnitStats {
public:
    // Resolves the record, rebuilds the skill set and passive abilities and
    // computes the maximum stats; current stats start full.
    void SetStats(const MemberRecord& record, const StatTables& tables);
    // The leader bonus of each stat but mov is half of what factor x the
    // leader's stat exceeds the own, truncated; then SetStats.
    void SetStatsRelative(const MemberRecord& record, const MemberRecord& leaderRecord, float factor,
                          const StatTables& tables);
    // As joining a party computes it: relative to a leader other than this
    // unit with the leader's "military" factor, then the leader abilities
    // from the leader's skills (the own without a leader).
    void Join(const MemberRecord& record, const UnitStats* leaderUnit, const StatTables& tables);

    MemberInfo info;
    SkillSet skills;
    AbilityBlock abilities;
    float leaderBonus[MemberStatCount] = {};
    float max[MemberStatCount] = {};
    float now[MemberStatCount] = {};
};

} // namespace vorn2
