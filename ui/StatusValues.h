#pragma once

// What a status page shows of one unit, taken from the unit's computed stats.

#include "state/MemberRecord.h"

#include <utility>
#include <vector>

namespace vorn2 {

class UnitStats;

// The member record, the current and maximum stats, the bonus the leader
// gives and the skills (id, level) in the order of the unit's skill set.
struct StatusValues {
    MemberRecord member;
    float now[MemberStatCount] = {};
    float max[MemberStatCount] = {};
    float leader[MemberStatCount] = {};
    std::vector<std::pair<int, int>> skills;
};

StatusValues ReadStatusValues(const UnitStats& unit);

} // namespace vorn2
