#pragma once

// Effects that show nothing of their own and act on their first step: the
// recoveries of HP, MP or both on the owner's side, the mana drain of the
// enemies around, the genocide that strikes every enemy, and the random
// effect that launches one of fourteen attacks in its place.

#include "effects/BlastBases.h"

#include <cstdint>

namespace vorn2 {

// Each ally in range regains pow x its own maximum HP.
class HRecoverEffect : public AreaStatusEffect {
public:
    using AreaStatusEffect::AreaStatusEffect;
    bool ApplyToUnit(BattleUnit& unit) override;
};

// Each ally in range regains pow x its own maximum MP.
class MRecoverEffect : public AreaStatusEffect {
public:
    using AreaStatusEffect::AreaStatusEffect;
    bool ApplyToUnit(BattleUnit& unit) override;
};

// Each ally in range regains pow x both its own maxima.
class FRecoverEffect : public AreaStatusEffect {
public:
    using AreaStatusEffect::AreaStatusEffect;
    bool ApplyToUnit(BattleUnit& unit) override;
};

// Sounds "down"; each enemy in range loses pow x its own maximum MP.
class MDownEffect : public AreaStatusEffect {
public:
    explicit MDownEffect(EffectManager& manager);

    void OnEnd() override;
    bool ApplyToUnit(BattleUnit& unit) override;

private:
    int32_t soundId = -1;
};

// A physical hit on every enemy of the battle, at any distance.
class GenocideEffect : public Effect {
public:
    explicit GenocideEffect(EffectManager& manager);

    bool Tick() override;
    // Holds the owner; the points do not matter.
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    void OnEnd() override;
};

// Launches an attack picked from the manager's random pool in its own
// place and ends on its first step.
class RndEffect : public Effect {
public:
    using Effect::Effect;

    bool Tick() override;
    bool LoadResources() override;
    bool SetParam(const SkillLevel& level) override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;

private:
    SkillLevel param;
};

} // namespace vorn2
