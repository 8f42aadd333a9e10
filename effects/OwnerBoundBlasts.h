#pragma once

// The blasts that stay with their owner and hold it busy while they live:
// the sickle that sweeps once around it and drains what it cuts, the crimson
// triangle that strikes again every interval, and the healing mist.

#include "effects/BlastBases.h"

namespace vorn2 {

// Blasts that follow their owner every step and end at once when the owner
// is gone or has no HP left.
class OwnerBoundBlast : public BlastEffect {
public:
    OwnerBoundBlast(EffectManager& manager, const BlastLook& look);

    // The blast's launch, then the owner is held busy.
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;

protected:
    // False when the owner is gone; otherwise the effect moves to it.
    bool FollowOwner();
};

class SickleEffect : public OwnerBoundBlast {
public:
    static constexpr float SweepRate = 0.04f;

    explicit SickleEffect(EffectManager& manager);

    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    bool Tick() override;
    void OnEnd() override;
    void Draw(Display& display) override;

    float SweepStart() const { return sweepStart; }
    float Swept() const { return swept; }

protected:
    float sweepStart = 0.0f;
    float swept = 0.0f;
    float sweepOffset = -1.0f;
    float sweepEnd = 2.0f;
};

// Blasts that act once every Interval ms for IntervalCount intervals.
class IntervalBlast : public OwnerBoundBlast {
public:
    IntervalBlast(EffectManager& manager, const BlastLook& look, double interval);

    bool SetParam(const SkillLevel& level) override;

protected:
    // Counts 20 ms; true (restarting the count) when an interval is complete.
    bool IntervalDone();

    int32_t intervalCount = 1;
    double interval;
    double elapsed = 0.0;
};

class CrimsonEffect : public IntervalBlast {
public:
    explicit CrimsonEffect(EffectManager& manager);

    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    bool Tick() override;
    void Draw(Display& display) override;

private:
    double startTime = 0.0;
};

class HealMistEffect : public IntervalBlast {
public:
    explicit HealMistEffect(EffectManager& manager);

    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    bool Tick() override;
    // The heal pass on the owner's side.
    void OnEnd() override;
};

} // namespace vorn2
