// A unit's weapons and special attacks: the list by reach, the choice, and
// starting, updating and firing an attack.

#include "battle/UnitWeapons.h"

#include "base/NameRegistry.h"
#include "base/StringHelpers.h"
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/BattleUnit.h"
#include "battle/EffectSystem.h"
#include "data/ItemTable.h"
#include "graphics/CharaDef.h"
#include "graphics/SpriteQuad.h"
#include "platform/Random.h"
#include "state/StateServices.h"

#include <algorithm>
#include <cstdlib>

namespace vorn2 {

namespace {

// Builds a unit's attack options from its items and drives its attacks. SkillListEntry::Setup
// turns an item record into an entry with reach, close range, power and an optional effect
// creator. SkillList keeps those entries ordered through Insert, follows item chains, and tracks
// the current entry or a one-off extra one. WeaponControl builds the list once from the equipped
// items and the default weapons, chooses among the entries, and starts, updates and fires the
// attack: through the effect system when the current entry has a creator, else through the melee
// sweep. SpecialSkill holds the special attack that StartSpecial prepares and FireSpecial
// launches.
constexpr int16_t WeaponCategory = 1;
// Insert compares costs at this fixed level, so the order it gives does not depend on the unit's
// own level.
constexpr int32_t CostBandLevel = 10;

// The id of an action name, registered when new; 0 without a registry or
// when the unit's character has no such action.
int32_t ActionKey(BattleUnit& unit, const std::string& name)
{
    // A missing registry and an action the character lacks both give 0, which AttackAction takes
    // as "use the state's slot action".
    NameRegistry* names = unit.Host().ActionNames();
    if (!names)
        return 0;
    const int32_t action = names->FindOrAdd(name);
    return unit.HasAction(action) ? action : 0;
}

} // namespace

// --- SkillListEntry ----------------------------------------------------------

bool SkillListEntry::Setup(int32_t item, BattleUnit& unit, int32_t& chain, bool primary)
{
    const ItemTable& items = unit.Host().Services().Items();
    const ItemRecord& record = items.Get(item);
    // An "ex" field beginning with "sw" lets an item of any category in as an attack, with its
    // action taken from the field's second part instead of from its type.
    const bool switched = record.ex.rfind("sw", 0) == 0;
    // The primary item is taken whatever its category; any other item only when it is of the
    // weapon category or switched.
    if (primary || items.CategoryOf(record.type) == WeaponCategory)
        action = ActionKey(unit, record.type);
    else if (!switched)
        return false;
    StringList ex;
    ex.Split(record.ex.c_str());
    if (switched)
        action = ActionKey(unit, ex.At(1));

    itemId = item;
    // Example: size 40, len 30 and rangeup 1.5 give a length of 45, a reach of 20 + 45 = 65 and a
    // close range of 20 + 29.7 = 49.7.
    const float length = record.len * unit.Leads().rangeup;
    reach = unit.Size() / 2.0f + length;
    closeRange = unit.Size() / 2.0f + length * 0.66f;
    params = {record.pow, reach, record.count};
    // An empty mtype leaves the creator null, which marks an entry that the melee sweep carries
    // out.
    creator = record.mtype.empty() ? nullptr : unit.Effects().FindCreator(record.mtype);
    // With "ch", the second part of "ex" names the next item; atoi gives 0 for text it cannot
    // read, so that case and any non-positive id leave chain as it was.
    if (record.ex.rfind("ch", 0) == 0) {
        const int32_t next = std::atoi(ex.At(1).c_str());
        if (next > 0)
            chain = next;
    }
    return true;
}

float SkillListEntry::Cost(int32_t level) const
{
    return creator ? creator->CostAt(level) : 0.0f;
}

bool SkillListEntry::Usable(const BattleUnit& unit) const
{
    // A melee entry costs 0, so it is usable whenever MP is not below 0.
    return Cost(unit.Level()) <= unit.Mp();
}

bool SkillListEntry::CanReach(const BattleUnit* target, const BattleUnit& unit) const
{
    // A null or fallen target is never reachable.
    return target && target->Hp() > 0.0f && target->InReach(unit.Position(), reach);
}

bool SkillListEntry::InRange(const BattleUnit* target, const BattleUnit& unit) const
{
    // The same test as CanReach, with the shorter close range.
    return target && target->Hp() > 0.0f && target->InReach(unit.Position(), closeRange);
}

bool SkillListEntry::CanHit(const BattleUnit* target, const BattleUnit& unit) const
{
    // Needs both reach and MP; FireAttack checks it before anything is hit.
    return CanReach(target, unit) && Usable(unit);
}

// --- SkillList ---------------------------------------------------------------

const SkillListEntry& SkillList::Current() const
{
    // Returned while nothing is current (current is -1), so callers always get an entry: item 0,
    // zero reach, null creator.
    static const SkillListEntry none;
    if (current == ExtraIndex)
        return extra;
    return current >= 0 ? entries[static_cast<size_t>(current)] : none;
}

bool SkillList::Add(int32_t item, BattleUnit& unit, bool primary)
{
    // Each top-level Add starts with an empty visited list, so one item may enter the list again
    // through a later Add.
    std::vector<int32_t> visited;
    return AddChained(item, unit, primary, visited);
}

bool SkillList::AddChained(int32_t item, BattleUnit& unit, bool primary, std::vector<int32_t>& visited)
{
    SkillListEntry entry;
    int32_t chain = 0;
    if (!entry.Setup(item, unit, chain, primary))
        return false;
    // The item is marked before its chain is followed, so a chain that leads back to it stops.
    // Example: 5 chains to 7 and 7 to 5: visited becomes [5], then [5, 7]; 7's chain 5 is seen, so
    // 7 is inserted, then 5.
    visited.push_back(item);
    const bool seen = std::find(visited.begin(), visited.end(), chain) != visited.end();
    // The chain is followed only while the list holds fewer than MaxEntries and the path is
    // shorter than MaxChainDepth; a chained item that fails Setup is dropped without failing this
    // one.
    if (chain > 0 && !seen && Count() < MaxEntries && static_cast<int>(visited.size()) < MaxChainDepth)
        AddChained(chain, unit, false, visited);
    Insert(entry);
    return true;
}

// Before the first entry of greater reach, or of the same band of 10 that
// costs less at level 10.
void SkillList::Insert(const SkillListEntry& entry)
{
    // Example: reach 52 gives band 5. With entries of reach 30, 55 and 58 it lands before 55; if
    // an entry of reach 50 that costs less at level 10 were present, it shares band 5 and the new
    // entry lands before it instead.
    const int band = static_cast<int>(entry.reach * 0.1f);
    const float cost = entry.Cost(CostBandLevel);
    auto at = std::find_if(entries.begin(), entries.end(), [&](const SkillListEntry& other) {
        return other.reach > entry.reach ||
               (static_cast<int>(other.reach * 0.1f) == band && other.Cost(CostBandLevel) < cost);
    });
    const int index = static_cast<int>(at - entries.begin());
    entries.insert(at, entry);
    // The first insertion makes entry 0 current, while a selected extra (-2) stays selected; an
    // insertion at or before the current index shifts it by one, so the same entry stays current.
    if (current < 0 && current != ExtraIndex)
        current = 0;
    else if (current >= index)
        ++current;
}

bool SkillList::PickRandomUsable(BattleUnit& unit)
{
    // With one entry or none there is no choice, and success is reported so the current entry is
    // kept.
    if (Count() <= 1)
        return true;
    // One random try only; an unusable pick falls back to ChooseFor with the nearest enemy instead
    // of trying again.
    const int index = Random() % Count();
    if (entries[static_cast<size_t>(index)].Usable(unit)) {
        current = index;
        return true;
    }
    return ChooseFor(unit.Targets().NearestEnemy(), unit);
}

bool SkillList::ChooseFor(BattleUnit* target, const BattleUnit& unit)
{
    // Without a target, current stays as it was.
    if (!target)
        return false;
    // Entries run in ascending reach, so the first usable entry that reaches is the shortest one
    // that does; when none reaches, the usable entry of longest reach becomes current and false is
    // returned.
    int lastUsable = -1;
    for (int i = 0; i < Count(); ++i) {
        const SkillListEntry& entry = entries[static_cast<size_t>(i)];
        if (!entry.Usable(unit))
            continue;
        if (entry.CanReach(target, unit)) {
            current = i;
            return true;
        }
        lastUsable = i;
    }
    if (lastUsable >= 0)
        current = lastUsable;
    return false;
}

bool SkillList::PickFirstUsable(const BattleUnit& unit)
{
    for (int i = 0; i < Count(); ++i) {
        if (entries[static_cast<size_t>(i)].Usable(unit)) {
            current = i;
            return true;
        }
    }
    return false;
}

bool SkillList::SetExtra(int32_t item, BattleUnit& unit)
{
    // An id below 1 drops the extra; if it was current, the first usable entry takes over, and
    // current stays -2 when none is usable.
    if (item < 1) {
        if (current == ExtraIndex)
            PickFirstUsable(unit);
        return false;
    }
    // The same item as the held extra is not set up again; a failed Setup keeps both the old extra
    // and the old current.
    if (extra.itemId != item) {
        int32_t chain = 0;
        SkillListEntry made;
        // Set up as primary, so the extra is taken whatever its item category.
        if (!made.Setup(item, unit, chain, true))
            return false;
        extra = made;
    }
    current = ExtraIndex;
    return true;
}

// --- SpecialSkill ------------------------------------------------------------

bool SpecialSkill::Setup(int32_t id, int32_t level, BattleUnit& unit)
{
    // A missing skill record returns false and leaves the previous special untouched; only once a
    // record is found is the whole struct reset, so nothing from an earlier special remains. "act"
    // gives the action name first and an icon item second; a missing or non-positive item keeps
    // iconItem at 0.
    const SkillRecord* record = unit.Host().Skills().Get(id);
    if (!record)
        return false;
    *this = SpecialSkill();
    skillId = id;
    params = record->GetLevel(level);
    creator = unit.Effects().FindCreator(record->effect);
    if (!record->act.empty()) {
        StringList act;
        act.Split(record->act.c_str());
        action = ActionKey(unit, act.At(0));
        const int32_t item = std::atoi(act.At(1).c_str());
        if (item > 0)
            iconItem = item;
    }
    shake = record->shake;
    return true;
}

// --- WeaponControl -----------------------------------------------------------

WeaponControl::WeaponControl(BattleUnit& owner, Battle& battle) : owner(owner), battle(battle), sweep(battle, owner) {}

// An already built list gives its count back; the building call itself returns 0. The equipped
// weapon counts as primary, while body, accessory and default items enter only when of the weapon
// category or switched; items that fail Setup are skipped.
int WeaponControl::BuildSkillList()
{
    if (list.Count() > 0)
        return list.Count();
    const MemberRecord& record = owner.Record();
    list.Add(record.wep.id, owner, true);
    list.Add(record.body.id, owner, false);
    list.Add(record.acs.id, owner, false);
    std::vector<int32_t> defaults;
    owner.GetDefaultWeapons(defaults);
    for (int32_t item : defaults)
        list.Add(item, owner, false);
    // A percentage, read once here and compared with Random() % 100 in ChooseWeapon.
    switchRate = owner.WeaponSwitchRate();
    return 0;
}

bool WeaponControl::ChooseWeapon(BattleUnit* target)
{
    // With one entry or none there is nothing to choose.
    if (list.Count() <= 1)
        return true;
    // While the current entry is usable, it is kept until SwitchInterval of host time has passed
    // since the last roll. Then one roll is made: with switchRate 25, one time in four a random
    // usable entry is taken; otherwise ChooseFor picks by reach, which an unusable current entry
    // also leads to at once.
    if (list.Current().Usable(owner)) {
        const double now = battle.Host().Now();
        if (now - lastSwitch < SwitchInterval)
            return true;
        lastSwitch = now;
        if (Random() % 100 < switchRate)
            return list.PickRandomUsable(owner);
    }
    return list.ChooseFor(target, owner);
}

bool WeaponControl::StartAttack()
{
    const int32_t action = AttackAction();
    owner.PlayActionSound(action);
    // The unit turns to the picked target before the sweep starts, so the sweep runs along the new
    // facing.
    owner.FaceToward(owner.Targets().PickedTarget());
    // An effect attack needs no start work here; LaunchEffect sends it when the attack fires.
    if (list.Current().creator)
        return true;
    const SkillListEntry& entry = list.Current();
    return sweep.Start(action, owner.Facing(), entry.reach, entry.params.pow);
}

bool WeaponControl::UpdateAttack(int32_t stateTimer)
{
    if (list.Current().creator)
        return true;
    return sweep.Update(stateTimer);
}

void WeaponControl::FireAttack()
{
    // The cached target may have fallen or moved out of reach, or MP may have dropped, since the
    // attack started; then nothing fires.
    if (!CanHitTarget())
        return;
    if (list.Current().creator)
        LaunchEffect();
    else
        sweep.Finish();
}

void WeaponControl::LaunchEffect()
{
    BattleUnit* target = owner.Targets().CachedTarget();
    const SkillListEntry& entry = list.Current();
    if (!target || !entry.creator)
        return;
    // MP at the current level's cost is spent first, and a failed spend launches nothing.
    if (!owner.SpendMp(entry.Cost(owner.Level())))
        return;
    // Keeps a reference to the target while the effect is launched.
    RefPtr<BattleUnit> held(target);
    owner.Effects().LaunchEffect(*entry.creator, entry.params, owner, *target);
}

bool WeaponControl::StartSpecial(int32_t skillId, int32_t level)
{
    // A fallen unit, or one already playing a special, cannot start another, and the current
    // special is kept.
    if (owner.Hp() <= 0.0f || owner.ActionState() == StateSpecial)
        return false;
    return special.Setup(skillId, level, owner);
}

bool WeaponControl::FireSpecial()
{
    // A special that was never set up has a null creator and cannot fire.
    if (owner.Hp() <= 0.0f || !special.creator)
        return false;
    return owner.Effects().FireSpecial(*special.creator, special.params, owner, special.shake);
}

bool WeaponControl::InRange(const BattleUnit& target) const
{
    return list.Current().InRange(&target, owner);
}

bool WeaponControl::CanReach(const BattleUnit& target) const
{
    return list.Current().CanReach(&target, owner);
}

bool WeaponControl::CurrentUsable() const
{
    return list.Current().Usable(owner);
}

bool WeaponControl::CanHitTarget() const
{
    return list.Current().CanHit(owner.Targets().CachedTarget(), owner);
}

int32_t WeaponControl::AttackAction() const
{
    // During a special, the special's own action comes first, then the current weapon's action in
    // the attack or special state, then the character's slot action for the state, or -1 without a
    // character definition.
    const int32_t state = owner.ActionState();
    if (state == StateSpecial && special.action > 0)
        return special.action;
    if ((state == StateAttack || state == StateSpecial) && list.Current().action > 0)
        return list.Current().action;
    const CharaDef* chara = owner.Chara();
    return chara ? chara->SlotAction(state) : -1;
}

const SpriteQuad* WeaponControl::Icon() const
{
    BattleHost& host = battle.Host();
    // The special's icon is used only when it has a texture; otherwise the current weapon's item
    // icon is returned.
    if (owner.ActionState() == StateSpecial && special.iconItem > 0) {
        const SpriteQuad* icon = host.ItemIcon(special.iconItem);
        if (icon && icon->texture)
            return icon;
    }
    return host.ItemIcon(list.Current().itemId);
}

} // namespace vorn2
