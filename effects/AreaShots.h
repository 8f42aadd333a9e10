#pragma once

// The magic projectiles that strike an area where they arrive: the fire
// ball, the ice shard and the thunderbolt hit there themselves; the falling
// rock and the fluttering feather set off a blast where they come down.

#include "effects/ShotBases.h"

namespace vorn2 {

// Hits every side around its landing point, its own side too.
class FireEffect : public AreaShotEffect {
public:
    explicit FireEffect(EffectManager& manager);

    bool LoadResources() override;
};

// Slower; hits a fifth harder than its power with a shake that does not
// grow with it.
class IceEffect : public AreaShotEffect {
public:
    static constexpr float PowerFactor = 1.2f;

    explicit IceEffect(EffectManager& manager);

    bool LoadResources() override;
    void OnEnd() override;
};

// A rock that falls onto its target from 400 above in 50 steps, whatever
// the launch point, and leaves a heat blast that spares the owner's side.
class CometEffect : public AreaShotEffect {
public:
    static constexpr int32_t FallSteps = 50;
    static constexpr float FallHeight = 400.0f;
    static constexpr float BlastRadius = 96.0f;

    explicit CometEffect(EffectManager& manager);

    bool LoadResources() override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    void Draw(Display& display) override;
    void OnEnd() override;
};

// A feather that spirals down onto its target in 25 steps and leaves a
// noise blast there.
class FeatherEffect : public AreaShotEffect {
public:
    static constexpr int32_t FallSteps = 25;
    static constexpr float BlastRadius = 96.0f;

    explicit FeatherEffect(EffectManager& manager);

    bool LoadResources() override;
    bool Tick() override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    void OnEnd() override;

    // Half-turns around the target.
    float SpinAngle() const { return spinAngle; }

private:
    // Where the feather hangs with the steps left: 16 up and 4 aside a step.
    Vec3 HangingPoint(float stepsLeft) const;

    float spinAngle = 0.0f;
};

// A bolt that stands on its target, grows to full size over 15 steps and
// then strikes the other sides there.
class ThunderEffect : public AreaShotEffect {
public:
    explicit ThunderEffect(EffectManager& manager);

    bool LoadResources() override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    void Draw(Display& display) override;

    // The share of its full size the bolt is drawn at now.
    float GrowthFraction() const;

private:
    float growSteps = 15.0f;
};

} // namespace vorn2
