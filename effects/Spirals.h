#pragma once

// The pieces that circle instead of flying straight and the effects that
// release them: the blaze spiral and its hell and dark variants, the fire
// circles that set a ring of them loose, and the water bits that orbit
// their owner.

#include "effects/BlastBases.h"
#include "effects/ShotBases.h"

#include <cstdint>

namespace vorn2 {

// Spirals outward from where it starts, turning a little every step, and
// strikes what it sweeps over once; it ends once past MaxSpiralRadius.
class BlazeShotEffect : public AreaShotEffect {
public:
    static constexpr float SpinRate = 0.04f;
    static constexpr float KnockLength = 3.0f;

    explicit BlazeShotEffect(EffectManager& manager);

    bool Tick() override;
    bool LoadResources() override;
    // The level's range is the largest radius, 0 included.
    bool SetParam(const SkillLevel& level) override;
    // The start point is the centre of the spiral.
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    // Outward from the centre through the piece, whatever the unit.
    Vec3 KnockVector(const Vec3& centre, const BattleUnit& unit) const override;
    bool BuildMatrix() override;

    // Where around the centre the spiral starts, in half-turns.
    void SetSpinAngle(float angle) { spinAngle = angle; }
    float SpinAngle() const { return spinAngle; }
    float SpiralRadius() const { return spiralRadius; }
    float MaxSpiralRadius() const { return maxSpiralRadius; }

protected:
    float spinAngle = 0.0f;
    float spiralRadius = 0.0f;
    float maxSpiralRadius = 100.0f;
};

// A blaze that strikes physically on every side but its caster's own.
class HellShotEffect : public BlazeShotEffect {
public:
    explicit HellShotEffect(EffectManager& manager);

    // The caster is marked hit before it starts, so its own fire spares it.
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    void OnEnd() override;
};

// A hell blaze of the dark look that strikes enemies only.
class DBlazeShotEffect : public HellShotEffect {
public:
    explicit DBlazeShotEffect(EffectManager& manager);

    bool LoadResources() override;
};

// Releases the level's count of blaze pieces evenly around its owner at
// once and ends; it never keeps its owner busy.
class FCircleEffect : public RepeatEffect {
public:
    using RepeatEffect::RepeatEffect;

    bool Tick() override;
    bool SetParam(const SkillLevel& level) override;
    // A new piece, not yet loaded; none stops the circle.
    virtual RefPtr<BlazeShotEffect> MakePiece();

    // The count's pieces evenly around the full turn; false for none.
    bool SpawnAll(const SkillLevel& level);
    // One piece starting at the angle (half-turns) around the owner.
    bool SpawnPiece(float angle);
};

class DBlazeEffect : public FCircleEffect {
public:
    using FCircleEffect::FCircleEffect;

    RefPtr<BlazeShotEffect> MakePiece() override;
};

class HellFireEffect : public FCircleEffect {
public:
    using FCircleEffect::FCircleEffect;

    RefPtr<BlazeShotEffect> MakePiece() override;
};

// Orbits its owner once a second at the level's range for the level's
// count of seconds, striking each enemy it passes once a second; it
// vanishes when its owner falls.
class WaterBitShotEffect : public AreaShotEffect {
public:
    static constexpr double OrbitMs = 1000.0;
    static constexpr float KnockLength = 10.0f;

    explicit WaterBitShotEffect(EffectManager& manager);

    bool Tick() override;
    bool LoadResources() override;
    bool SetParam(const SkillLevel& level) override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    // Away from the owner.
    Vec3 KnockVector(const Vec3& centre, const BattleUnit& unit) const override;
    bool BuildMatrix() override;

    float OrbitRadius() const { return orbitRadius; }
    int32_t Seconds() const { return seconds; }

protected:
    float orbitRadius = 0.0f;
    int32_t seconds = 0;
    double orbitClock = 0.0;
};

// Releases three water bits a third of a second apart, the first on its
// first step, holding its owner busy meanwhile.
class WaterBitEffect : public RepeatEffect {
public:
    static constexpr int32_t Bits = 3;

    explicit WaterBitEffect(EffectManager& manager);

    bool SetParam(const SkillLevel& level) override;
    bool Step() override;

    int32_t BitsLeft() const { return bitsLeft; }

protected:
    int32_t bitsLeft = Bits;
};

} // namespace vorn2
