#pragma once

// Hits, heals and drains between two units: evasion, damage from the stats,
// the party's morale and a random spread, knock-back, and what a kill and a
// damaging hit bring (morale, kills, MP, curse and experience).

#include "base/Geometry.h"

#include <cstdint>

namespace vorn2 {

class Battle;
class BattleUnit;

// The behaviour triggers a hit fires on a unit.
enum class HitTrigger : int32_t {
    Dead = 1,
    LevelUp = 2,
    Revive = 3,
    Avoid = 5,
    Counter = 6,
    Antimagic = 7,
};

// An attacker and a target, made on the stack for one hit; it holds no
// references. Attacker and target may be the same unit. Hits and heals do
// nothing on a target at 0 HP; ApplyDamage, LoseMp and ApplyKillBrave do not
// check it.
class HitPair {
public:
    static constexpr int32_t LevelUpIconSteps = 100;

    HitPair(BattleUnit* attacker, BattleUnit* target) : attacker(attacker), target(target) {}

    // The attacker's party brave x 0.005; 0.01 without a party.
    float BraveFactor() const;
    // False when the hit did not land: the target was down or evaded it.
    bool HitPhysical(float power, const Vec3& knockDir, float stagger);
    bool HitMagic(float power, const Vec3& knockDir, float stagger);
    // The target counters by its "counter" percent, else a physical hit.
    void HitCounterable(float power, const Vec3& knockDir, float stagger);
    // rate x the target's maximum HP, without evasion or morale.
    void HitRatio(float rate, const Vec3& knockDir, float stagger);
    // MP from target to attacker, a physical hit, then the attacker gains
    // the target's remaining HP.
    void HitDrain(float power, const Vec3& knockDir, float stagger);
    // Modifiers, the floor of 1, knock-back, the kill, curse and experience;
    // returns what the damage number gave.
    int ApplyDamage(float damage, float stagger, const Vec3& knockDir);

    // Shares of the attacker's maxima given to the target.
    void HealBoth(float rate);
    void HealHp(float rate);
    void HealMp(float rate);
    void HealByMagic(float power);
    void HealAmount(int amount);
    static void HealMpAmount(BattleUnit& unit, int amount);
    static void BurnMp(BattleUnit& unit, float rate);
    static int LoseMp(BattleUnit& unit, int amount, int32_t row);

    // The fading "erase" effect at the target.
    void ShowEvade();
    void ApplyKillBrave();

private:
    bool TargetLives() const;
    // 0.9 to 1.0, one draw.
    static float Spread();
    static bool Roll(int32_t percent);
    void ApplyCurse(float damage);
    void GainExperience(bool killed);

    BattleUnit* attacker;
    BattleUnit* target;
};

// Plays "heal" at the listener.
void PlayHealSound(Battle& battle);

} // namespace vorn2
