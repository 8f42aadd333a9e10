// The area-shot family: fire ball, ice shard, falling rock, feather and
// thunderbolt.

#include "effects/AreaShots.h"

#include "battle/BattleUnit.h"
#include "effects/Blasts.h"
#include "effects/EffectManager.h"
#include "graphics/Display.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace vorn2 {
namespace {

// Applied in IceEffect's constructor to the speed that AreaShotEffect sets, so ice travels at
// three quarters of it.
constexpr float IceSpeedFactor = 0.75f;
// The rock leans up to an eighth of a half-turn to either side.
constexpr float CometTiltRange = 0.25f;
// The feather's speed: the height lost per step, which HangingPoint multiplies by the steps left.
constexpr float FeatherDescent = 16.0f;
constexpr float FeatherSpinPerStep = 0.04f;
// The feather hangs a quarter of its height off to the side.
constexpr float FeatherSideShare = 0.25f;
constexpr float ThunderShake = 1200.0f;
// Field().Random() is divided by this to scale it into a fraction of the range.
constexpr float RandomMax = 32767.0f;

// The follow-up blast of a landing: loaded, with the shot's power.
void PrepareBlast(BlastEffect& blast, float power, float radius)
{
    blast.LoadResources();
    // The count field is 0; only power and radius are passed to the blast.
    blast.SetParam(SkillLevel{power, radius, 0});
}

} // namespace

FireEffect::FireEffect(EffectManager& manager) : AreaShotEffect(manager) {}

bool FireEffect::LoadResources()
{
    LoadLook("fire", "fire");
    return true;
}

// The scaling runs after the base constructor has set speed, so it multiplies that value.
IceEffect::IceEffect(EffectManager& manager) : AreaShotEffect(manager) { speed *= IceSpeedFactor; }

bool IceEffect::LoadResources()
{
    LoadLook("ice", "ice");
    return true;
}

void IceEffect::OnEnd()
{
    // An ice shard without an owner ends without hitting anything.
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    // SideFilter::AllSides includes the owner's own side. MarkHit lets each unit be struck once.
    Field().CollectUnitsInRange(units, pos, hitRadius, owner->SideIndexValue(), SideFilter::AllSides);
    for (BattleUnit* unit : units)
        if (MarkHit(unit))
            Field().Hit(HitKind::Magic, *owner, *unit, power * PowerFactor, KnockVector(pos, *unit), shake);
}

CometEffect::CometEffect(EffectManager& manager) : AreaShotEffect(manager) {}

bool CometEffect::LoadResources()
{
    LoadLook("rock", "fire");
    return true;
}

bool CometEffect::Launch(BattleUnit* unit, const Vec3&, const Vec3& to)
{
    if (!unit)
        return false;
    TakeOwner(unit);
    life = FallSteps;
    // The tilt lies between -0.125 and +0.125 half-turn. For example, Random() = 32767 gives 0.25
    // - 0.125 = 0.125 half-turn, or 22.5 degrees.
    const float tilt = static_cast<float>(Field().Random()) * CometTiltRange / RandomMax - CometTiltRange * 0.5f;
    const float radians = tilt * std::numbers::pi_v<float>;
    // The fall is 400 long, leaning along x and dropping along -z. With no tilt it is (0, 0,
    // -400).
    const Vec3 fall{FallHeight * std::sin(radians), 0.0f, -FallHeight * std::cos(radians)};
    target = to;
    // The start point is the target minus the fall, so the rock begins 400 above the target,
    // whatever the launch point.
    pos = to - fall;
    // The fall is spread over 50 steps: 400 / 50 = 8 units a step.
    velocity = fall * (1.0f / static_cast<float>(FallSteps));
    matrixValid = false;
    PlaySoundAt(soundId, pos);
    return true;
}

void CometEffect::Draw(Display& display)
{
    // The rock faces the camera instead of turning along its fall.
    Matrix world = display.Tilt();
    // Translating after the camera tilt places the camera-facing model at pos.
    world.Translate(pos.x, pos.y, pos.z);
    DrawModel(display, world);
}

void CometEffect::OnEnd()
{
    // The heat blast is centred on the target point, and SetAllSides(false) excludes the owner's
    // side.
    const RefPtr<HeatBlastEffect> blast(new HeatBlastEffect(manager));
    PrepareBlast(*blast, power, BlastRadius);
    blast->SetAllSides(false);
    // The blast is added to the manager only when its launch succeeds.
    if (blast->Launch(owner.Get(), target, target))
        manager.Add(blast);
}

FeatherEffect::FeatherEffect(EffectManager& manager) : AreaShotEffect(manager) { speed = FeatherDescent; }

bool FeatherEffect::LoadResources()
{
    LoadLook("feather", "fire");
    return true;
}

Vec3 FeatherEffect::HangingPoint(float stepsLeft) const
{
    // With 25 steps left the height is 25 × 16 = 400, and the side offset is 400 × 0.25 = 100.
    const float height = stepsLeft * speed;
    Vec3 offset{0.0f, -height * FeatherSideShare, height};
    // spinAngle turns the sideways offset around the target as the feather falls.
    offset.RotateXY(spinAngle);
    return target + offset;
}

bool FeatherEffect::Launch(BattleUnit* unit, const Vec3&, const Vec3& to)
{
    if (!unit)
        return false;
    TakeOwner(unit);
    life = FallSteps;
    // The starting spin is between 0 and 2 half-turns, so the feather may begin on any side of the
    // target.
    spinAngle = static_cast<float>(Field().Random()) * 2.0f / RandomMax;
    target = to;
    // The feather starts at its full height above the target.
    pos = HangingPoint(static_cast<float>(life));
    // Only its direction is used, to turn the model.
    velocity = to - pos;
    matrixValid = false;
    PlaySoundAt(soundId, pos);
    return true;
}

bool FeatherEffect::Tick()
{
    // On the last step the feather snaps onto the target instead of taking a hanging point.
    if (life < 2) {
        pos = target;
    } else {
        spinAngle += FeatherSpinPerStep;
        const Vec3 previous = pos;
        pos = HangingPoint(static_cast<float>(life));
        // The velocity is this step's motion, used to turn the model along the spiral.
        velocity = pos - previous;
    }
    matrixValid = false;
    --life;
    // When life reaches 0, OnEnd runs once and false ends the effect.
    if (life > 0)
        return true;
    OnEnd();
    return false;
}

void FeatherEffect::OnEnd()
{
    const RefPtr<WNoiseEffect> blast(new WNoiseEffect(manager));
    // The blast is named before its resources are loaded in PrepareBlast.
    blast->SetNames("wnoise", "");
    PrepareBlast(*blast, power, BlastRadius);
    if (blast->Launch(owner.Get(), target, target))
        manager.Add(blast);
}

ThunderEffect::ThunderEffect(EffectManager& manager) : AreaShotEffect(manager)
{
    shake = ThunderShake;
    // allSides is false, so the bolt's strike spares the owner's side.
    allSides = false;
}

bool ThunderEffect::LoadResources()
{
    LoadLook("thunder", "thunder");
    return true;
}

bool ThunderEffect::Launch(BattleUnit* unit, const Vec3&, const Vec3& to)
{
    if (!unit)
        return false;
    TakeOwner(unit);
    // It stands where it strikes: no flight and no knock-back.
    target = pos = to;
    // life starts at growSteps, so the bolt begins at zero size.
    life = static_cast<int32_t>(growSteps);
    matrixValid = false;
    PlaySoundAt(soundId, pos);
    return true;
}

float ThunderEffect::GrowthFraction() const
{
    if (growSteps <= 0.0f)
        return 0.0f;
    // As life falls from 15, the fraction rises. For example, life 5 gives (15 - 5) / 15 ≈ 0.67. A
    // life above growSteps is clamped to 0.
    const float fraction = (growSteps - static_cast<float>(life)) / growSteps;
    return fraction > 0.0f ? fraction : 0.0f;
}

void ThunderEffect::Draw(Display& display)
{
    const float fraction = GrowthFraction();
    // Nothing is drawn at zero size, as on the launch step.
    if (fraction <= 0.0f)
        return;
    Matrix world = display.Tilt();
    // Scaling before translating makes the bolt grow about its own origin rather than the world's.
    world.ScaleUniform(fraction);
    world.Translate(pos.x, pos.y, pos.z);
    DrawModel(display, world);
}

} // namespace vorn2
