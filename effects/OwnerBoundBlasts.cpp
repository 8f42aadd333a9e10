// The owner-bound blasts.

#include "effects/OwnerBoundBlasts.h"

#include "base/Value.h"
#include "battle/Battle.h"
#include "battle/BattleUnit.h"
#include "effects/Blasts.h"
#include "effects/EffectManager.h"

#include <vector>

namespace vorn2 {
namespace {

// model, sound, shake, knock scale, growth, every side
constexpr BlastLook SickleLook{"sickle", "kain", 1000.0f, 2.0f, 6.0f, true};
// This look is the only one of the three that does not have the every-side flag set.
constexpr BlastLook CrimsonLook{"triangle", "fire", 500.0f, 0.0f, 6.0f, false};
constexpr BlastLook HealMistLook{"mist", "fire", 300.0f, 2.0f, 2.0f, true};

constexpr double CrimsonInterval = 500.0;
constexpr double HealMistInterval = 1000.0;
// 0.05 steps per ms is one step every 20 ms.
constexpr double StepsPerMs = 0.05;

} // namespace

OwnerBoundBlast::OwnerBoundBlast(EffectManager& manager, const BlastLook& look) : BlastEffect(manager, look) {}

// The owner is made busy only when the base launch succeeded.
bool OwnerBoundBlast::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!BlastEffect::Launch(unit, from, to))
        return false;
    HoldOwnerBusy();
    return true;
}

bool OwnerBoundBlast::FollowOwner()
{
    // A null owner and an owner at zero HP are treated alike.
    if (!owner || owner->Hp() <= 0.0f)
        return false;
    pos = owner->Position();
    return true;
}

SickleEffect::SickleEffect(EffectManager& manager) : OwnerBoundBlast(manager, SickleLook) {}

bool SickleEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!OwnerBoundBlast::Launch(unit, from, to))
        return false;
    // The sweep starts one half-turn behind the owner's facing and, with sweepEnd at 2, covers a
    // full turn: at 0.04 per step that is about 50 steps.
    sweepStart = owner->Facing() + sweepOffset;
    // The sickle's look hits every side, so the owner is marked at the start and its own sweep
    // never strikes it.
    MarkHit(owner.Get());
    return true;
}

bool SickleEffect::Tick()
{
    if (!FollowOwner())
        return false;
    // The angle grows before the hit pass, so even the first pass covers a window of 0.04.
    swept += SweepRate;
    OnEnd();
    return swept < sweepEnd;
}

void SickleEffect::OnEnd()
{
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    CollectTargets(units, maxRadius);
    // Only units whose direction from the owner lies in the part already swept can be hit.
    const AngleArc window(sweepStart, sweepStart + swept);
    for (BattleUnit* unit : units)
        if (window.Contains(pos.AngleTo(unit->Position())) && MarkHit(unit))
            Field().Hit(HitKind::Drain, *owner, *unit, power, KnockVector(pos, *unit), shake);
}

void SickleEffect::Draw(Display& display)
{
    Matrix world = Matrix::Scaling(maxRadius, maxRadius, maxRadius);
    // The model is turned to the leading edge of the sweep.
    world.RotateZ(sweepStart + swept);
    world.Translate(pos.x, pos.y, pos.z);
    DrawModel(display, world);
}

IntervalBlast::IntervalBlast(EffectManager& manager, const BlastLook& look, double interval)
    : OwnerBoundBlast(manager, look), interval(interval)
{
}

bool IntervalBlast::SetParam(const SkillLevel& level)
{
    // Only the count is taken here; the rest of the level goes through the blast's own SetParam.
    BlastEffect::SetParam(level);
    intervalCount = level.count;
    return true;
}

bool IntervalBlast::IntervalDone()
{
    // At an interval of 500 and 20 ms steps, this returns true on every 25th call.
    elapsed += Battle::StepMilliseconds;
    if (elapsed < interval)
        return false;
    elapsed = 0.0;
    return true;
}

CrimsonEffect::CrimsonEffect(EffectManager& manager) : IntervalBlast(manager, CrimsonLook, CrimsonInterval) {}

bool CrimsonEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!IntervalBlast::Launch(unit, from, to))
        return false;
    // The life is measured in steps: 3 intervals of 500 ms give 3 × 500 × 0.05 = 75 steps.
    life = CountFromReal(intervalCount * interval * StepsPerMs);
    // The launch time only drives the spin in Draw.
    startTime = Field().Time();
    return true;
}

bool CrimsonEffect::Tick()
{
    if (!FollowOwner())
        return false;
    Grow();
    // A new interval strikes every unit inside again.
    if (IntervalDone())
        hitUnits.clear();
    // Between intervals, each unit already in the hit memory is skipped.
    BlastEffect::OnEnd();
    --life;
    return life > 0;
}

void CrimsonEffect::Draw(Display& display)
{
    const float seconds = static_cast<float>((Field().Time() - startTime) * 0.001);
    Matrix world = Matrix::Scaling(radius, radius, radius);
    // The model turns twice as fast about Y as about X.
    world.RotateY(2.0f * seconds);
    world.RotateX(seconds);
    world.Translate(pos.x, pos.y, pos.z);
    DrawModel(display, world);
}

HealMistEffect::HealMistEffect(EffectManager& manager) : IntervalBlast(manager, HealMistLook, HealMistInterval) {}

bool HealMistEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!IntervalBlast::Launch(unit, from, to))
        return false;
    // With 2 intervals of 1000 ms, the life is 2 × 1000 × 0.05 + 1 = 101 steps, and the heals fall
    // on the 50th and 100th steps.
    life = CountFromReal(intervalCount * interval * StepsPerMs + 1.0);
    return true;
}

bool HealMistEffect::Tick()
{
    if (!FollowOwner())
        return false;
    Grow();
    if (IntervalDone())
        OnEnd();
    --life;
    return life > 0;
}

void HealMistEffect::OnEnd()
{
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    Field().CollectUnitsInRange(units, pos, radius, owner->SideIndexValue(), SideFilter::OwnSide);
    for (BattleUnit* unit : units)
        Field().Hit(HitKind::HealByMagic, *owner, *unit, power, Vec3{}, 0.0f);
}

} // namespace vorn2
