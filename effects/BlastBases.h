#pragma once

// The effects that do not fly: the growing blast, the repeater that acts at
// intervals beside its owner, the one-step area status on the owner's side
// and the sparks shown at a unit (the evade fade and the heal sparkles).

#include "base/Geometry.h"
#include "effects/Effect.h"

#include <cstdint>

namespace vorn2 {

// What a blast family member looks like and how it hits: its model and
// sound names (no model for a null name) and its numbers.
struct BlastLook {
    const char* model;
    const char* sound;
    float shake;
    float knockScale;
    float growth;
    bool allSides;
};

// A sphere growing at a point by Growth a step up to MaxRadius; every step
// it hits each unit it reaches once.
class BlastEffect : public Effect {
public:
    explicit BlastEffect(EffectManager& manager);
    BlastEffect(EffectManager& manager, const BlastLook& look);

    // The look's model and sound.
    bool LoadResources() override;

    bool Tick() override;
    void Draw(Display& display) override;
    bool SetParam(const SkillLevel& level) override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    // The hit pass, run on every step.
    void OnEnd() override;
    float Radius() const override { return radius; }

    // From the centre to the unit, KnockScale long (zero at the centre).
    virtual Vec3 KnockVector(const Vec3& centre, const BattleUnit& unit) const;
    void SetRadiusAndKnock(float maximum, float knock);

    float MaxRadius() const { return maxRadius; }
    float Growth() const { return growth; }
    float KnockScale() const { return knockScale; }
    bool HitsAllSides() const { return allSides; }
    // Effects that set a blast off as their follow-up may spare the owner's side.
    void SetAllSides(bool value) { allSides = value; }

protected:
    // Grows the radius for this step, never beyond the maximum.
    void Grow();
    // The living units inside the radius on the sides the blast hits.
    void CollectTargets(std::vector<BattleUnit*>& units, float reach);
    float radius = 0.0f;
    float maxRadius = 48.0f;
    float knockScale = 2.0f;
    float growth = 6.0f;
    bool allSides = true;
    int32_t soundId = -1;
    const BlastLook* look = nullptr;
};

// An invisible driver beside its owner that performs a step every Interval
// ms of battle time until its count is used up or its owner dies; while it
// lives it may keep its owner busy.
class RepeatEffect : public Effect {
public:
    explicit RepeatEffect(EffectManager& manager);

    bool Tick() override;
    bool SetParam(const SkillLevel& level) override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    // Counts one step down; false on the last.
    virtual bool Step();
    // Launches the effect from here at a random enemy within the range and
    // adds it; with no enemy the count still goes down.
    virtual bool FireAtRandomEnemy(const RefPtr<Effect>& effect, float range);

    int32_t Remaining() const { return remaining; }

protected:
    double elapsed = 0.0;
    double interval = 0.0;
    SkillLevel param;
    int32_t remaining = 0;
    bool keepsOwnerBusy = true;
};

// Applies something to every living unit of the owner's side around a
// point, in one step.
class AreaStatusEffect : public Effect {
public:
    using Effect::Effect;

    bool Tick() override;
    bool SetParam(const SkillLevel& level) override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    void OnEnd() override;
    virtual bool ApplyToUnit(BattleUnit& unit);

protected:
    SkillLevel param;
};

// A short visual at a unit: the fade of an evaded hit or a heal sparkle.
// Its Life is a duration in ms.
class UnitSparkEffect : public Effect {
public:
    enum Mode : int32_t { Erase = 0, Lightbit = 1 };

    explicit UnitSparkEffect(EffectManager& manager);

    bool Tick() override;
    void Draw(Display& display) override;
    bool StartErase(BattleUnit& unit);
    bool StartLightbit(BattleUnit& unit);

    int32_t SparkMode() const { return mode; }
    float Scale() const { return scale; }
    float Rise() const { return rise; }

private:
    int32_t mode = Erase;
    Matrix local;
    Matrix unitMatrix;
    bool localValid = false;
    double elapsed = 0.0;
    float scale = 0.0f;
    float rise = 0.0f;
    float riseRate = 0.0f;
};

} // namespace vorn2
