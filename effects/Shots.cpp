// The shot family: arrows and their arc, the rain and drain pieces, the
// bouncing hop, the knife, the ray and the fire blow.

#include "effects/Shots.h"

#include "battle/BattleUnit.h"
#include "effects/EffectManager.h"

#include <vector>

namespace vorn2 {
namespace {

// Each class of the arrow line slows its base.
constexpr float RainSpeedFactor = 0.5f;
constexpr float DrainSpeedFactor = 0.5f;
constexpr float HopSpeedFactor = 0.25f;
// The arc: the rise is half a unit per step of life, the fall one a step.
constexpr float ArcRisePerStep = 0.5f;
constexpr float ArcFallPerStep = 1.0f;

} // namespace

ArrowEffect::ArrowEffect(EffectManager& manager) : ShotEffect(manager) { shake = 800.0f; }

bool ArrowEffect::LoadResources()
{
    LoadLook("arrow", "suka");
    return true;
}

bool ArrowEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!ShotEffect::Launch(unit, from, to))
        return false;
    // Rising by half the life and falling by one a step brings the arrow
    // back to its line on the last step, where it snaps onto the aim.
    velocity.z += static_cast<float>(life) * ArcRisePerStep;
    return true;
}

bool ArrowEffect::Tick()
{
    velocity.z -= ArcFallPerStep;
    matrixValid = false;
    return ShotEffect::Tick();
}

void ArrowEffect::OnEnd() { HitAround(HitKind::Physical, SideFilter::OtherSides); }

void ArrowEffect::HitAround(HitKind hitKind, SideFilter filter)
{
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    Field().CollectUnitsInRange(units, pos, hitRadius, owner->SideIndexValue(), filter);
    const float hitShake = HitShake();
    for (BattleUnit* unit : units)
        Field().Hit(hitKind, *owner, *unit, power, knockVec, hitShake);
}

RainArrowEffect::RainArrowEffect(EffectManager& manager) : ArrowEffect(manager)
{
    SetNames("rainarrow", "");
    speed *= RainSpeedFactor;
    shake = 1200.0f;
}

DShotEffect::DShotEffect(EffectManager& manager) : RainArrowEffect(manager) {}

bool DShotEffect::LoadResources()
{
    LoadLook("drain", "suka");
    return true;
}

DrainShotEffect::DrainShotEffect(EffectManager& manager) : DShotEffect(manager)
{
    SetNames("drainshot", "");
    speed *= DrainSpeedFactor;
    shake = 200.0f;
}

void DrainShotEffect::OnEnd() { HitAround(HitKind::Magic, SideFilter::AllSides); }

HopEffect::HopEffect(EffectManager& manager) : ArrowEffect(manager) { speed *= HopSpeedFactor; }

void HopEffect::OnEnd()
{
    if (!owner)
        return;
    std::vector<BattleUnit*> nearby;
    Field().CollectUnitsInRange(nearby, pos, BounceRange, owner->SideIndexValue(), SideFilter::OtherSides);
    const float hitShake = HitShake();
    int landed = 0;
    std::vector<BattleUnit*> others;
    for (BattleUnit* unit : nearby) {
        if (!unit->InReach(pos, hitRadius)) {
            others.push_back(unit);
            continue;
        }
        if (Field().Hit(HitKind::Physical, *owner, *unit, power, knockVec, hitShake))
            ++landed;
    }
    // Only a hit that landed goes on: against enemies that evade every hit
    // the chain would otherwise bounce between them for ever.
    if (landed == 0 || others.empty())
        return;
    // The first of the others is drawn twice as often as each of the rest.
    const int draw = Field().Random() % (static_cast<int>(others.size()) + 1);
    BattleUnit* next = others[draw > 1 ? draw - 1 : 0];
    const RefPtr<HopEffect> hop(new HopEffect(manager));
    hop->SetNames("hop", "");
    hop->LoadResources();
    hop->SetParam(SkillLevel{power, BounceRange, 0});
    if (hop->Launch(owner.Get(), pos, next->Position()))
        manager.Add(hop);
}

KnifeEffect::KnifeEffect(EffectManager& manager) : ShotEffect(manager) { shake = 750.0f; }

bool KnifeEffect::LoadResources()
{
    LoadLook("knife", "suka");
    return true;
}

RayEffect::RayEffect(EffectManager& manager) : ShotEffect(manager) { shake = 900.0f; }

bool RayEffect::LoadResources()
{
    LoadLook("ray", "ray");
    return true;
}

BlowEffect::BlowEffect(EffectManager& manager) : ShotEffect(manager) { shake = 750.0f; }

bool BlowEffect::LoadResources()
{
    LoadLook("wblow", "fire");
    return true;
}

bool BlowEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!ShotEffect::Launch(unit, from, to))
        return false;
    knockVec = velocity;
    knockVec.SetLength(BlowKnock);
    return true;
}

} // namespace vorn2
