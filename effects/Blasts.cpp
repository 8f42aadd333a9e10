// The blast family.

#include "effects/Blasts.h"

#include "battle/BattleUnit.h"
#include "effects/EffectManager.h"

#include <algorithm>
#include <vector>

namespace vorn2 {
namespace {

// model, sound, shake, knock scale, growth, every side
constexpr BlastLook BurstBlastLook{nullptr, "fire", 800.0f, 2.0f, 6.0f, true};
// These looks carry a model; all but SelfBombLook, HeatBlastLook and WaterBlastLook spare the
// owner's side. DSlashLook grows 1.5 times as far per step and HalfMoonLook 3 times, and
// ShockWaveLook's knock scale of zero is what leaves its knock vector with no length.
constexpr BlastLook BurstLook{"shock", "fire", 800.0f, 2.0f, 6.0f, false};
constexpr BlastLook BWaveLook{"bshock", "fire", 1000.0f, 2.0f, 6.0f, false};
constexpr BlastLook BEdgeLook{"edge", "kain", 800.0f, 2.0f, 6.0f, false};
constexpr BlastLook ShockWaveLook{"shock", "fire", 3000.0f, 0.0f, 6.0f, false};
constexpr BlastLook SelfBombLook{"flare", "selfbomb", 800.0f, 2.0f, 6.0f, true};
constexpr BlastLook DSlashLook{"windbit", "kain", 800.0f, 2.0f, 6.0f * 1.5f, false};
constexpr BlastLook HalfMoonLook{"moon", "fire", 1000.0f, 2.0f, 6.0f * 3.0f, false};
constexpr BlastLook FlareBlastLook{"flare", "fire", 300.0f, 2.0f, 6.0f, false};
constexpr BlastLook BFlareLook{"flare", "fire", 1000.0f, 5.0f, 6.0f, false};
constexpr BlastLook WNoiseLook{"wflare", "fire", 2000.0f, 2.0f, 6.0f, false};
constexpr BlastLook HeatBlastLook{"heat", "fire", 300.0f, 2.0f, 6.0f, true};
constexpr BlastLook NoahSplashLook{"splash", "water", 1000.0f, 5.0f, 6.0f, false};
constexpr BlastLook SplashLook{"splash", "water", 1000.0f, 20.0f, 6.0f, false};
// Through Configure, this growth of 2 per step is also how far the water blast rolls each step.
constexpr BlastLook WaterBlastLook{"water", "fire", 300.0f, 2.0f, 2.0f, true};

// The half-moon's arc: half a turn to either side of its facing.
constexpr float HalfMoonHalfArc = 0.5f;
constexpr float HalfMoonSector = 1.0f / 6.0f;
constexpr float HalfMoonHalfWidth = 0.75f;
// The water blast pushes its own side gently and the others hard.
constexpr float WaterKnockOwnSide = 2.0f;
constexpr float WaterKnockOthers = 8.0f;

} // namespace

// Orders the two ends, so they may be given either way round. When the top passes 2, both ends
// drop by 2, so low may be negative: facing 1.8 gives 1.3 to 2.3, stored as -0.7 to 0.3.
AngleArc::AngleArc(float from, float to) : low(std::min(from, to)), high(std::max(from, to))
{
    if (high > 2.0f) {
        low -= 2.0f;
        high -= 2.0f;
    }
}

// A direction is tested as given and again lowered by 2, which catches an arc that wraps past
// zero. With -0.7 to 0.3, 0.1 matches directly, 1.5 matches as -0.5 and 1.0 matches neither.
bool AngleArc::Contains(float direction) const
{
    const float lowered = direction - 2.0f;
    return (direction >= low && direction <= high) || (lowered >= low && lowered <= high);
}

BurstBlastEffect::BurstBlastEffect(EffectManager& manager) : BurstBlastEffect(manager, BurstBlastLook) {}

BurstBlastEffect::BurstBlastEffect(EffectManager& manager, const BlastLook& look, HitKind hit)
    : BlastEffect(manager, look), hitKind(hit)
{
}

// Runs with the current radius on every step, so units the sphere reaches later are hit then.
// MarkHit keeps each unit to one hit over the whole blast, and without an owner nothing is hit.
void BurstBlastEffect::OnEnd()
{
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    CollectTargets(units, radius);
    // Computed once per pass: power 2 with shake 800 gives 3 x 800 x 0.5 = 1200.
    const float hitShake = HitShake();
    for (BattleUnit* unit : units)
        if (MarkHit(unit))
            Field().Hit(hitKind, *owner, *unit, power, KnockVector(pos, *unit), hitShake);
}

BurstEffect::BurstEffect(EffectManager& manager) : BurstBlastEffect(manager, BurstLook) {}
BWaveEffect::BWaveEffect(EffectManager& manager) : BurstBlastEffect(manager, BWaveLook) {}
BEdgeEffect::BEdgeEffect(EffectManager& manager) : BurstBlastEffect(manager, BEdgeLook) {}
ShockWaveEffect::ShockWaveEffect(EffectManager& manager) : BurstBlastEffect(manager, ShockWaveLook) {}
SelfBombEffect::SelfBombEffect(EffectManager& manager) : BurstBlastEffect(manager, SelfBombLook)
{
    SetNames("selfbomb", "");
}
DSlashEffect::DSlashEffect(EffectManager& manager) : BurstBlastEffect(manager, DSlashLook, HitKind::Ratio) {}

HalfMoonEffect::HalfMoonEffect(EffectManager& manager) : BurstBlastEffect(manager, HalfMoonLook) {}

bool HalfMoonEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!BlastEffect::Launch(unit, from, to))
        return false;
    // The facing is picked once, after a successful base launch, and the owner is turned to it, so
    // the crescent keeps one arc while it grows.
    facing = Field().BestFacing(*owner, maxRadius, HalfMoonSector, HalfMoonHalfWidth);
    owner->SetFacing(facing);
    arc = AngleArc(facing - HalfMoonHalfArc, facing + HalfMoonHalfArc);
    return true;
}

void HalfMoonEffect::OnEnd()
{
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    CollectTargets(units, radius);
    const float hitShake = HitShake();
    for (BattleUnit* unit : units)
        // Units behind the crescent stay unmarked and hittable.
        if (arc.Contains(pos.AngleTo(unit->Position())) && MarkHit(unit))
            Field().Hit(hitKind, *owner, *unit, power, KnockVector(pos, *unit), hitShake);
}

void HalfMoonEffect::Draw(Display& display)
{
    Matrix world = Matrix::Scaling(radius, radius, radius);
    world.RotateZ(facing);
    world.Translate(pos.x, pos.y, pos.z);
    DrawModel(display, world);
}

FlareBlastEffect::FlareBlastEffect(EffectManager& manager) : BlastEffect(manager, FlareBlastLook) {}
FlareBlastEffect::FlareBlastEffect(EffectManager& manager, const BlastLook& look) : BlastEffect(manager, look) {}
BFlareEffect::BFlareEffect(EffectManager& manager) : FlareBlastEffect(manager, BFlareLook) {}
WNoiseEffect::WNoiseEffect(EffectManager& manager) : FlareBlastEffect(manager, WNoiseLook) {}
HeatBlastEffect::HeatBlastEffect(EffectManager& manager) : BlastEffect(manager, HeatBlastLook)
{
    SetNames("heatblast", "");
}

NoahSplashEffect::NoahSplashEffect(EffectManager& manager) : BlastEffect(manager, NoahSplashLook)
{
    SetNames("noahsplash", "");
}

SplashEffect::SplashEffect(EffectManager& manager) : BlastEffect(manager, SplashLook) {}

WaterBlastEffect::WaterBlastEffect(EffectManager& manager) : BlastEffect(manager, WaterBlastLook)
{
    SetNames("waterblast", "");
}

void WaterBlastEffect::Configure(const Vec3& direction, float maximum, float knock)
{
    // The drift keeps the given length and later bends each knock. The velocity takes the same
    // direction at growth length, so the blast rolls as far per step as it swells. Launch reads
    // maxRadius and growth, hence this call comes first.
    SetRadiusAndKnock(maximum, knock);
    drift = direction;
    velocity = direction;
    velocity.SetLength(growth);
}

bool WaterBlastEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!BlastEffect::Launch(unit, from, to))
        return false;
    // The radius starts short by the distance still to roll, and life counts the steps to get
    // there. maxRadius 64, a target 20 away and growth 2 give radius 44 and life trunc(10) + 1 =
    // 11. A target beyond maxRadius starts the radius below zero.
    const float distance = pos.Distance(target);
    radius = maxRadius - distance;
    life = StepsToCover(distance, growth);
    return true;
}

bool WaterBlastEffect::Tick()
{
    // The last step snaps to the target, so the rounded step count neither stops short nor
    // overshoots.
    if (life > 1)
        pos = pos + velocity;
    else
        pos = target;
    return BlastEffect::Tick();
}

Vec3 WaterBlastEffect::KnockVector(const Vec3& centre, const BattleUnit& unit) const
{
    // The outward knock plus the drift, rescaled to 2 for the owner's side and to 8 for the others
    // or when there is no owner. A unit at the centre is pushed along the drift alone.
    Vec3 knock = BlastEffect::KnockVector(centre, unit) + drift;
    knock.SetLength(owner && unit.SideIndexValue() == owner->SideIndexValue() ? WaterKnockOwnSide
                                                                               : WaterKnockOthers);
    return knock;
}

} // namespace vorn2
