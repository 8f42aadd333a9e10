// The spiral and orbit pieces and the fire circles and water bits that
// release them.

#include "effects/Spirals.h"

#include "battle/Battle.h"
#include "battle/BattleUnit.h"
#include "effects/EffectManager.h"

#include <numbers>

namespace vorn2 {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// The blaze's hit shake is its base shake scaled by half of power + 1.
constexpr float BlazeShake = 1000.0f;
constexpr float BlazeHitRadius = 64.0f;
// The water bit strikes within two thirds of its orbit's radius.
constexpr float WaterBitReachShare = 0.6666667f;
constexpr float OrbitHalfTurnsPerMs = 0.002f;
constexpr double WaterBitInterval = 1000.0 / 3.0;

// The point at the distance from the centre in the direction (half-turns),
// direction 0 being negative y.
Vec3 AroundPoint(const Vec3& centre, float distance, float direction)
{
    // Rotates (0, -distance) by the direction: 0 gives the point toward negative y, and 1 gives
    // the opposite point at +distance.
    Vec3 offset{0.0f, -distance, 0.0f};
    offset.RotateXY(direction);
    return centre + offset;
}

} // namespace

BlazeShotEffect::BlazeShotEffect(EffectManager& manager) : AreaShotEffect(manager)
{
    SetNames("blazeshot", "");
    allSides = false;
    hitRadius = BlazeHitRadius;
    shake = BlazeShake;
}

bool BlazeShotEffect::LoadResources()
{
    LoadLook("blaze", "fire");
    return true;
}

// The range becomes the largest radius; Effect::SetParam is called directly, so any SetParam of
// the classes in between is passed over.
bool BlazeShotEffect::SetParam(const SkillLevel& level)
{
    maxSpiralRadius = level.range;
    return Effect::SetParam(level);
}

// Position and target both start at from, and target stays the spiral's centre from then on; the
// aim point is not used.
bool BlazeShotEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3&)
{
    if (!unit)
        return false;
    TakeOwner(unit);
    pos = from;
    target = from;
    velocity = Vec3{};
    matrixValid = false;
    PlaySoundAt(soundId, pos);
    return true;
}

bool BlazeShotEffect::Tick()
{
    // Fast at first, then a quarter of the speed once the circle is wide.
    float growth = speed - spiralRadius * Pi;
    // growth falls to a quarter of speed once the radius passes two thirds of speed over pi: with
    // speed 9 the radius goes 0, 9, 11.25, 13.5, since 9 - 9 pi is below 3.
    if (growth < speed / 3.0f)
        growth = speed * 0.25f;
    spiralRadius += growth;
    spinAngle += SpinRate;
    const Vec3 next = AroundPoint(target, spiralRadius, spinAngle);
    velocity = next - pos;
    pos = next;
    matrixValid = false;
    // Striking every tick makes the spiral hit whatever it passes over, including on the tick that
    // carries it past maxSpiralRadius and ends it.
    OnEnd();
    return spiralRadius <= maxSpiralRadius;
}

Vec3 BlazeShotEffect::KnockVector(const Vec3&, const BattleUnit&) const
{
    // Both arguments are ignored: the knock points from the spiral's centre out through the piece
    // and is KnockLength 3 long.
    Vec3 outward = pos - target;
    outward.SetLength(KnockLength);
    return outward;
}

bool BlazeShotEffect::BuildMatrix() { return BuildScaledMatrix(); }

HellShotEffect::HellShotEffect(EffectManager& manager) : BlazeShotEffect(manager)
{
    SetNames("hellshot", "");
    allSides = true;
}

bool HellShotEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!unit)
        return false;
    MarkHit(unit);
    return BlazeShotEffect::Launch(unit, from, to);
}

void HellShotEffect::OnEnd() { StrikeAround(HitKind::Physical); }

DBlazeShotEffect::DBlazeShotEffect(EffectManager& manager) : HellShotEffect(manager)
{
    SetNames("dblazeshot", "");
    allSides = false;
}

bool DBlazeShotEffect::LoadResources()
{
    LoadLook("dblaze", "fire");
    return true;
}

bool FCircleEffect::SetParam(const SkillLevel& level)
{
    RepeatEffect::SetParam(level);
    // Set after the base call so that this value is the one that stays; the base's result is not
    // checked.
    keepsOwnerBusy = false;
    return true;
}

bool FCircleEffect::Tick()
{
    // Every piece goes out on the first tick, and the false return ends the circle at once.
    SpawnAll(param);
    return false;
}

RefPtr<BlazeShotEffect> FCircleEffect::MakePiece() { return RefPtr<BlazeShotEffect>(new BlazeShotEffect(manager)); }

bool FCircleEffect::SpawnAll(const SkillLevel& level)
{
    const int32_t count = level.count;
    if (count < 1)
        return false;
    for (int32_t i = 0; i < count; ++i)
        SpawnPiece(static_cast<float>(i) * 2.0f / static_cast<float>(count));
    return true;
}

bool FCircleEffect::SpawnPiece(float angle)
{
    if (!owner)
        return false;
    const RefPtr<BlazeShotEffect> piece = MakePiece();
    if (!piece)
        return false;
    piece->SetSpinAngle(angle);
    piece->LoadResources();
    piece->SetParam(param);
    if (!piece->StartAt(owner.Get()))
        return false;
    return manager.Add(piece);
}

RefPtr<BlazeShotEffect> DBlazeEffect::MakePiece() { return RefPtr<BlazeShotEffect>(new DBlazeShotEffect(manager)); }

RefPtr<BlazeShotEffect> HellFireEffect::MakePiece() { return RefPtr<BlazeShotEffect>(new HellShotEffect(manager)); }

WaterBitShotEffect::WaterBitShotEffect(EffectManager& manager) : AreaShotEffect(manager)
{
    SetNames("waterbitshot", "");
    allSides = false;
}

bool WaterBitShotEffect::LoadResources()
{
    SetModel(ModelIdByName("waterbit"));
    return true;
}

bool WaterBitShotEffect::SetParam(const SkillLevel& level)
{
    // A range of 90 gives an orbit radius of 90 and a strike reach of 60; the count becomes the
    // seconds left to live.
    orbitRadius = level.range;
    seconds = level.count;
    hitRadius = level.range * WaterBitReachShare;
    return Effect::SetParam(level);
}

bool WaterBitShotEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3&)
{
    if (!unit)
        return false;
    TakeOwner(unit);
    velocity = Vec3{1.0f, 0.0f, 0.0f};
    pos = from;
    target = from;
    return true;
}

bool WaterBitShotEffect::Tick()
{
    if (!owner || owner->Hp() <= 0.0f)
        return false;
    orbitClock += Battle::StepMilliseconds;
    // The clock wraps only once it is past 1000 ms; with count 3 the third wrap brings seconds to
    // 0 and ends the bit about three seconds in.
    if (orbitClock > OrbitMs) {
        // A new turn: every enemy may be struck again.
        orbitClock -= OrbitMs;
        hitUnits.clear();
        --seconds;
    }
    matrixValid = false;
    if (seconds <= 0)
        return false;
    const float angle = static_cast<float>(orbitClock) * OrbitHalfTurnsPerMs;
    const Vec3 next = AroundPoint(owner->Position(), orbitRadius, angle);
    target = next;
    velocity = next - pos;
    pos = next;
    OnEnd();
    return true;
}

Vec3 WaterBitShotEffect::KnockVector(const Vec3&, const BattleUnit& unit) const
{
    // Measured from the owner, not from the bit, so each victim is pushed straight away from the
    // caster, KnockLength 10 long.
    Vec3 away = unit.Position() - owner->Position();
    away.SetLength(KnockLength);
    return away;
}

bool WaterBitShotEffect::BuildMatrix() { return BuildScaledMatrix(); }

WaterBitEffect::WaterBitEffect(EffectManager& manager) : RepeatEffect(manager)
{
    interval = WaterBitInterval;
    elapsed = WaterBitInterval;
}

bool WaterBitEffect::SetParam(const SkillLevel& level)
{
    RepeatEffect::SetParam(level);
    keepsOwnerBusy = true;
    return true;
}

bool WaterBitEffect::Step()
{
    const RefPtr<WaterBitShotEffect> bit(new WaterBitShotEffect(manager));
    bit->LoadResources();
    bit->SetParam(param);
    // A bit that fails to start ends the effect without using up a count; otherwise the third
    // success takes bitsLeft from 3 to 0 and ends it.
    if (!bit->StartAt(owner.Get()))
        return false;
    manager.Add(bit);
    --bitsLeft;
    return bitsLeft > 0;
}

} // namespace vorn2
