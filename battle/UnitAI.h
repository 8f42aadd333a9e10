#pragma once

// The party's tactics as its leader runs them: every 500 ms of battle time
// the leader of an idle party goes for enemies, joins an allied fight,
// follows an allied leader or wanders, by the party's tactics kind.

#include "base/Geometry.h"

#include <cstdint>

namespace vorn2 {

class Battle;
class BattleUnit;

enum TacticsKind : int32_t {
    TacticsWalking = -1,
    TacticsNone = 0,
    TacticsAttack = 1,
    TacticsFlying = 2,
    TacticsHelp = 3,
};

class UnitAI {
public:
    static constexpr double DecisionInterval = 500.0;

    // The first decision falls 500 to 1000 ms after the unit is made, so
    // that leaders made together do not decide in the same step.
    UnitAI(BattleUnit& unit, Battle& battle);

    bool Decide();
    bool IsActive() const { return kind >= TacticsAttack && kind <= TacticsHelp; }
    void SetKind(int32_t tactics) { kind = tactics; }
    int32_t Kind() const { return kind; }
    double NextDecisionTime() const { return lastDecision + DecisionInterval; }

    Vec3 FollowPoint(const Vec3& centre, float angle) const;
    bool SpotFree(const Vec3& point) const;
    Vec3 Flank(const Vec3& point) const;

private:
    bool JoinFight();
    bool ApproachIfNear(BattleUnit* leader, BattleUnit* enemy);
    bool Follow(BattleUnit* leader);
    bool ApproachEnemy(BattleUnit* enemy);
    bool Wander();

    BattleUnit& unit;
    Battle& battle;
    int32_t kind = TacticsNone;
    double lastDecision;
};

} // namespace vorn2
