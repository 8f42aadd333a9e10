// The bomb-shot family: bomb, ball, wave and dark bomb.

#include "effects/BombShots.h"

#include "battle/BattleUnit.h"
#include "effects/Blasts.h"
#include "effects/EffectManager.h"
#include "effects/Shots.h"

namespace vorn2 {
namespace {

constexpr float BombSpeedFactor = 0.5f;
constexpr float BombSpread = 64.0f;
constexpr float BombBlastKnock = 2.0f;
// Five turns a second: a half-turn every 100 ms.
constexpr double BombSpinPerMs = 0.01;
constexpr float BallSpread = 80.0f;
constexpr float WavePush = 5.0f;
constexpr float WaveBlastKnock = 3.0f;
constexpr float DarkSpeedFactor = 0.4f;
constexpr float DarkSpread = 48.0f;
// Six drain shots 44 out, 60 degrees apart, the first 30 degrees from direction 0.
constexpr int DarkDrainShots = 6;
constexpr float DarkDrainReach = 44.0f;
// Six steps of a third of a half-turn make one full turn, so the spokes close the circle.
constexpr float DarkFirstDrainAngle = 1.0f / 6.0f;
constexpr float DarkDrainStep = 1.0f / 3.0f;

// The child when its launch succeeded; otherwise none, and it is let go.
RefPtr<Effect> Launched(const RefPtr<Effect>& child, BattleUnit* owner, const Vec3& from, const Vec3& to)
{
    if (!child->Launch(owner, from, to))
        return nullptr;
    return child;
}

} // namespace

BombEffect::BombEffect(EffectManager& manager) : BombShotEffect(manager)
{
    // Halves whatever speed BombShotEffect set; the spread becomes the heat blast's maximum radius
    // in MakeChild.
    speed *= BombSpeedFactor;
    spread = BombSpread;
}

bool BombEffect::LoadResources()
{
    LoadLook("bomb", "bomb");
    return true;
}

bool BombEffect::BuildMatrix()
{
    // Built at most once until matrixValid is cleared. The angle comes from battle time, so every
    // bomb in flight shows the same spin.
    if (matrixValid)
        return false;
    world = Matrix::Identity();
    world.RotateZ(static_cast<float>(Field().Time() * BombSpinPerMs));
    world.Translate(pos.x, pos.y, pos.z);
    matrixValid = true;
    return true;
}

RefPtr<Effect> BombEffect::MakeChild()
{
    RefPtr<HeatBlastEffect> blast(new HeatBlastEffect(manager));
    blast->LoadResources();
    // The heat look hits every side, the owner's included; a failed launch returns null and the
    // blast is released.
    blast->SetRadiusAndKnock(spread, BombBlastKnock);
    return Launched(blast, owner.Get(), pos, target);
}

BallEffect::BallEffect(EffectManager& manager) : BombEffect(manager) { spread = BallSpread; }

bool BallEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    // Calls ShotEffect's launch directly, skipping any launch of the bomb classes in between.
    return ShotEffect::Launch(unit, from, to);
}

RefPtr<Effect> BallEffect::MakeChild()
{
    RefPtr<Effect> flare(new BFlareEffect(manager));
    flare->SetNames("b_flare", "");
    flare->LoadResources();
    // The flare gets the ball's power and spread as the first two level fields.
    flare->SetParam({power, spread, 0});
    return Launched(flare, owner.Get(), pos, target);
}

WaveEffect::WaveEffect(EffectManager& manager) : BombShotEffect(manager) {}

bool WaveEffect::Tick()
{
    // When the shot's own step ends it, OnEnd is not called a second time here; otherwise the wave
    // bursts early once it is within spread.
    if (!ShotEffect::Tick())
        return false;
    if (pos.Distance(target) > spread)
        return true;
    OnEnd();
    return false;
}

bool WaveEffect::LoadResources()
{
    LoadLook("wave", "water");
    return true;
}

RefPtr<Effect> WaveEffect::MakeChild()
{
    RefPtr<WaterBlastEffect> blast(new WaterBlastEffect(manager));
    blast->LoadResources();
    // The shot's knockVec sets the roll direction at length 5; the blast swells to spread and
    // knocks with 3.
    Vec3 push = knockVec;
    push.SetLength(WavePush);
    blast->Configure(push, spread, WaveBlastKnock);
    return Launched(blast, owner.Get(), pos, target);
}

DarkEffect::DarkEffect(EffectManager& manager) : BombShotEffect(manager)
{
    speed *= DarkSpeedFactor;
    spread = DarkSpread;
}

void DarkEffect::OnEnd()
{
    // The area hit comes first; the drains need an owner, so without one only that hit happens.
    AreaShotEffect::OnEnd();
    if (!owner)
        return;
    const SkillLevel param{power, 0.0f, 0};
    // The spokes start 44 along -y, turn 30 degrees, then turn 60 degrees after each shot.
    Vec3 spoke{0.0f, -DarkDrainReach, 0.0f};
    spoke.RotateXY(DarkFirstDrainAngle);
    for (int shot = 0; shot < DarkDrainShots; ++shot) {
        Vec3 end = pos + spoke;
        // Aimed at the ground under each spoke's end, raised by half the owner's height.
        end.z = Field().HeightAt(end.x, end.y) + owner->Height() * 0.5f;
        RefPtr<Effect> drain(new DrainShotEffect(manager));
        drain->LoadResources();
        drain->SetParam(param);
        // A drain whose launch fails is dropped rather than added.
        if (drain->Launch(owner.Get(), pos, end))
            manager.Add(drain);
        spoke.RotateXY(DarkDrainStep);
    }
}

bool DarkEffect::LoadResources()
{
    LoadLook("dark", "bomb");
    return true;
}

} // namespace vorn2
