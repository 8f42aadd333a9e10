#pragma once

// The face of the effects that the battle drives: the effect manager lives
// above the battle and is handed to it by the application.

#include "base/Geometry.h"
#include "base/RefCounted.h"
#include "battle/DamageNumbers.h"
#include "data/SkillTable.h"

#include <string>

namespace vorn2 {

class Battle;
class BattleUnit;
class Display;
class FieldUnit;

// One running effect; the effect kinds derive from it.
class Effect : public RefCounted {
public:
    // False once the effect has ended and is to be dropped.
    virtual bool Tick(Battle& battle) = 0;
    virtual void Draw(Display& display) = 0;
};

// Makes the effects of one registered name; owned by the registry. A use
// costs MpCost x (1 + level x LevelCostRate) MP.
class EffectCreator {
public:
    static constexpr float DefaultLevelCostRate = 0.05f;

    EffectCreator() = default;
    EffectCreator(const EffectCreator&) = delete;
    EffectCreator& operator=(const EffectCreator&) = delete;
    virtual ~EffectCreator() = default;

    float CostAt(int level) const { return mpCost * (1.0f + static_cast<float>(level) * levelCostRate); }
    float MpCost() const { return mpCost; }
    float LevelCostRate() const { return levelCostRate; }
    void SetCost(float mp, float rate)
    {
        mpCost = mp;
        levelCostRate = rate;
    }

private:
    float levelCostRate = DefaultLevelCostRate;
    float mpCost = 0.0f;
};

class EffectSystem {
public:
    virtual ~EffectSystem() = default;

    virtual void RegisterAll() = 0;
    // The creator registered under exactly that name; null without one.
    virtual const EffectCreator* FindCreator(const std::string& name) = 0;
    // A weapon's attack (the unit has paid the MP): an effect of the creator
    // with the level's values, started from the unit to the target and
    // added. False when it could not start; nothing is added then.
    virtual bool LaunchEffect(const EffectCreator& creator, const SkillLevel& level, BattleUnit& unit,
                              BattleUnit& target) = 0;
    // A special attack started at the unit; a positive shake shakes the
    // display with that strength for 512 ms. False when it could not start.
    virtual bool FireSpecial(const EffectCreator& creator, const SkillLevel& level, BattleUnit& unit,
                             float shake) = 0;
    virtual void Add(const RefPtr<Effect>& effect) = 0;
    virtual void Tick(Battle& battle) = 0;
    virtual void Draw(Display& display) = 0;
    virtual void Clear() = 0;
    virtual void SpawnErase(FieldUnit& unit) = 0;
    virtual void SpawnLightbits(const Vec3& point, int count) = 0;
    virtual void SpawnSelfBomb(FieldUnit& unit, float power, float radius) = 0;
    // The rising numbers and the timed icons ("levup") over units.
    virtual DamageNumbers& Numbers() = 0;
    virtual IconOverlayList& Icons() = 0;
};

// The effects while none are registered: no effect runs and nothing is
// drawn; numbers and icons are kept and age, so hits still show in dumps.
class NullEffectSystem : public EffectSystem {
public:
    void RegisterAll() override {}
    const EffectCreator* FindCreator(const std::string&) override { return nullptr; }
    bool LaunchEffect(const EffectCreator&, const SkillLevel&, BattleUnit&, BattleUnit&) override { return false; }
    bool FireSpecial(const EffectCreator&, const SkillLevel&, BattleUnit&, float) override { return false; }
    void Add(const RefPtr<Effect>&) override {}
    void Tick(Battle&) override
    {
        numbers.Tick();
        icons.Tick();
    }
    void Draw(Display&) override {}
    void Clear() override
    {
        numbers.Clear();
        icons.Clear();
    }
    void SpawnErase(FieldUnit&) override {}
    void SpawnLightbits(const Vec3&, int) override {}
    void SpawnSelfBomb(FieldUnit&, float, float) override {}
    DamageNumbers& Numbers() override { return numbers; }
    IconOverlayList& Icons() override { return icons; }

private:
    DamageNumbers numbers;
    IconOverlayList icons;
};

} // namespace vorn2
