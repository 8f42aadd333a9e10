#pragma once

// The effects that fly: the straight shot that hits where it lands, the
// area shot, the homing missile, the trail shot that cuts along its way and
// the bomb shot that turns into a follow-up where it lands.

#include "base/Geometry.h"
#include "effects/Effect.h"

#include <cstdint>
#include <deque>

namespace vorn2 {

class ShotEffect : public Effect {
public:
    explicit ShotEffect(EffectManager& manager);

    bool Tick() override;
    void Draw(Display& display) override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    // Physical hits on the other sides around the landing point, once.
    void OnEnd() override;
    virtual Vec3 KnockVector(const Vec3& centre, const BattleUnit& unit) const;
    // False when the matrix already matches the position.
    virtual bool BuildMatrix();

    float Speed() const { return speed; }
    const Vec3& Velocity() const { return velocity; }
    float HitRadius() const { return hitRadius; }

protected:
    // A name nobody defined leaves the shot invisible or silent.
    void LoadLook(const char* modelName, const char* soundName);
    // Velocity and Life toward the target at Speed.
    void Aim();
    // Moves a step, landing on the target on the last one.
    void Advance();
    // The flight direction, scaled by HitRadius, at the position; false when
    // the matrix already matches.
    bool BuildScaledMatrix();

    float speed = 9.0f;
    Vec3 velocity;
    Vec3 knockVec;
    Matrix world;
    bool matrixValid = false;
    float hitRadius = 8.0f;
    float knock = 2.0f;
    int32_t soundId = 0;
};

// Its landing is a magic hit on every unit around the point.
class AreaShotEffect : public ShotEffect {
public:
    explicit AreaShotEffect(EffectManager& manager);

    void OnEnd() override;

protected:
    // Strikes every unit within HitRadius of the position on the sides the
    // shot hits, each once, with the shake grown by power.
    void StrikeAround(HitKind kind);

    bool allSides = true;
};

// Leaves in a random direction, steers toward its target unit and slows
// down until it fades; retargets when the target falls.
class HomingEffect : public AreaShotEffect {
public:
    explicit HomingEffect(EffectManager& manager);

    bool Tick() override;
    bool StartFromTo(BattleUnit* from, BattleUnit* to) override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    virtual bool OnReachTarget();

    BattleUnit* TargetUnit() const { return targetUnit.Get(); }

protected:
    // Deceleration and steering follow the speed.
    void SetSpeed(float value);

    RefPtr<BattleUnit> targetUnit;
    float deceleration = 0.0f;
    float steering = 0.0f;
};

// Flies from its owner along the facing that covers the most enemies and
// hits every enemy it passes, once each.
class TrailShotEffect : public ShotEffect {
public:
    using ShotEffect::ShotEffect;

    bool Tick() override;
    void Draw(Display& display) override;
    bool SetParam(const SkillLevel& level) override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    void OnEnd() override;
    bool BuildMatrix() override;
    // A push at right angles to the flight, to the side the unit stands on.
    Vec3 SideKnock(float angle, float length, const Vec3& centre, const BattleUnit& unit) const;

    float Reach() const { return reach; }
    double TrailInterval() const { return trailInterval; }
    int32_t TrailLength() const { return trailLength; }
    // The past world matrices kept for the after-images, oldest first.
    const std::deque<Matrix>& Trail() const { return trail; }

protected:
    // Hits every enemy within HitRadius not hit before, with the kind given.
    void HitPass(HitKind kind);

    float reach = 0.0f;
    double lastTrailTime = 0.0;
    double trailInterval = 0.0;
    int32_t trailLength = 0;
    std::deque<Matrix> trail; // oldest first
};

// Lands on a point chosen near the target and spawns its follow-up there.
class BombShotEffect : public AreaShotEffect {
public:
    using AreaShotEffect::AreaShotEffect;

    bool SetParam(const SkillLevel& level) override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    void OnEnd() override;
    // The follow-up, already launched; none here.
    virtual RefPtr<Effect> MakeChild();

    float Range() const { return range; }

protected:
    float spread = 32.0f;
    float range = 0.0f;
};

} // namespace vorn2
