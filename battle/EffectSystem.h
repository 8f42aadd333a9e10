#pragma once

// The face of the effects that the battle drives: the effect manager lives
// above the battle and is handed to it by the application. The rising numbers
// and timed icons belong to the effects and are reached through this face.

#include "base/Geometry.h"
#include "battle/DamageNumbers.h"
#include "data/SkillTable.h"

#include <string>

namespace vorn2 {

class Battle;
class BattleUnit;
class Display;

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
    static constexpr double SpecialShakeMilliseconds = 512.0;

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
    // display with that strength for 512 ms. False for a unit without HP or
    // an effect that could not start.
    virtual bool FireSpecial(const EffectCreator& creator, const SkillLevel& level, BattleUnit& unit,
                             float shake) = 0;
    // One battle step of every live effect, then of the numbers and icons.
    virtual void Tick(Battle& battle) = 0;
    virtual void Draw(Display& display) = 0;
    // Drops every live effect, number and timed icon; the registry stays.
    virtual void Clear() = 0;
    // The fade of an evaded hit at the unit; false when none was added.
    virtual bool SpawnErase(BattleUnit& unit) = 0;
    // Up to count heal sparkles at the unit; the number added.
    virtual int SpawnLightbits(BattleUnit& unit, int count) = 0;
    // The blast of a dying self-bomber with the skill's pow and range; false
    // when a value is 0 or less or the blast could not start.
    virtual bool SpawnSelfBomb(BattleUnit& unit, float power, float range) = 0;

    DamageNumbers& Numbers() { return numbers; }
    const DamageNumbers& Numbers() const { return numbers; }
    IconOverlayList& Icons() { return icons; }
    const IconOverlayList& Icons() const { return icons; }

protected:
    DamageNumbers numbers;
    IconOverlayList icons;
};

// The effects while none are registered: nothing runs or is drawn but the
// numbers and icons.
class NullEffectSystem : public EffectSystem {
public:
    void RegisterAll() override {}
    const EffectCreator* FindCreator(const std::string&) override { return nullptr; }
    bool LaunchEffect(const EffectCreator&, const SkillLevel&, BattleUnit&, BattleUnit&) override { return false; }
    bool FireSpecial(const EffectCreator&, const SkillLevel&, BattleUnit&, float) override { return false; }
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
    bool SpawnErase(BattleUnit&) override { return false; }
    int SpawnLightbits(BattleUnit&, int) override { return 0; }
    bool SpawnSelfBomb(BattleUnit&, float, float) override { return false; }
};

} // namespace vorn2
