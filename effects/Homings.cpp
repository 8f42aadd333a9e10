// The homing family: light bit, magic sword, rocket and phoenix.

#include "effects/Homings.h"

#include "battle/Battle.h"
#include "battle/BattleUnit.h"
#include "effects/Blasts.h"
#include "effects/EffectManager.h"

#include <vector>

namespace vorn2 {
namespace {

constexpr float LightbitSpeed = 18.0f;
constexpr float MagSwdKnock = 6.0f;
constexpr float MagSwdShake = 750.0f;
// The rocket falls after 100 steps, the phoenix after 150.
constexpr float RoketDeceleration = 0.01f;
// This is a fraction of the speed, applied in the constructor after the base constructor has set
// that speed.
constexpr float FenixDeceleration = 0.006666667f;
constexpr float FenixSteering = 0.125f;
constexpr float FenixHitRadius = 24.0f;
constexpr float RoketBlastRange = 80.0f;
// The phoenix may hit the same enemy again after this long.
constexpr double FenixHitMemoryMs = 1000.0;

} // namespace

LightbitEffect::LightbitEffect(EffectManager& manager) : HomingEffect(manager) { SetSpeed(LightbitSpeed); }

bool LightbitEffect::LoadResources()
{
    LoadLook("lightbit", "suka");
    return true;
}

MagSwdEffect::MagSwdEffect(EffectManager& manager) : HomingEffect(manager)
{
    knock = MagSwdKnock;
    shake = MagSwdShake;
}

bool MagSwdEffect::LoadResources()
{
    LoadLook("knife", "suka");
    return true;
}

// At a speed of 10, the deceleration is 0.1 per step.
RoketEffect::RoketEffect(EffectManager& manager) : HomingEffect(manager) { deceleration = speed * RoketDeceleration; }

void RoketEffect::OnEnd()
{
    RefPtr<Effect> blast(new SelfBombEffect(manager));
    blast->LoadResources();
    // The blast carries the rocket's own power and a fixed range of 80.
    blast->SetParam({power, RoketBlastRange, 0});
    // The blast is added only when its launch succeeds, and Add may still refuse it at a cap.
    if (blast->Launch(owner.Get(), pos, pos))
        manager.Add(blast);
}

bool RoketEffect::LoadResources()
{
    LoadLook("missile", "fire");
    return true;
}

FenixEffect::FenixEffect(EffectManager& manager) : HomingEffect(manager)
{
    deceleration = speed * FenixDeceleration;
    steering = speed * FenixSteering;
    hitRadius = FenixHitRadius;
}

bool FenixEffect::Tick()
{
    // The knock points along the current flight direction, with a length of knock.
    knockVec = velocity;
    knockVec.SetLength(knock);
    const double now = Field().Time();
    // nextHitReset starts at 0, so the first tick clears the memory and sets the next reset one
    // second later.
    if (now > nextHitReset) {
        hitUnits.clear();
        nextHitReset = now + FenixHitMemoryMs;
    }
    // The hit pass runs on every step, before the flight step.
    OnEnd();
    return HomingEffect::Tick();
}

void FenixEffect::OnEnd()
{
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    Field().CollectUnitsInRange(units, pos, hitRadius, owner->SideIndexValue(), SideFilter::OtherSides);
    for (BattleUnit* unit : units)
        if (MarkHit(unit))
            Field().Hit(HitKind::Physical, *owner, *unit, power, knockVec, shake);
}

bool FenixEffect::OnReachTarget()
{
    // The enemy just reached may be picked again.
    targetUnit = Field().PickRandomEnemyInRange(target, BattleSettings().escape, owner->SideIndexValue());
    return true;
}

bool FenixEffect::BuildMatrix() { return BuildScaledMatrix(); }

bool FenixEffect::LoadResources()
{
    LoadLook("fenix", "suka");
    return true;
}

} // namespace vorn2
