// The nearest enemy and the picked target of a unit, cached for 300 ms.

#include "battle/TargetCache.h"

#include "battle/Battle.h"
#include "battle/BattleUnit.h"

namespace vorn2 {

// A slot serves only while it holds a living unit younger than Lifetime: refreshed at battle time
// 1000, it serves until just before 1300.
bool TargetCache::IsValid(const Slot& slot) const
{
    return slot.unit && slot.unit->Hp() > 0.0f && slot.refreshed + Lifetime > battle.Time();
}

BattleUnit* TargetCache::NearestEnemy()
{
    if (!IsValid(nearest)) {
        nearest.refreshed = battle.Time();
        nearest.unit = battle.NearestEnemy(owner, &nearestDistance);
    }
    return nearest.unit.Get();
}

BattleUnit* TargetCache::PickedTarget()
{
    if (!IsValid(picked)) {
        picked.refreshed = battle.Time();
        picked.unit = battle.PickTarget(owner, owner.Weapons());
    }
    return picked.unit.Get();
}

// Only the units are dropped; an empty slot fails IsValid, so the next question searches the field
// again.
void TargetCache::Clear()
{
    nearest.unit.Reset();
    picked.unit.Reset();
}

} // namespace vorn2
