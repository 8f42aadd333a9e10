#pragma once

// The battle's spatial questions over its units and parties: nearest
// enemies and leaders, units within reach of a point, random targets, the
// best centre of an area attack, the side of a line and the crowded facing.

#include "base/Geometry.h"
#include "base/RefCounted.h"
#include "battle/BattleSides.h"

#include <vector>

namespace vorn2 {

class BattleUnit;
class FieldUnit;

// What a unit's weapon can do against a target: hit it from where the unit
// stands, or reach it at all. The weapon control answers it.
class WeaponReach {
public:
    virtual ~WeaponReach() = default;
    virtual bool InRange(const BattleUnit& target) const = 0;
    virtual bool CanReach(const BattleUnit& target) const = 0;
};

// Queries walk the unit list in its order and the parties by ascending id;
// only living units (HP above 0) count. Distances out are the square root of
// the best squared distance, 32768 when nothing was found.
class BattleQuery : public BattleUnits {
public:
    static constexpr float NothingFound = 32768.0f;

    // Living units within reach of the point: any side with anySide, else
    // sides other than side with otherSides, else exactly side.
    int CollectUnitsInRange(std::vector<RefPtr<BattleUnit>>& list, const Vec3& point, float reach, int side,
                            bool otherSides, bool anySide) const;
    int CountUnitsInRange(const Vec3& point, float reach, int side, bool otherSides, bool anySide) const;
    // Units within reach not of side; those of side go to sameSide.
    int CountSidesInRange(const Vec3& point, float reach, int side, int* sameSide = nullptr) const;

    BattleUnit* NearestEnemyAt(const Vec3& point, int side, float* distance = nullptr) const;
    BattleUnit* NearestEnemy(const FieldUnit& unit, float* distance = nullptr) const;
    // As NearestEnemyAt, skipping units hidden by the ground they stand on.
    BattleUnit* NearestVisibleEnemyAt(const Vec3& point, int side, float* distance = nullptr) const;
    BattleUnit* NearestVisibleEnemy(const FieldUnit& unit, float* distance = nullptr) const;
    // The nearest living leader of the parties of side; mode -1 takes every
    // party mode; skipHelpers skips leaders of the "help" tactics.
    BattleUnit* NearestLeader(const Vec3& point, int side, int mode, float* distance, const BattlePaty* excluded,
                              bool skipHelpers) const;
    BattleUnit* NearestLeaderToHelp(const BattleUnit& unit) const;
    BattleUnit* NearestLeaderInMode(const BattleUnit& unit, int mode, float* distance = nullptr) const;
    // Parties of side whose leader lives.
    int CountActivePatys(int side) const;

    // A random enemy, among those the weapon hits from here when there is
    // one, else among those it can reach.
    BattleUnit* PickTarget(const BattleUnit& unit, const WeaponReach& weapon) const;
    BattleUnit* PickRandomEnemyInRange(const Vec3& point, int side, float reach) const;
    // Of eleven points on the circle of distance around the point, the one
    // whose reach holds the fewest allies, then the most targets.
    Vec3 FindBestAreaPoint(const Vec3& point, float reach, float distance, int side, float facing) const;
    // How the living leaders of side split on the two sides of the line a-b:
    // (first - second) / count with three leaders or more, else 0.
    float LineSideBalance(const Vec3& a, const Vec3& b, int side) const;
};

// The centre of the most crowded of 2 / width sectors around the point,
// starting at start (half-turns); the lower sector wins a tie.
float FindBestFacing(const std::vector<RefPtr<BattleUnit>>& units, const Vec3& point, float width, float halfWidth,
                     float start);

} // namespace vorn2
