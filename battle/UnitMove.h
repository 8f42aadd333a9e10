#pragma once

// Where a battle unit stands on the land: its formation place, the ground
// under it (height, speed, damage and hiding of its move type) and warps.

#include "base/Geometry.h"

#include <string>

namespace vorn2 {

class Battle;
class BattleUnit;
class MoveType;

class UnitMove {
public:
    UnitMove(BattleUnit& unit, Battle& battle) : unit(unit), battle(battle) {}

    // Puts the unit at centre + offset (in formation cells) turned by dir
    // (half-turns), brought back to passable ground from the centre.
    bool PlaceInFormation(const Vec3& centre, Vec2 offset, float dir);
    void SetMoveType(const std::string& name);
    void SetSpeed(float mov);
    // The ground under the unit: height, and its move type's entry there.
    bool UpdateGround();
    bool IsHidden() const { return hidden; }
    bool IsHiddenEnemy() const;
    bool Warp(const Vec3& point);

    float Speed() const { return speed; }
    float BaseSpeed() const { return baseSpeed; }
    float LandSpeed() const { return landSpeed; }
    float LandDamage() const { return landDamage; }
    float GroundHeight() const { return groundHeight; }
    Vec2 FormationOffset() const { return formationOffset; }
    bool IsStationary() const { return stationary; }

private:
    BattleUnit& unit;
    Battle& battle;
    const MoveType* moveType = nullptr;
    float speed = 2.0f;
    float baseSpeed = 2.0f;
    float moveTypeSpeed = 1.0f;
    bool stationary = false;
    Vec2 target;
    Vec2 formationOffset;
    Vec2 scaledOffset;
    Vec2 sideStep;
    float placeRadiusSquared = 0.0f;
    float landSpeed = 1.0f;
    float landDamage = 1.0f;
    bool hidden = false;
    float groundHeight = 0.0f;
};

} // namespace vorn2
