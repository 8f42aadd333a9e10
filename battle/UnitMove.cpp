// Placing a battle unit on the land and tracking the ground under it.

#include "battle/UnitMove.h"

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/BattleUnit.h"
#include "data/JobTable.h"
#include "terrain/LandServices.h"
#include "terrain/LandTypeTable.h"

#include <cmath>

namespace vorn2 {

namespace {

constexpr float EdgeRadius = 48.0f;
constexpr float Pi = 3.14159265358979f;

float NormalHalfTurns(float angle)
{
    float reduced = std::fmod(angle, 2.0f);
    return reduced < 0.0f ? reduced + 2.0f : reduced;
}

Vec2 Turned(Vec2 offset, float dir)
{
    if (dir == 0.0f)
        return offset;
    const float c = std::cos(dir * Pi);
    const float s = std::sin(dir * Pi);
    return {offset.x * c - offset.y * s, offset.x * s + offset.y * c};
}

bool IsStationaryType(int battleType)
{
    return battleType == NoMove || battleType == NoBat || battleType == Block;
}

} // namespace

bool UnitMove::PlaceInFormation(const Vec3& centre, Vec2 offset, float dir)
{
    dir = NormalHalfTurns(dir);
    const StateServices& services = battle.Host().Services();
    SetMoveType(unit.Passive().fly > 0.0f ? std::string("fly") : unit.Record().GetMoveTypeName(services));
    stationary = IsStationaryType(unit.BattleType());
    formationOffset = offset;
    scaledOffset = offset.Scale(BattleSettings().formation);
    unit.SetFacing(dir);

    const Vec2 turned = Turned(scaledOffset, dir);
    const Vec3 wanted{centre.x + turned.x, centre.y + turned.y, centre.z};
    unit.SetPosition(battle.GetBattleLand().SweepTo(wanted, centre, unit.Size()));
    UpdateGround();

    target = {unit.Position().x, unit.Position().y};
    sideStep = {offset.x > 0.0f ? unit.Size() : offset.x < 0.0f ? -unit.Size() : 0.0f, 0.0f};
    const float placeRadius = unit.Size() * 0.25f;
    placeRadiusSquared = placeRadius * placeRadius;
    return true;
}

void UnitMove::SetMoveType(const std::string& name)
{
    moveType = &battle.GetBattleLand().Services().LandTypes().FindMoveType(name);
    moveTypeSpeed = moveType->speed;
    speed = baseSpeed * moveTypeSpeed;
}

void UnitMove::SetSpeed(float mov)
{
    baseSpeed = 2.0f * mov;
    speed = baseSpeed * moveTypeSpeed;
}

bool UnitMove::UpdateGround()
{
    const LandScape& land = battle.GetBattleLand();
    Vec3 point = unit.Position();
    const int triangle = land.TriangleAt(point.x, point.y);
    groundHeight = land.HeightOnTriangle(point.x, point.y, triangle);
    point.z = groundHeight + unit.Hover();
    unit.SetPosition(point);
    if (moveType) {
        const MoveEntry& entry = moveType->Entry(land.Grid().TypeOf(triangle));
        landSpeed = entry.mov;
        landDamage = entry.dmg;
        hidden = entry.unradar != 0;
    }
    return hidden;
}

bool UnitMove::IsHiddenEnemy() const
{
    return hidden && unit.SideIndexValue() != 0;
}

bool UnitMove::Warp(const Vec3& point)
{
    if (!battle.GetBattleLand().IsPassable(point, unit.Size(), EdgeRadius))
        return false;
    unit.SetPosition(point);
    UpdateGround();
    return true;
}

} // namespace vorn2
