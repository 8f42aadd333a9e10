#pragma once

// A unit's attacks: the weapons it holds as a list ordered by reach, the
// choice among them, the start, update and firing of an attack (an effect,
// or the melee sweep of a weapon without one) and the special attacks.

#include "battle/BattleQueries.h"
#include "battle/MeleeSweep.h"
#include "data/SkillTable.h"

#include <cstdint>
#include <vector>

namespace vorn2 {

class Battle;
class BattleUnit;
class EffectCreator;
class SpriteQuad;

// One attack option made from an item.
struct SkillListEntry {
    int32_t itemId = 0;
    // The character action the attack plays; 0: the state's slot action.
    int32_t action = 0;
    // Null for a melee weapon.
    const EffectCreator* creator = nullptr;
    float reach = 0.0f;
    float closeRange = 0.0f;
    SkillLevel params;

    // False for an item that is no weapon; chain receives the item it chains to.
    bool Setup(int32_t item, BattleUnit& unit, int32_t& chain, bool primary);
    float Cost(int32_t level) const;
    bool Usable(const BattleUnit& unit) const;
    bool CanReach(const BattleUnit* target, const BattleUnit& unit) const;
    bool InRange(const BattleUnit* target, const BattleUnit& unit) const;
    bool CanHit(const BattleUnit* target, const BattleUnit& unit) const;
};

// The unit's weapons in ascending reach (nearly equal reaches by cost), the
// current one, and the extra entry of a one-off attack.
class SkillList {
public:
    static constexpr int MaxEntries = 16;
    // Chains end after this many links even without a repeated item.
    static constexpr int MaxChainDepth = 16;

    bool Add(int32_t item, BattleUnit& unit, bool primary);
    const SkillListEntry& Current() const;
    int Count() const { return static_cast<int>(entries.size()); }
    const std::vector<SkillListEntry>& Entries() const { return entries; }
    bool PickRandomUsable(BattleUnit& unit);
    bool ChooseFor(BattleUnit* target, const BattleUnit& unit);
    bool PickFirstUsable(const BattleUnit& unit);
    bool SetExtra(int32_t item, BattleUnit& unit);

private:
    // The item's chain first, unless it was visited on the way here.
    bool AddChained(int32_t item, BattleUnit& unit, bool primary, std::vector<int32_t>& visited);
    void Insert(const SkillListEntry& entry);

    std::vector<SkillListEntry> entries;
    // Index into entries, or ExtraIndex for the extra entry.
    int current = -1;
    SkillListEntry extra;
    static constexpr int ExtraIndex = -2;
};

// The special attack being prepared or played.
struct SpecialSkill {
    int32_t skillId = 0;
    int32_t action = 0;
    // The item whose icon the unit holds while the special plays; 0: none.
    int32_t iconItem = 0;
    float shake = 0.0f;
    SkillLevel params;
    const EffectCreator* creator = nullptr;

    bool Setup(int32_t id, int32_t level, BattleUnit& unit);
};

class WeaponControl : public WeaponReach {
public:
    static constexpr double SwitchInterval = 500.0;

    WeaponControl(BattleUnit& owner, Battle& battle);

    // Once: the equipped weapon, body and accessory, then the default weapons.
    int BuildSkillList();
    bool ChooseWeapon(BattleUnit* target);
    bool StartAttack();
    bool UpdateAttack(int32_t stateTimer);
    void FireAttack();
    void LaunchEffect();
    bool StartSpecial(int32_t skillId, int32_t level);
    bool FireSpecial();

    bool InRange(const BattleUnit& target) const override;
    bool CanReach(const BattleUnit& target) const override;
    bool CurrentUsable() const;
    bool CanHitTarget() const;
    bool PickFirstUsable() { return list.PickFirstUsable(owner); }
    bool SelectExtra(int32_t item) { return list.SetExtra(item, owner); }
    int32_t AttackAction() const;
    // The icon the unit holds: the special's while it plays one that has an
    // icon, else the current weapon's; null without one.
    const SpriteQuad* Icon() const;

    const SkillList& List() const { return list; }
    const SpecialSkill& Special() const { return special; }
    const SweepHit& Sweep() const { return sweep; }

private:
    BattleUnit& owner;
    Battle& battle;
    SkillList list;
    SweepHit sweep;
    int32_t switchRate = 0;
    double lastSwitch = 0.0;
    SpecialSkill special;
};

} // namespace vorn2
