// The shot, area-shot, homing, trail-shot and bomb-shot bases.

#include "effects/ShotBases.h"

#include "battle/BattleUnit.h"
#include "effects/EffectManager.h"
#include "graphics/Display.h"
#include "graphics/StateGuards.h"

#include <vector>

namespace vorn2 {
namespace {

// One 75th of the speed is lost every step; a tenth of it steers.
constexpr float HomingDeceleration = 0.013333334f;
constexpr float HomingSteering = 0.1f;
// The trail shot picks its facing in twelfths of a half-turn.
constexpr float TrailFacingStep = 0.083333336f;

} // namespace

ShotEffect::ShotEffect(EffectManager& manager) : Effect(manager) {}

void ShotEffect::LoadLook(const char* modelName, const char* soundName)
{
    SetModel(ModelIdByName(modelName));
    soundId = SoundIdByName(soundName);
}

void ShotEffect::Aim()
{
    // Life comes from the full distance before the velocity is scaled to the speed. A zero-length
    // velocity is left unscaled.
    velocity = target - pos;
    life = StepsToCover(velocity.Length(), speed);
    if (velocity.LengthSq() > 0.0f)
        velocity.SetLength(speed);
    // Clearing the flag makes the next BuildMatrix rebuild the world matrix.
    matrixValid = false;
}

void ShotEffect::Advance()
{
    // The last step snaps onto the target, so any remainder of the distance never leaves the shot
    // short or past it.
    if (life > 1)
        pos = pos + velocity;
    else
        pos = target;
    matrixValid = false;
}

bool ShotEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!unit)
        return false;
    TakeOwner(unit);
    pos = from;
    target = to;
    Aim();
    PlaySoundAt(soundId, pos);
    // The knock points along the flight and has the length knock.
    knockVec = velocity;
    knockVec.SetLength(knock);
    return true;
}

bool ShotEffect::Tick()
{
    Advance();
    // OnEnd runs on the tick that brings life to zero. A shot with a life of 1 hits on its first
    // tick.
    --life;
    if (life > 0)
        return true;
    OnEnd();
    return false;
}

void ShotEffect::OnEnd()
{
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    Field().CollectUnitsInRange(units, pos, hitRadius, owner->SideIndexValue(), SideFilter::OtherSides);
    for (BattleUnit* unit : units)
        Field().Hit(HitKind::Physical, *owner, *unit, power, knockVec, shake);
}

Vec3 ShotEffect::KnockVector(const Vec3&, const BattleUnit&) const { return knockVec; }

bool ShotEffect::BuildMatrix()
{
    // Returning false skips the rebuild while the position and velocity are unchanged.
    if (matrixValid)
        return false;
    world = Matrix::FromDirection(velocity);
    world.Translate(pos.x, pos.y, pos.z);
    matrixValid = true;
    return true;
}

bool ShotEffect::BuildScaledMatrix()
{
    if (matrixValid)
        return false;
    world = Matrix::FromDirection(velocity);
    // Scaling before translating keeps the scale from stretching the position.
    world.ScaleUniform(hitRadius);
    world.Translate(pos.x, pos.y, pos.z);
    matrixValid = true;
    return true;
}

void ShotEffect::Draw(Display& display)
{
    BuildMatrix();
    DrawModel(display, world);
}

AreaShotEffect::AreaShotEffect(EffectManager& manager) : ShotEffect(manager) { shake = 200.0f; }

void AreaShotEffect::OnEnd() { StrikeAround(HitKind::Magic); }

void AreaShotEffect::StrikeAround(HitKind kind)
{
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    Field().CollectUnitsInRange(units, pos, hitRadius, owner->SideIndexValue(),
                                allSides ? SideFilter::AllSides : SideFilter::OtherSides);
    // At power 3 and the shake of 200, each hit shakes by (3 + 1) × 200 × 0.5 = 400.
    const float hitShake = (power + 1.0f) * shake * 0.5f;
    for (BattleUnit* unit : units)
        if (MarkHit(unit))
            Field().Hit(kind, *owner, *unit, power, KnockVector(pos, *unit), hitShake);
}

HomingEffect::HomingEffect(EffectManager& manager) : AreaShotEffect(manager)
{
    allSides = false;
    hitRadius = 16.0f;
    knock = 2.0f;
    // This recomputes the rates from the default speed 9: deceleration 0.12 and steering 0.9 per
    // tick.
    SetSpeed(speed);
}

void HomingEffect::SetSpeed(float value)
{
    speed = value;
    deceleration = value * HomingDeceleration;
    steering = value * HomingSteering;
}

bool HomingEffect::StartFromTo(BattleUnit* from, BattleUnit* to)
{
    // The target unit is stored before the base start, so it is already set by the time the
    // missile launches.
    targetUnit = to;
    return Effect::StartFromTo(from, to);
}

bool HomingEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!unit)
        return false;
    TakeOwner(unit);
    pos = from;
    target = to;
    velocity = Vec3{0.0f, -speed, 0.0f};
    // Random values up to 32767 map to up to 2 half-turns, so the missile leaves in any direction
    // around the z axis.
    velocity.RotateXY(static_cast<float>(Field().Random()) * 2.0f / 32767.0f);
    matrixValid = false;
    PlaySoundAt(soundId, pos);
    return true;
}

bool HomingEffect::Tick()
{
    // With constant deceleration from speed 9, speed reaches zero after 9 / 0.12 = 75 ticks. The
    // missile then bursts where it is.
    speed -= deceleration;
    if (speed <= 0.0f) {
        OnEnd();
        return false;
    }
    if (!owner)
        return false;
    // A fallen or lost target is replaced by the enemy nearest the last aim point. With none left,
    // the missile ends without a burst.
    if (!targetUnit || targetUnit->Hp() <= 0.0f) {
        targetUnit = Field().NearestEnemyAt(target, owner->SideIndexValue());
        if (!targetUnit)
            return false;
    }
    target = targetUnit->Position();
    target.z += targetUnit->Height() * 0.5f;
    Vec3 steer = target - pos;
    steer.SetLength(steering);
    velocity = velocity + steer;
    // Steering only turns the missile. Clamping keeps it from gaining speed.
    if (velocity.Length() > speed)
        velocity.SetLength(speed);
    pos = pos + velocity;
    matrixValid = false;
    if (targetUnit->InReach(pos, hitRadius * 0.5f))
        return OnReachTarget();
    return true;
}

bool HomingEffect::OnReachTarget()
{
    // The knock follows the missile's heading at impact rather than the launch direction.
    knockVec = velocity;
    knockVec.SetLength(knock);
    OnEnd();
    return false;
}

bool TrailShotEffect::SetParam(const SkillLevel& level)
{
    Effect::SetParam(level);
    reach = level.range;
    // A range of 90 gives a reach of 90 and a hit radius of 30.
    hitRadius = level.range / 3.0f;
    return true;
}

bool TrailShotEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3&)
{
    if (!unit)
        return false;
    TakeOwner(unit);
    pos = from;
    const float angle = Field().BestFacing(*unit, reach, TrailFacingStep, 0.0f);
    Vec3 line{0.0f, -reach, 0.0f};
    line.RotateXY(angle);
    target = pos + line;
    Aim();
    // The owner is turned to face the direction the shot takes.
    unit->SetFacing(angle);
    PlaySoundAt(soundId, pos);
    return true;
}

bool TrailShotEffect::Tick()
{
    // Hitting before moving also covers the start point. This runs every tick, and MarkHit is what
    // keeps repeats from landing.
    OnEnd();
    Advance();
    --life;
    return life > 0;
}

void TrailShotEffect::OnEnd() { HitPass(HitKind::Physical); }

void TrailShotEffect::HitPass(HitKind kind)
{
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    Field().CollectUnitsInRange(units, pos, hitRadius, owner->SideIndexValue(), SideFilter::OtherSides);
    for (BattleUnit* unit : units)
        if (MarkHit(unit))
            Field().Hit(kind, *owner, *unit, power, KnockVector(pos, *unit), shake);
}

bool TrailShotEffect::BuildMatrix() { return BuildScaledMatrix(); }

void TrailShotEffect::Draw(Display& display)
{
    BuildMatrix();
    DrawModel(display, world);
    GfxDevice* device = display.Device();
    if (trailLength <= 0 || !device)
        return;
    MaterialGuard guard(*device);
    const GfxMaterial saved = device->GetMaterial();
    const float count = static_cast<float>(trail.size());
    float index = 0.0f;
    // Older copies are fainter.
    for (const Matrix& past : trail) {
        GfxMaterial faded = saved;
        // With three stored matrices, the alphas are 0.25, 0.5 and 0.75, from the oldest to the
        // newest.
        faded.diffuse.a = (index + 1.0f) / (count + 1.0f);
        device->SetMaterial(faded);
        DrawModel(display, past);
        index += 1.0f;
    }
    const double now = Field().Time();
    // The current matrix is stored after drawing, at most once per interval. The oldest is dropped
    // beyond trailLength.
    if (now >= lastTrailTime + trailInterval) {
        lastTrailTime = now;
        trail.push_back(world);
        if (static_cast<int32_t>(trail.size()) > trailLength)
            trail.pop_front();
    }
}

Vec3 TrailShotEffect::SideKnock(float angle, float length, const Vec3& centre, const BattleUnit& unit) const
{
    // Wrapping brings the difference into (−1, 1]. For example, 1.5 becomes −0.5.
    float side = centre.AngleTo(unit.Position()) - angle;
    if (side > 1.0f)
        side -= 2.0f;
    else if (side <= -1.0f)
        side += 2.0f;
    Vec3 push = velocity;
    push.SetLength(length);
    // Half a half-turn is a right angle to the flight, toward the side the unit stands on.
    push.RotateXY(side > 0.0f ? 0.5f : -0.5f);
    return push;
}

bool BombShotEffect::SetParam(const SkillLevel& level)
{
    range = level.range;
    return Effect::SetParam(level);
}

bool BombShotEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!unit)
        return false;
    if (range <= 0.0f)
        range = Field().WeaponReach(*unit);
    // Take range 100, a distance of 80 and a start 10 above the target: 20 + 10 = 30, which stays
    // within the spread of 32.
    float offset = range - from.Distance(to);
    if (from.z > to.z)
        offset += from.z - to.z;
    if (offset > spread)
        offset = spread;
    if (offset < 0.0f)
        offset = 0.0f;
    const Vec3 landing = Field().FindBestAreaPoint(to, spread, offset, unit->SideIndexValue(), unit->Facing());
    return ShotEffect::Launch(unit, from, landing);
}

void BombShotEffect::OnEnd()
{
    // The base MakeChild returns null, so a plain bomb shot adds nothing when it lands.
    const RefPtr<Effect> child = MakeChild();
    if (child)
        manager.Add(child);
}

RefPtr<Effect> BombShotEffect::MakeChild() { return nullptr; }

} // namespace vorn2
