// The blast, repeat, area-status and spark bases.

#include "effects/BlastBases.h"

#include "battle/Battle.h"
#include "battle/BattleUnit.h"
#include "effects/EffectManager.h"
#include "graphics/Display.h"
#include "graphics/PolyModel.h"
#include "graphics/TransformSaver.h"
#include "graphics/View.h"

#include <numbers>
#include <vector>

namespace vorn2 {
namespace {


} // namespace

BlastEffect::BlastEffect(EffectManager& manager) : Effect(manager)
{
    // These are the defaults for a blast built without a look.
    shake = 300.0f;
    soundId = SoundIdByName("fire");
}

BlastEffect::BlastEffect(EffectManager& manager, const BlastLook& look) : BlastEffect(manager)
{
    shake = look.shake;
    knockScale = look.knockScale;
    growth = look.growth;
    allSides = look.allSides;
    // Only the address is kept; LoadResources reads the look's sound and model later, so the look
    // must outlive this effect.
    this->look = &look;
}

bool BlastEffect::LoadResources()
{
    // Without a look, the "fire" sound from the constructor and any model already set stay.
    if (!look)
        return true;
    soundId = SoundIdByName(look->sound);
    if (look->model)
        SetModel(ModelIdByName(look->model));
    return true;
}

bool BlastEffect::SetParam(const SkillLevel& level)
{
    Effect::SetParam(level);
    // A range of 0 or less keeps the current maxRadius.
    if (level.range > 0.0f)
        maxRadius = level.range;
    return true;
}

void BlastEffect::SetRadiusAndKnock(float maximum, float knock)
{
    maxRadius = maximum;
    knockScale = knock;
}

bool BlastEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!unit)
        return false;
    TakeOwner(unit);
    pos = from;
    target = to;
    radius = 0.0f;
    // The radius starts at 0 and grows on each tick; life counts the ticks left.
    life = StepsToCover(maxRadius, growth);
    PlaySoundAt(soundId, pos);
    return true;
}

void BlastEffect::Grow()
{
    // While more than one tick remains, the radius grows by growth, capped at maxRadius; the last
    // tick sets it to maxRadius, so the final sweep reaches full size whatever the growth.
    if (life > 1)
        radius += growth;
    else
        radius = maxRadius;
    if (radius > maxRadius)
        radius = maxRadius;
}

bool BlastEffect::Tick()
{
    Grow();
    // Each tick grows, hits, then counts down; with life 3 there are three sweeps at rising radii,
    // and the third returns false.
    OnEnd();
    --life;
    return life > 0;
}

void BlastEffect::CollectTargets(std::vector<BattleUnit*>& units, float reach)
{
    // Callers must check owner first; OnEnd does so before calling this.
    Field().CollectUnitsInRange(units, pos, reach, owner->SideIndexValue(),
                                allSides ? SideFilter::AllSides : SideFilter::OtherSides);
}

void BlastEffect::OnEnd()
{
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    CollectTargets(units, radius);
    for (BattleUnit* unit : units)
        if (MarkHit(unit))
            Field().Hit(HitKind::Magic, *owner, *unit, power, KnockVector(pos, *unit), shake);
}

Vec3 BlastEffect::KnockVector(const Vec3& centre, const BattleUnit& unit) const
{
    // Points from the centre to the unit, scaled to knockScale.
    Vec3 knock = unit.Position() - centre;
    knock.SetLength(knockScale);
    return knock;
}

void BlastEffect::Draw(Display& display)
{
    // The model is scaled evenly by the radius, so one model unit spans one radius.
    Matrix world = Matrix::Scaling(radius, radius, radius);
    world.Translate(pos.x, pos.y, pos.z);
    DrawModel(display, world);
}

RepeatEffect::RepeatEffect(EffectManager& manager) : Effect(manager) {}

bool RepeatEffect::SetParam(const SkillLevel& level)
{
    param = level;
    // A count of 1 or less clears keepsOwnerBusy, so Launch takes no busy hold.
    remaining = level.count;
    if (level.count <= 1)
        keepsOwnerBusy = false;
    return Effect::SetParam(level);
}

bool RepeatEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!unit)
        return false;
    TakeOwner(unit);
    pos = from;
    target = to;
    if (keepsOwnerBusy)
        HoldOwnerBusy();
    return true;
}

bool RepeatEffect::Tick()
{
    // The repeat ends once the owner is gone or has no HP left.
    if (!owner || owner->Hp() <= 0.0f)
        return false;
    elapsed += Battle::StepMilliseconds;
    if (elapsed < interval)
        return true;
    // Subtracting keeps the overshoot, so later firings do not drift; at most one Step runs per
    // tick, even if elapsed spans several intervals.
    elapsed -= interval;
    return Step();
}

bool RepeatEffect::Step()
{
    // A count from data may start at the lowest int; a spent one stays spent.
    if (remaining > 0)
        --remaining;
    return remaining > 0;
}

bool RepeatEffect::FireAtRandomEnemy(const RefPtr<Effect>& effect, float range)
{
    if (!effect || !owner)
        return false;
    BattleUnit* picked = Field().PickRandomEnemyInRange(pos, range, owner->SideIndexValue());
    // Finding no enemy still uses up a repeat; the base Step is called directly, not an override.
    if (!picked)
        return RepeatEffect::Step();
    // A failed launch ends the repeat without using up the count or adding the effect.
    if (!effect->Launch(owner.Get(), pos, picked->Position()))
        return false;
    manager.Add(effect);
    return RepeatEffect::Step();
}

bool AreaStatusEffect::SetParam(const SkillLevel& level)
{
    // Unlike the other bases, Effect::SetParam is not called here.
    param = level;
    return true;
}

bool AreaStatusEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!unit)
        return false;
    TakeOwner(unit);
    pos = from;
    target = to;
    return true;
}

bool AreaStatusEffect::Tick()
{
    // Applies once on the first tick and then ends.
    OnEnd();
    return false;
}

void AreaStatusEffect::OnEnd()
{
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    // Only units on the owner's side within the level's range are reached.
    Field().CollectUnitsInRange(units, pos, param.range, owner->SideIndexValue(), SideFilter::OwnSide);
    for (BattleUnit* unit : units)
        ApplyToUnit(*unit);
}

// The base applies nothing; a unit passed here is left unchanged.
bool AreaStatusEffect::ApplyToUnit(BattleUnit&) { return true; }

// A life of 1000 holds until one of the Start methods sets its own.
UnitSparkEffect::UnitSparkEffect(EffectManager& manager) : Effect(manager) { life = 1000; }

bool UnitSparkEffect::StartErase(BattleUnit& unit)
{
    if (unit.Hp() <= 0.0f)
        return false;
    mode = Erase;
    TakeOwner(&unit);
    pos = unit.Position();
    life = 500;
    // Erase sinks the model by half the unit's height, and its scale grows from 0 to 1 over the
    // 500 ms life.
    rise = -0.5f * unit.Height();
    SetModel(ModelIdByName("erase"));
    unitMatrix = Matrix::Translation(pos.x, pos.y, pos.z);
    return true;
}

bool UnitSparkEffect::StartLightbit(BattleUnit& unit)
{
    if (unit.Hp() <= 0.0f)
        return false;
    mode = Lightbit;
    TakeOwner(&unit);
    pos = unit.Position();
    // x is shifted by (r / 32767 - 0.5) times the unit's size; r of 0 gives half the size toward
    // negative x.
    pos.x += (static_cast<float>(Field().Random()) / 32767.0f - 0.5f) * unit.Size();
    // With a non-negative random value, the life falls between 500 and 750 ms.
    life = Field().Random() % 251 + 500;
    // r of 0 gives a scale of 0.3 and r of 32767 gives 1.0.
    scale = static_cast<float>(Field().Random()) * 0.7f / 32767.0f + 0.3f;
    // Smaller sparks rise more slowly, in proportion to their scale.
    riseRate = -0.1f * scale;
    SetModel(ModelIdByName("lightbit"));
    unitMatrix = Matrix::Translation(pos.x, pos.y, pos.z);
    return true;
}

bool UnitSparkEffect::Tick()
{
    elapsed += Battle::StepMilliseconds;
    // Invalidated on every tick so that Draw rebuilds the local matrix from the new scale or rise.
    localValid = false;
    switch (mode) {
    case Erase:
        if (elapsed > life)
            return false;
        scale = static_cast<float>(elapsed / life);
        return true;
    case Lightbit:
        if (life < elapsed)
            return false;
        rise = riseRate * static_cast<float>(elapsed);
        return true;
    default:
        // A spark whose Start was never called ends on its first tick.
        return false;
    }
}

void UnitSparkEffect::Draw(Display& display)
{
    GfxDevice* device = display.Device();
    if (!model || !device)
        return;
    if (!localValid) {
        local = Matrix::Scaling(scale, scale, scale);
        local.Translate(0.0f, rise, 0.0f);
        localValid = true;
    }
    // The display angle in degrees is negated and turned into radians; the tilt sits between the
    // local scale and the unit's translation.
    const float tiltRadians = -display.Angle() * std::numbers::pi_v<float> / 180.0f;
    const Matrix world = local * Matrix::RotationX(tiltRadians) * unitMatrix;
    TransformSaver saver(*device, GfxTransform::World);
    saver.Set(ToGfxMatrix(world));
    model->DrawParts(*device);
}

} // namespace vorn2
