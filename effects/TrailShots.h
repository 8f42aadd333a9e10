#pragma once

// The trail shots: the charging beast that throws its victims aside, the
// spirit that pushes its owner back and its victims on, its fish variant
// that hits with magic, and the wind blade.

#include "effects/ShotBases.h"

namespace vorn2 {

// Leaves an after-image trail and throws each victim to the side of its
// path the victim stands on.
class BeastShotEffect : public TrailShotEffect {
public:
    explicit BeastShotEffect(EffectManager& manager);

    bool LoadResources() override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    Vec3 KnockVector(const Vec3& centre, const BattleUnit& unit) const override;

    float FlightAngle() const { return flightAngle; }

protected:
    float flightAngle = 0.0f;
};

// Slower and wider; its owner recoils at the launch and its victims are
// thrown forward.
class HiSpiritEffect : public TrailShotEffect {
public:
    explicit HiSpiritEffect(EffectManager& manager);

    bool LoadResources() override;
    bool SetParam(const SkillLevel& level) override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
};

// The spirit's fish variant: its hits are magic.
class IwasiEffect : public HiSpiritEffect {
public:
    using HiSpiritEffect::HiSpiritEffect;

    bool LoadResources() override;
    void OnEnd() override;
};

// A narrow blade without knock-back or trail.
class WindEffect : public TrailShotEffect {
public:
    explicit WindEffect(EffectManager& manager);

    bool LoadResources() override;
    bool SetParam(const SkillLevel& level) override;
};

} // namespace vorn2
