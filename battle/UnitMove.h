#pragma once

// How a battle unit moves over the land: its formation place, routes from
// the path finder walked leg by leg, following the leader, approaching
// enemies, stepping aside from mates, knock-back, and the ground under it
// (height, speed, damage and hiding of its move type).

#include "base/Geometry.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace vorn2 {

class Battle;
class BattleUnit;
class MoveType;

class UnitMove {
public:
    static constexpr double ApproachInterval = 1000.0;
    static constexpr double MaxLeaderWait = 5120.0;

    UnitMove(BattleUnit& unit, Battle& battle) : unit(unit), battle(battle) {}

    // Puts the unit at centre + offset (in formation cells) turned by dir
    // (half-turns), brought back to passable ground from the centre; a centre
    // far beyond the land or not finite is first brought onto it.
    bool PlaceInFormation(const Vec3& centre, Vec2 offset, float dir);
    void SetMoveType(const std::string& name);
    void SetSpeed(float mov);
    // The ground under the unit: height, and its move type's entry there.
    bool UpdateGround();
    bool IsHidden() const { return hidden; }
    bool IsHiddenEnemy() const;
    bool Warp(const Vec3& point);

    bool AddKnock(const Vec3& v);
    void ClearKnock();
    // One step of the knock-back slide; false when it was blocked or there is none.
    bool ApplyKnock();

    // Plans a route there; a point within 3 stops the unit instead.
    bool MoveTo(float x, float y, bool ordered);
    bool FollowRoute(const std::vector<Vec3>& route, bool ordered);
    // Starts a leg toward the point, merging the path in front of the waypoints.
    bool WalkTo(float x, float y);
    // One step of walking; false once the last leg is done.
    bool WalkStep();
    // False while the unit must keep walking (an order in a fight).
    bool StopRoute();
    bool Stop();
    bool RouteOlderThan(double ms) const;
    void FaceToward(float x, float y);
    void FaceRouteTarget();

    Vec3 FormationPlace() const;
    bool IsAtFormationPlace();
    bool MembersReady() const;
    bool ReturnToPlace();
    bool RejoinLeader();
    bool ApproachUnit(const BattleUnit& target, bool ordered);
    bool SidestepMates(const BattleUnit& target, bool ordered);

    float Speed() const { return speed; }
    float BaseSpeed() const { return baseSpeed; }
    float LandSpeed() const { return landSpeed; }
    float LandDamage() const { return landDamage; }
    float GroundHeight() const { return groundHeight; }
    Vec2 FormationOffset() const { return formationOffset; }
    bool IsStationary() const { return stationary; }
    bool IsOrdered() const { return ordered; }
    bool IsRoutePending() const { return pending; }
    float RunDistance() const { return runDistance; }
    void ResetRun() { runDistance = 0.0f; }
    Vec2 Target() const { return target; }
    const std::deque<Vec3>& Waypoints() const { return waypoints; }
    const Vec3& Knock() const { return knock; }
    float KnockLength() const { return knockLength; }

    // Searches of the path finder made by every unit since the start.
    static uint64_t PathSearches();

private:
    std::vector<Vec3> FindRoute(float x, float y) const;
    // Whether the mate counts before this unit among the formation's columns.
    bool IsMateOutside(const BattleUnit& mate, bool anyCentreY) const;
    // The mate's position plus step, pushed on while the mate still reaches it.
    Vec3 PastMate(const BattleUnit& mate, const Vec3& step, float reach) const;
    Vec3 TurnedSideStep(const BattleUnit& target) const;
    bool IsLivingMember() const;

    BattleUnit& unit;
    Battle& battle;
    std::deque<Vec3> waypoints;
    const MoveType* moveType = nullptr;
    Vec3 knock;
    float knockLength = 0.0f;
    double legStart = 0.0;
    bool ordered = false;
    bool pending = false;
    bool stationary = false;
    Vec2 approachOffset;
    double approachTime = -ApproachInterval;
    float speed = 2.0f;
    float baseSpeed = 2.0f;
    float moveTypeSpeed = 1.0f;
    float runDistance = 0.0f;
    Vec2 target;
    float placeRadiusSquared = 0.0f;
    Vec2 formationOffset;
    Vec2 scaledOffset;
    Vec2 sideStep;
    bool waiting = false;
    float landSpeed = 1.0f;
    float landDamage = 1.0f;
    bool hidden = false;
    float groundHeight = 0.0f;
};

} // namespace vorn2
