// The trail-shot family.

#include "effects/TrailShots.h"

#include "battle/BattleUnit.h"

namespace vorn2 {
namespace {

constexpr float BeastSideKnock = 10.0f;
constexpr double BeastTrailInterval = 100.0;
constexpr int32_t BeastTrailLength = 5;

constexpr float SpiritSpeedFactor = 0.8f;
constexpr float SpiritShake = 1000.0f;
constexpr float SpiritRecoil = 10.0f;
// The victims fly forward twice as far as the owner recoils.
constexpr float SpiritForwardFactor = 2.0f;
constexpr double SpiritTrailInterval = 150.0;
constexpr int32_t SpiritTrailLength = 3;

// The wind blade cuts a strip half as wide as the beast's.
constexpr float WindRadiusPerReach = 1.0f / 6.0f;
constexpr float SpiritRadiusPerReach = 0.5f;

} // namespace

BeastShotEffect::BeastShotEffect(EffectManager& manager) : TrailShotEffect(manager) {}

bool BeastShotEffect::LoadResources()
{
    LoadLook("beast", "gao");
    return true;
}

bool BeastShotEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!TrailShotEffect::Launch(unit, from, to))
        return false;
    // Set only after a successful base launch: a trail of 5 images, 100 ms apart.
    trailInterval = BeastTrailInterval;
    trailLength = BeastTrailLength;
    // Read once the base launch has succeeded and then kept, so every later knock is measured from
    // the flight direction at launch.
    flightAngle = velocity.Angle();
    return true;
}

Vec3 BeastShotEffect::KnockVector(const Vec3& centre, const BattleUnit& unit) const
{
    return SideKnock(flightAngle, BeastSideKnock, centre, unit);
}

HiSpiritEffect::HiSpiritEffect(EffectManager& manager) : TrailShotEffect(manager)
{
    // Scales by 0.8 whatever speed the base constructor set.
    speed *= SpiritSpeedFactor;
    shake = SpiritShake;
}

bool HiSpiritEffect::LoadResources()
{
    LoadLook("spirit", "gao");
    return true;
}

bool HiSpiritEffect::SetParam(const SkillLevel& level)
{
    if (!TrailShotEffect::SetParam(level))
        return false;
    // The radius is half the reach: a reach of 60 gives 30, where the wind blade's sixth gives 10.
    hitRadius = reach * SpiritRadiusPerReach;
    return true;
}

bool HiSpiritEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!TrailShotEffect::Launch(unit, from, to))
        return false;
    // Straight behind the owner, which the launch has turned to its facing.
    Vec3 recoil{0.0f, SpiritRecoil, 0.0f};
    recoil.RotateXY(owner->Facing());
    owner->Move().AddKnock(recoil);
    knockVec = recoil;
    // Rotating by -1 half-turn reverses the recoil, and doubling it gives victims a knock of 20
    // along the owner's facing, against the owner's 10 backward.
    knockVec.RotateXY(-1.0f);
    knockVec = knockVec * SpiritForwardFactor;
    trailInterval = SpiritTrailInterval;
    trailLength = SpiritTrailLength;
    return true;
}

bool IwasiEffect::LoadResources()
{
    LoadLook("iwasi", "gao");
    return true;
}

// The flight is the spirit's; only the hit kind passed to HitPass changes, to magic.
void IwasiEffect::OnEnd() { HitPass(HitKind::Magic); }

WindEffect::WindEffect(EffectManager& manager) : TrailShotEffect(manager) {}

bool WindEffect::LoadResources()
{
    LoadLook("windbit", "fire");
    return true;
}

bool WindEffect::SetParam(const SkillLevel& level)
{
    if (!TrailShotEffect::SetParam(level))
        return false;
    // The radius is a sixth of the reach: a reach of 60 gives 10.
    hitRadius = reach * WindRadiusPerReach;
    return true;
}

} // namespace vorn2
