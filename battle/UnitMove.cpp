// Moving a battle unit over the land: placing, routes and walking, following
// the formation, approaching and knock-back, and the ground under it.

#include "battle/UnitMove.h"

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/BattleUnit.h"
#include "data/JobTable.h"
#include "terrain/LandServices.h"
#include "terrain/LandTypeTable.h"
#include "terrain/PathFinder.h"

#include <algorithm>
#include <cmath>

namespace vorn2 {

namespace {

// Passed as the edge margin to IsPassable by Warp, ApproachUnit and SidestepMates; ApplyKnock
// passes the unit's size plus this value instead.
constexpr float EdgeRadius = 48.0f;
// Squared distance, so MoveTo stops for targets nearer than 3: a target 2 across and 2 up gives 8
// < 9 and stops the unit.
constexpr float StopDistanceSq = 9.0f;
// Squared distance, so ReturnToPlace treats a unit within 1 of its formation place as already
// there.
constexpr float PlaceReachedSq = 1.0f;
// Fraction of the knock length removed per step: a length of 30 loses 3, but a length of 5 still
// loses the floor of 1.
constexpr float KnockDecay = 0.1f;
// Caps PastMate's loop so it ends even when the mate reaches every point tried.
constexpr int MaxPushSteps = 64;

// Shared by every UnitMove: FindRoute increments it and PathSearches reads it.
uint64_t pathSearches = 0;

// A facing that is no number at all (an overflowing sum of turns) faces 0.
float NormalHalfTurns(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // fmod keeps the sign of the angle, so negatives are lifted by one full turn: -0.5 gives 1.5,
    // and 5.0 gives 1.0, always in [0, 2).
    float reduced = std::fmod(angle, 2.0f);
    return reduced < 0.0f ? reduced + 2.0f : reduced;
}

Vec3 Turned(Vec3 offset, float dir)
{
    // A zero facing leaves the offset untouched without calling the rotation.
    if (dir != 0.0f)
        offset.RotateXY(dir);
    return offset;
}

bool IsStationaryType(int battleType)
{
    // Units of these battle types are marked stationary, which makes FollowRoute and ApplyKnock
    // refuse to move them.
    return battleType == NoMove || battleType == NoBat || battleType == Block;
}

} // namespace

uint64_t UnitMove::PathSearches()
{
    return pathSearches;
}

bool UnitMove::PlaceInFormation(const Vec3& given, Vec2 offset, float dir)
{
    const LandScape& land = battle.GetBattleLand();
    const Vec3 centre = land.PlacementPoint(given);
    dir = NormalHalfTurns(dir);
    const StateServices& services = battle.Host().Services();
    // A unit with positive passive fly takes the "fly" move type whatever its record names; the
    // move type must be set before UpdateGround so the land entry read there belongs to it.
    SetMoveType(unit.Passive().fly > 0.0f ? std::string("fly") : unit.Record().GetMoveTypeName(services));
    stationary = IsStationaryType(unit.BattleType());
    formationOffset = offset;
    // The scaled offset feeds FormationPlace, while the unscaled formationOffset is what
    // IsMateOutside compares between mates.
    scaledOffset = offset.Scale(BattleSettings().formation);
    unit.SetFacing(dir);

    const Vec3 turned = Turned({scaledOffset.x, scaledOffset.y, 0.0f}, dir);
    const Vec3 wanted{centre.x + turned.x, centre.y + turned.y, centre.z};
    // The ground is read only after the swept position is set, so height, land speed and hiding
    // match the final spot.
    unit.SetPosition(land.SweepTo(wanted, centre, unit.Size()));
    UpdateGround();

    // The route target starts at the placed position, so no leg points elsewhere until a route is
    // given.
    target = {unit.Position().x, unit.Position().y};
    // Right of the centre column (x > 0) steps aside by +size, left by -size, and the centre
    // column gets 0, which TurnedSideStep later replaces with -size; size 10 at offset x -1 gives
    // (-10, 0).
    sideStep = {offset.x > 0.0f ? unit.Size() : offset.x < 0.0f ? -unit.Size() : 0.0f, 0.0f};
    const float placeRadius = unit.Size() * 0.25f;
    // A quarter of the size as radius, kept squared for IsAtFormationPlace: size 20 gives radius 5
    // and 25.
    placeRadiusSquared = placeRadius * placeRadius;
    return true;
}

void UnitMove::SetMoveType(const std::string& name)
{
    moveType = &battle.GetBattleLand().Services().LandTypes().FindMoveType(name);
    moveTypeSpeed = moveType->speed;
    // SetMoveType and SetSpeed both recompute speed from the two factors, so either may be called
    // first.
    speed = baseSpeed * moveTypeSpeed;
}

void UnitMove::SetSpeed(float mov)
{
    // Speed is doubled from mov: mov 3 gives base 6, and a move type speed of 0.5 then gives 3.
    baseSpeed = 2.0f * mov;
    speed = baseSpeed * moveTypeSpeed;
}

// A negative speed of the move type's entry is taken as 0: the unit would
// otherwise walk backwards away from its target for ever.
bool UnitMove::UpdateGround()
{
    const LandScape& land = battle.GetBattleLand();
    Vec3 point = unit.Position();
    // One triangle lookup serves both the height and the land type.
    const int triangle = land.TriangleAt(point.x, point.y);
    groundHeight = land.HeightOnTriangle(point.x, point.y, triangle);
    point.z = groundHeight + unit.Hover();
    unit.SetPosition(point);
    // Until a move type is set, land speed, damage and hiding keep their earlier values (1, 1 and
    // not hidden at the start).
    if (moveType) {
        const MoveEntry& entry = moveType->Entry(land.Grid().TypeOf(triangle));
        landSpeed = std::max(0.0f, entry.mov);
        landDamage = entry.dmg;
        hidden = entry.unradar != 0;
    }
    return hidden;
}

bool UnitMove::IsHiddenEnemy() const
{
    // Hiding counts as an enemy's only for units whose side index is not 0.
    return hidden && unit.SideIndexValue() != 0;
}

bool UnitMove::Warp(const Vec3& point)
{
    // An impassable point leaves the unit where it was and returns false.
    if (!battle.GetBattleLand().IsPassable(point, unit.Size(), EdgeRadius))
        return false;
    unit.SetPosition(point);
    UpdateGround();
    return true;
}

// --- knock-back --------------------------------------------------------------

bool UnitMove::AddKnock(const Vec3& v)
{
    knock = knock + v;
    // The length is cached here so ApplyKnock need not measure the vector each step.
    knockLength = knock.Length();
    return true;
}

void UnitMove::ClearKnock()
{
    knock.Zero();
    knockLength = 0.0f;
}

// The knock shrinks by max(1, a tenth of its length) each step, also while
// a wall holds the unit.
bool UnitMove::ApplyKnock()
{
    // Knocks below length 1 count as none; a stationary unit never slides but keeps its knock.
    if (knockLength < 1.0f || stationary)
        return false;
    // The step taken is the whole current knock, computed before it shrinks.
    const Vec3 next = unit.Position() + knock;
    const float shrink = std::max(1.0f, knockLength * KnockDecay);
    // The vector is scaled to the new length: length 20 loses 2, so it becomes 18/20 of itself,
    // while a length of 1.5 drops to 0.5 and the next call returns false.
    knock = knock * ((knockLength - shrink) / knockLength);
    knockLength -= shrink;
    const float size = unit.Size();
    // The position and ground change only when the larger footprint (1.2 times the size) is
    // passable.
    if (!battle.GetBattleLand().IsPassable(next, size * 1.2f, size + EdgeRadius))
        return false;
    unit.SetPosition(next);
    UpdateGround();
    return true;
}

// --- routes and walking ------------------------------------------------------

std::vector<Vec3> UnitMove::FindRoute(float x, float y) const
{
    // Every search counts, including those WalkTo makes for each leg.
    ++pathSearches;
    std::vector<Vec3> route;
    PathFinder finder(battle.GetBattleLand(), unit.Size());
    finder.FindPath(route, {x, y, 0.0f}, unit.Position());
    return route;
}

bool UnitMove::MoveTo(float x, float y, bool isOrdered)
{
    // Units with no hit points never move.
    if (unit.Hp() <= 0.0f)
        return false;
    const Vec3& at = unit.Position();
    const float dx = x - at.x;
    const float dy = y - at.y;
    // Stopping also disengages the unit, through Stop.
    if (dx * dx + dy * dy < StopDistanceSq)
        return Stop();
    return FollowRoute(FindRoute(x, y), isOrdered);
}

bool UnitMove::FollowRoute(const std::vector<Vec3>& route, bool isOrdered)
{
    if (unit.Hp() <= 0.0f || stationary)
        return false;
    // The given route replaces every waypoint held before.
    waypoints.assign(route.begin(), route.end());
    if (waypoints.empty()) {
        Stop();
        return false;
    }
    const Vec3 first = waypoints.front();
    // The first point is walked to through WalkTo, which searches its own path there; the rest
    // stay queued.
    waypoints.pop_front();
    BattlePaty* paty = unit.Paty();
    // Only a leader with a party sets its mode, and while engaged only if the battle control
    // allows party moves: ordered when engaged with an order, else moving.
    if (unit.IsLeader() && paty && (!unit.IsEngaged() || battle.Control().PatyMove()))
        unit.SetPatyMode(unit.IsEngaged() && isOrdered ? PatyOrdered : PatyMoving);
    // Read after the mode change, so a leader just set to ordered counts as engaged.
    const bool engaged = unit.IsEngaged() || unit.PatyMode() == PatyOrdered;
    WalkTo(first.x, first.y);
    // Ordered and pending are set only for an order given while engaged.
    ordered = pending = isOrdered && engaged;
    return true;
}

bool UnitMove::WalkTo(float x, float y)
{
    if (unit.Hp() <= 0.0f)
        return false;
    std::vector<Vec3> path = FindRoute(x, y);
    if (!waypoints.empty()) {
        const Vec3 following = waypoints.front();
        // The new path is cut at the first point that exactly matches the next waypoint: with
        // waypoints [B, C] and path [P1, B, P2], only P1 is kept, giving [P1, B, C]; with no match
        // the whole path is kept.
        auto end = std::find_if(path.begin(), path.end(),
                                [&](const Vec3& p) { return p.x == following.x && p.y == following.y; });
        path.erase(end, path.end());
    }
    waypoints.insert(waypoints.begin(), path.begin(), path.end());
    // With nothing to walk, the target stays as it was.
    if (waypoints.empty())
        return false;
    const Vec3 next = waypoints.front();
    waypoints.pop_front();
    target = {next.x, next.y};
    // A busy unit takes the new target but keeps its state, facing and leg start time.
    if (unit.IsBusy())
        return true;
    unit.SetState(StateWalk, false);
    FaceRouteTarget();
    // The leg start drives RouteOlderThan and the leader's wait in MembersReady.
    legStart = battle.Time();
    // A leader of a moving party holds at the start of each leg until its members are ready.
    if (unit.IsLeader() && unit.IsPatyMoving())
        waiting = !MembersReady();
    return true;
}

bool UnitMove::WalkStep()
{
    unit.AdvanceAnimation();
    if (waiting) {
        // Waiting ends once the party is no longer moving or its members are ready; the animation
        // advances meanwhile.
        if (unit.IsPatyMoving() && !MembersReady())
            return true;
        waiting = false;
    }
    // A land speed of 0.5 and a speed of 6 give a step of 3; a land speed of 0 gives no progress.
    const float step = landSpeed * speed;
    Vec3 at = unit.Position();
    const float dx = target.x - at.x;
    const float dy = target.y - at.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // A remaining distance shorter than the step snaps the unit onto the target; the distance > 0
    // test avoids dividing by zero when it already stands there.
    const bool legDone = distance < step;
    if (legDone) {
        at.x = target.x;
        at.y = target.y;
    } else if (distance > 0.0f) {
        at.x += dx / distance * step;
        at.y += dy / distance * step;
    }
    unit.SetPosition(at);
    // The whole step is counted even when the snap covered less.
    runDistance += step;
    UpdateGround();
    if (!legDone) {
        if (unit.IsLeader())
            unit.CheckEngage();
        return true;
    }
    // Returns false whenever a leg finishes, whether or not WalkTo starts another; only the last
    // leg ends in Stop.
    if (!waypoints.empty()) {
        const Vec3 next = waypoints.front();
        waypoints.pop_front();
        WalkTo(next.x, next.y);
    } else {
        Stop();
    }
    return false;
}

bool UnitMove::StopRoute()
{
    // Refuses while the party is ordered or an engaged unit has a pending order; unlike Stop it
    // does not disengage.
    if (unit.PatyMode() == PatyOrdered || (unit.IsEngaged() && pending))
        return false;
    target = {unit.Position().x, unit.Position().y};
    waypoints.clear();
    ordered = pending = false;
    return true;
}

bool UnitMove::Stop()
{
    // Stop leaves the target where it was.
    waypoints.clear();
    ordered = pending = false;
    unit.Disengage();
    return true;
}

bool UnitMove::RouteOlderThan(double ms) const
{
    return battle.Time() - legStart > ms;
}

void UnitMove::FaceToward(float x, float y)
{
    const Vec3& at = unit.Position();
    unit.SetFacing(AngleHalfTurns(x - at.x, y - at.y));
}

void UnitMove::FaceRouteTarget()
{
    FaceToward(target.x, target.y);
}

// --- the formation -----------------------------------------------------------

Vec3 UnitMove::FormationPlace() const
{
    // With no party, no leader, or this unit as leader, the unit's own position is its place.
    const BattlePaty* paty = unit.Paty();
    const BattleUnit* leader = paty ? paty->Leader() : nullptr;
    if (!leader || leader == &unit)
        return unit.Position();
    // The offset turns with the leader's facing, not this unit's.
    const Vec3 turned = Turned({scaledOffset.x, scaledOffset.y, 0.0f}, leader->Facing());
    const Vec3 wanted = leader->Position() + turned;
    return battle.GetBattleLand().SweepTo(wanted, leader->Position(), unit.Size() * 1.2f);
}

bool UnitMove::IsAtFormationPlace()
{
    // Leaders and dead units always count as placed.
    if (unit.IsLeader() || unit.Hp() <= 0.0f)
        return true;
    // Has a side effect before measuring, which is why this method is not const.
    unit.StopApproachOrRest();
    return unit.Position().DistanceSqXY(FormationPlace()) <= placeRadiusSquared;
}

bool UnitMove::MembersReady() const
{
    BattlePaty* paty = unit.Paty();
    // A leader stops waiting after MaxLeaderWait: a leg started at 1000 is ready at 6200, since
    // 5200 > 5120.
    return !paty || battle.Time() - legStart > MaxLeaderWait || paty->AllMembersPlaced();
}

bool UnitMove::ReturnToPlace()
{
    if (unit.IsLeader())
        return false;
    const Vec3 place = FormationPlace();
    if (unit.Position().DistanceSqXY(place) <= PlaceReachedSq)
        return true;
    // Clearing waypoints first means WalkTo has nothing to cut the path at, so the unit heads
    // straight for its place.
    waypoints.clear();
    return WalkTo(place.x, place.y);
}

bool UnitMove::IsLivingMember() const
{
    return !unit.IsLeader() && unit.Paty() && unit.Hp() > 0.0f;
}

bool UnitMove::RejoinLeader()
{
    if (!IsLivingMember())
        return false;
    const BattleUnit* leader = unit.Paty()->Leader();
    if (!leader || leader->Hp() <= 0.0f)
        return false;
    const Vec3& at = unit.Position();
    // No walk while the leader is within the batin distance.
    if (at.DistanceXY(leader->Position()) <= BattleSettings().batin)
        return false;
    // Two thirds of the way: at (0,0) with the leader at (30,0) this gives (20,0).
    const Vec3 toward = at + (leader->Position() - at) * (2.0f / 3.0f);
    const Vec3 point = battle.GetBattleLand().SweepTo(toward, leader->Position(), unit.Size());
    waypoints.clear();
    return WalkTo(point.x, point.y);
}

// --- approaching -------------------------------------------------------------

Vec3 UnitMove::TurnedSideStep(const BattleUnit& enemy) const
{
    // The side step is turned by the angle from this unit to the enemy.
    const Vec2 step = sideStep.x == 0.0f ? Vec2{-unit.Size(), 0.0f} : sideStep;
    return Turned({step.x, step.y, 0.0f}, unit.Position().AngleTo(enemy.Position()));
}

bool UnitMove::IsMateOutside(const BattleUnit& mate, bool anyCentreY) const
{
    const Vec2 own = formationOffset;
    const Vec2 other = mate.Move().FormationOffset();
    // In the same column, with anyCentreY set, a centre-column unit counts every centre mate;
    // otherwise mates with a smaller y count.
    if (other.x == own.x) {
        if (anyCentreY && own.x == 0.0f)
            return true;
        return other.y < own.y;
    }
    // For own x = 2, a mate at x 1 counts and one at 3 does not; for own x = -2, x -1 counts; for
    // own x = 0, x 1 counts and -1 does not.
    return own.x > 0.0f ? other.x <= own.x : other.x >= own.x;
}

Vec3 UnitMove::PastMate(const BattleUnit& mate, const Vec3& step, float reach) const
{
    Vec3 point = mate.Position() + step;
    for (int i = 0; i < MaxPushSteps && mate.InReach(point, reach); ++i)
        point = point + step;
    return point;
}

bool UnitMove::ApproachUnit(const BattleUnit& enemy, bool isOrdered)
{
    const LandScape& land = battle.GetBattleLand();
    const float size = unit.Size();
    if (unit.IsLeader()) {
        if (unit.IsPatyMoving())
            return false;
        // The offset is recomputed at most once per ApproachInterval; approachTime starts one
        // interval back so the first call recomputes.
        if (battle.Time() - approachTime >= ApproachInterval) {
            approachTime = battle.Time();
            approachOffset = {};
            float distance = 0.0f;
            const BattleUnit* ally = battle.NearestLeaderInMode(unit, PatyEngaged, &distance);
            // Only with an engaged leader within the tactics distance does the approach swing a
            // quarter turn off the line to the enemy, its side chosen by the sign of the cross
            // product with the line to the ally; otherwise the offset stays zero.
            if (ally && distance <= BattleSettings().tactics) {
                Vec3 toward = enemy.Position() - unit.Position();
                toward.z = 0.0f;
                toward.SetLength(size);
                const Vec3 fromAlly = ally->Position() - unit.Position();
                const bool allyLeft = toward.x * fromAlly.y - toward.y * fromAlly.x < 0.0f;
                toward.RotateXY(allyLeft ? 0.5f : -0.5f);
                approachOffset = {toward.x, toward.y};
            }
        }
        return MoveTo(enemy.Position().x + approachOffset.x, enemy.Position().y + approachOffset.y, isOrdered);
    }
    const Vec3 offset = TurnedSideStep(enemy);
    const BattlePaty* paty = unit.Paty();
    if (paty) {
        // Only the first living mate that counts as outside and reaches this unit within a quarter
        // of its size is tried; if the point past it is blocked, the loop breaks to the fallback.
        for (const RefPtr<BattleUnit>& mate : paty->Members()) {
            if (mate.Get() == &unit || mate->Hp() <= 0.0f || !IsMateOutside(*mate, false) ||
                !mate->InReach(unit.Position(), size / 4.0f))
                continue;
            const Vec3 point = PastMate(*mate, offset, size / 3.0f);
            if (land.IsPassable(point, size, EdgeRadius))
                return MoveTo(point.x, point.y, isOrdered);
            break;
        }
    }
    const Vec3 beside = enemy.Position() + offset;
    // Beside the enemy if passable, else the enemy's own position.
    const Vec3 point = land.IsPassable(beside, size, EdgeRadius) ? beside : enemy.Position();
    return MoveTo(point.x, point.y, isOrdered);
}

bool UnitMove::SidestepMates(const BattleUnit& enemy, bool isOrdered)
{
    if (!IsLivingMember())
        return false;
    const float size = unit.Size();
    const float reach = size / 3.0f;
    // Only the first qualifying mate is tried, counting every centre-column mate as outside.
    for (const RefPtr<BattleUnit>& mate : unit.Paty()->Members()) {
        if (mate.Get() == &unit || mate->Hp() <= 0.0f || !IsMateOutside(*mate, true) ||
            !mate->InReach(unit.Position(), reach))
            continue;
        const Vec3 point = PastMate(*mate, TurnedSideStep(enemy), reach);
        if (battle.GetBattleLand().IsPassable(point, size, EdgeRadius) && MoveTo(point.x, point.y, isOrdered)) {
            // A successful sidestep is not kept as an order.
            ordered = false;
            return true;
        }
        return false;
    }
    return false;
}

} // namespace vorn2
