#pragma once

// The blasts that appear at a point and expand there: bursts, shock waves,
// flares, splashes, blade edges, the crescent and the rolling water blast.

#include "effects/BlastBases.h"

namespace vorn2 {

// The arc of directions from one angle to another (half-turns), lowered by
// 2 when it reaches past 2; a direction in [0, 2) lies in it as it is or
// lowered by 2.
struct AngleArc {
    AngleArc(float from, float to);
    bool Contains(float direction) const;

    float low;
    float high;
};

// Physical hits whose shake grows with the power: (Power + 1) x Shake x 0.5.
class BurstBlastEffect : public BlastEffect {
public:
    explicit BurstBlastEffect(EffectManager& manager);
    BurstBlastEffect(EffectManager& manager, const BlastLook& look, HitKind hit = HitKind::Physical);

    void OnEnd() override;

protected:
    float HitShake() const { return (power + 1.0f) * shake * 0.5f; }

    HitKind hitKind = HitKind::Physical;
};

class BurstEffect : public BurstBlastEffect {
public:
    explicit BurstEffect(EffectManager& manager);
};

class BWaveEffect : public BurstBlastEffect {
public:
    explicit BWaveEffect(EffectManager& manager);
};

class BEdgeEffect : public BurstBlastEffect {
public:
    explicit BEdgeEffect(EffectManager& manager);
};

// Knocks nobody back.
class ShockWaveEffect : public BurstBlastEffect {
public:
    explicit ShockWaveEffect(EffectManager& manager);
};

// The blast of a dying self-bomber: hits every side.
class SelfBombEffect : public BurstBlastEffect {
public:
    explicit SelfBombEffect(EffectManager& manager);
};

// Takes Power times each target's maximum HP.
class DSlashEffect : public BurstBlastEffect {
public:
    explicit DSlashEffect(EffectManager& manager);
};

// A crescent that hits only within half a turn of its owner's best facing.
class HalfMoonEffect : public BurstBlastEffect {
public:
    explicit HalfMoonEffect(EffectManager& manager);

    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    void OnEnd() override;
    void Draw(Display& display) override;

    float Facing() const { return facing; }

private:
    float facing = 0.0f;
    AngleArc arc{0.0f, 0.0f};
};

// Magic blasts.
class FlareBlastEffect : public BlastEffect {
public:
    explicit FlareBlastEffect(EffectManager& manager);

protected:
    FlareBlastEffect(EffectManager& manager, const BlastLook& look);
};

class BFlareEffect : public FlareBlastEffect {
public:
    explicit BFlareEffect(EffectManager& manager);
};

class WNoiseEffect : public FlareBlastEffect {
public:
    explicit WNoiseEffect(EffectManager& manager);
};

class HeatBlastEffect : public BlastEffect {
public:
    explicit HeatBlastEffect(EffectManager& manager);
};

class NoahSplashEffect : public BlastEffect {
public:
    explicit NoahSplashEffect(EffectManager& manager);
};

class SplashEffect : public BlastEffect {
public:
    explicit SplashEffect(EffectManager& manager);
};

// A blast that rolls from its launch point to its target while it swells,
// pushing units along its drift.
class WaterBlastEffect : public BlastEffect {
public:
    explicit WaterBlastEffect(EffectManager& manager);

    // Called by the spawner before the launch.
    void Configure(const Vec3& direction, float maximum, float knock);
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    bool Tick() override;
    Vec3 KnockVector(const Vec3& centre, const BattleUnit& unit) const override;

private:
    Vec3 drift;
    Vec3 velocity;
};

} // namespace vorn2
