// The party tactics of a leader: attack, join a fight, help, wander.

#include "battle/UnitAI.h"

#include "battle/Battle.h"
#include "battle/BattleUnit.h"
#include "platform/Random.h"

#include <cmath>

namespace vorn2 {

namespace {

// The first decision's delay in ms beyond one interval, drawn from 0 to 500.
constexpr int FirstDecisionSpread = 501;
constexpr float FollowSlack = 1.1f;
// Taken off the squared tactics distance: with tactics 10, a helper leader's circle covers squared
// distances up to 90.
constexpr float HelperSpreadMargin = 10.0f;
constexpr float FlankReachFactor = 3.0f;
// The follow circle's candidates after the first, in half-turns from it.
constexpr float FollowTurns[] = {1.0f / 3.0f, -1.0f / 3.0f, 2.0f / 3.0f, -2.0f / 3.0f};

Vec3 Midpoint(const Vec3& a, const Vec3& b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

} // namespace

UnitAI::UnitAI(BattleUnit& unit, Battle& battle)
    : unit(unit), battle(battle), lastDecision(battle.Time() + Random() % FirstDecisionSpread)
{
}

bool UnitAI::Decide()
{
    // A call before DecisionInterval has passed answers false and leaves the time as it was.
    if (battle.Time() - lastDecision < DecisionInterval)
        return false;
    lastDecision = battle.Time();
    switch (kind) {
    case TacticsAttack:
        if (BattleUnit* enemy = battle.NearestVisibleEnemy(unit))
            return ApproachEnemy(enemy);
        return JoinFight();
    case TacticsFlying:
        return JoinFight();
    case TacticsHelp:
        return Follow(battle.NearestLeaderToHelp(unit));
    case TacticsWalking:
        return Wander();
    default:
        return false;
    }
}

bool UnitAI::Wander()
{
    const Vec3 point = battle.RandomLandPoint(2.0f * unit.Size());
    if (unit.Position().DistanceSqXY(point) <= unit.Size())
        return false;
    unit.Move().MoveTo(point.x, point.y, false);
    return true;
}

bool UnitAI::JoinFight()
{
    // Only a leader whose party is in mode 3 is joined: the unit goes for that leader's nearest
    // enemy when it is within batkeep of the leader, and follows the leader only when it has no
    // nearest enemy.
    BattleUnit* leader = battle.NearestLeaderInMode(unit, 3);
    if (!leader)
        return false;
    if (BattleUnit* enemy = leader->Targets().NearestEnemy())
        return ApproachIfNear(leader, enemy);
    return Follow(leader);
}

bool UnitAI::ApproachIfNear(BattleUnit* leader, BattleUnit* enemy)
{
    if (!leader || !enemy || enemy->Hp() <= 0.0f)
        return false;
    if (enemy->Position().Distance(leader->Position()) >= BattleSettings().batkeep)
        return false;
    return ApproachEnemy(enemy);
}

bool UnitAI::Follow(BattleUnit* leader)
{
    if (!leader)
        return false;
    const float tactics = BattleSettings().tactics;
    // Beyond 1.1 times the tactics distance the unit heads to a spot on the circle around the
    // leader, trying its own side first; nearer, it goes for the leader's nearest enemy only when
    // the leader's party is in mode 3.
    if (unit.Position().DistanceXY(leader->Position()) >= tactics * FollowSlack) {
        const Vec3 point = FollowPoint(leader->Position(), leader->Position().AngleTo(unit.Position()));
        unit.Move().MoveTo(point.x, point.y, false);
    } else if (leader->Paty() && leader->Paty()->Mode() == 3) {
        ApproachIfNear(leader, leader->Targets().NearestEnemy());
    }
    return true;
}

Vec3 UnitAI::FollowPoint(const Vec3& centre, float angle) const
{
    const float tactics = BattleSettings().tactics;
    // The first candidate is (0, -tactics) turned by angle; FollowTurns turns the same offset by
    // plus and minus 60 and 120 degrees in order until SpotFree accepts one, and with none free
    // the opposite spot is taken unchecked.
    Vec3 first(0.0f, -tactics, 0.0f);
    first.RotateXY(angle);
    Vec3 candidate = centre + first;
    bool found = SpotFree(candidate);
    for (float turn : FollowTurns) {
        if (found)
            break;
        Vec3 turned = first;
        turned.RotateXY(turn);
        candidate = centre + turned;
        found = SpotFree(candidate);
    }
    if (!found) {
        Vec3 opposite = first;
        opposite.RotateXY(-1.0f);
        candidate = centre + opposite;
    }
    const LandScape& land = battle.GetBattleLand();
    // The land's SweepTo runs from the midpoint out to the candidate, then from that result back
    // to the centre, each time with the unit's size.
    const Vec3 pulled = land.SweepTo(Midpoint(candidate, centre), candidate, unit.Size());
    return land.SweepTo(pulled, centre, unit.Size());
}

bool UnitAI::SpotFree(const Vec3& point) const
{
    const BattleUnit* leader = battle.NearestLeader(point, unit.SideIndexValue(), -1, nullptr, unit.Paty(), false);
    if (!leader)
        return true;
    const float tactics = BattleSettings().tactics;
    const float distance = leader->Position().DistanceSqXY(point);
    // Inside a helper leader's circle the spot counts as free only when this unit is nearer to it
    // than that leader is; anywhere else, or with no leader found, it is free.
    if (leader->AI().Kind() == TacticsHelp && distance <= tactics * tactics - HelperSpreadMargin)
        return unit.Position().DistanceSqXY(point) < distance;
    return true;
}

bool UnitAI::ApproachEnemy(BattleUnit* enemy)
{
    if (!enemy)
        return false;
    // The aim is the midpoint to the enemy swept toward the enemy, which Flank may then move
    // aside.
    const Vec3 target = battle.GetBattleLand().SweepTo(Midpoint(enemy->Position(), unit.Position()),
                                                       enemy->Position(), unit.Size());
    const Vec3 point = Flank(target);
    unit.Move().MoveTo(point.x, point.y, false);
    return true;
}

Vec3 UnitAI::Flank(const Vec3& point) const
{
    const float balance = battle.LineSideBalance(unit.Position(), point, unit.SideIndexValue());
    if (balance == 0.0f)
        return point;
    const float tactics = BattleSettings().tactics;
    const float distance = unit.Position().DistanceXY(point);
    float reach = tactics;
    // Far points shrink the side offset: tactics 10 and a point 60 away give reach 10*3*10/60 = 5
    // instead of 10.
    if (distance > FlankReachFactor * tactics)
        reach = tactics * FlankReachFactor * tactics / distance;
    Vec3 offset = point - unit.Position();
    // The length is balance times the root of its size times reach, turned a quarter turn; balance
    // 0.25 and reach 10 give 1.25. A zero balance, or land that is not passable there, keeps the
    // plain point.
    offset.SetLength(balance * std::sqrt(std::fabs(balance)) * reach);
    offset.RotateXY(0.5f);
    const Vec3 flanked = point + offset;
    if (battle.GetBattleLand().IsPassable(flanked, tactics, tactics / 2.0f))
        return flanked;
    return point;
}

} // namespace vorn2
