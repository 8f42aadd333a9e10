#pragma once

// A unit's memory of its nearest enemy and its picked target, each kept for
// 300 ms of battle time so that the per-step questions do not search the field.

#include "base/RefCounted.h"

namespace vorn2 {

class Battle;
class BattleUnit;

class TargetCache {
public:
    static constexpr double Lifetime = 300.0;
    static constexpr float NoEnemyDistance = 32768.0f;

    TargetCache(BattleUnit& owner, Battle& battle) : owner(owner), battle(battle) {}

    // Refreshed when the slot is stale, empty or its unit fell.
    BattleUnit* NearestEnemy();
    BattleUnit* PickedTarget();
    // As last cached, without a refresh.
    BattleUnit* CachedTarget() const { return picked.unit.Get(); }
    BattleUnit* CachedEnemy() const { return nearest.unit.Get(); }
    // Measured at the last refresh of the nearest enemy.
    float NearestDistance() const { return nearestDistance; }
    void Clear();

private:
    struct Slot {
        double refreshed = 0.0;
        RefPtr<BattleUnit> unit;
    };
    bool IsValid(const Slot& slot) const;

    float nearestDistance = NoEnemyDistance;
    Slot nearest;
    Slot picked;
    BattleUnit& owner;
    Battle& battle;
};

} // namespace vorn2
