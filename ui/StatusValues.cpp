// What a status page shows of one unit.

#include "ui/StatusValues.h"

#include "roster/UnitStats.h"

#include <algorithm>
#include <iterator>

namespace vorn2 {

// Copies the computed current, maximum and leader-bonus stats.
StatusValues ReadStatusValues(const UnitStats& unit)
{
    StatusValues values;
    // Callers may overwrite member afterwards, as BuildMemberValues does.
    values.member = unit.info.record;
    std::copy(std::begin(unit.now), std::end(unit.now), values.now);
    std::copy(std::begin(unit.max), std::end(unit.max), values.max);
    std::copy(std::begin(unit.leaderBonus), std::end(unit.leaderBonus), values.leader);
    // Skills keep the skill set's GetNth order, as id and level pairs.
    for (int n = 0; n < unit.skills.Count(); ++n) {
        const SkillSetEntry entry = unit.skills.GetNth(n);
        values.skills.emplace_back(entry.id, entry.level);
    }
    return values;
}

} // namespace vorn2
