/*
 * Fills the passive and leader ability records from a unit's skill set. A small helper, bound to
 * one skill map and the skill table, sums the skill levels under each reserved name. Each Load
 * resets its record first, so values from an earlier skill set never remain. AbilityBlock then
 * spends its per-battle counters against the counts that were loaded.
 */
#include "roster/Abilities.h"

#include <string>

#include "data/SkillTable.h"
#include "roster/SkillSet.h"

namespace vorn2 {

namespace {

// Sums one reserved name over a skill map; a name the table does not know
// has the key -1, which no skill carries.
class AbilitySum {
public:
    AbilitySum(const SkillMap& map, const SkillTable& table) : map_(map), table_(table) {}

    // Finds the name's key in the table's name registry and sums the levels of the skills in the
    // map that carry that key.
    SkillLevel operator()(const char* name) const { return map_.SumLevels(table_.Names().Find(name), table_); }
    float Pow(const char* name) const { return (*this)(name).pow; }
    // Turns a pow sum into a multiplier: a sum of 0.25 gives 1.25.
    float Factor(const char* name) const { return 1.0f + Pow(name); }
    // The float-to-int cast truncates toward zero, so 12.9 gives 12.
    int32_t Percent(const char* name) const { return static_cast<int32_t>(Pow(name)); }

private:
    const SkillMap& map_;
    const SkillTable& table_;
};

// Index i of both lists follows the stat order hp, mp, atc, def, mag, spd; the last stat has no
// entry.
constexpr const char* StatUp[] = {"hp_up", "mp_up", "atc_up", "def_up", "mag_up", "spd_up"};
constexpr const char* StatDown[] = {"hp_dwn", "mp_dwn", "atc_dwn", "def_dwn", "mag_dwn", "spd_dwn"};

} // namespace

bool PassiveAbility::Load(const SkillSet& skills, const SkillTable& table)
{
    *this = PassiveAbility();
    const AbilitySum sum(skills.Passives(), table);
    counter = sum.Percent("counter");
    antimagic = sum.Percent("antimagic");
    avoid = sum.Percent("avoid");
    antitrap = sum.Percent("antitrap");
    regene = sum.Pow("regene");
    for (int i = 0; i < MemberStatCount - 1; ++i)
        stats[i] = 1.0f + sum.Pow(StatUp[i]) - sum.Pow(StatDown[i]);
    // The last stat takes no up or down skill, so its factor stays 1.
    stats[MemberStatCount - 1] = 1.0f;
    const SkillLevel overdrive = sum("overdrive");
    overdrivePower = overdrive.pow;
    overdriveRatio = overdrive.range;
    rush = sum("rush").count;
    mEater = sum.Pow("m_eater");
    hardhit = sum.Factor("hardhit");
    unshake = sum.Pow("unshake");
    curse = sum.Pow("curse");
    soulStr = sum.Pow("soul_str");
    fly = sum.Pow("fly");
    const SkillLevel selfbomb = sum("selfbomb");
    selfbombPower = selfbomb.pow;
    selfbombRange = selfbomb.range;
    selfbombCount = selfbomb.count;
    const SkillLevel potion = sum("potion");
    potionPower = potion.pow;
    potionCount = potion.count;
    return true;
}

bool LeaderAbility::Load(const SkillSet& skills, const SkillTable& table)
{
    *this = LeaderAbility();
    const AbilitySum sum(skills.Leads(), table);
    medical = sum.Factor("medical");
    spdForm = sum.Factor("spd_form");
    solidForm = sum.Factor("solid_form");
    gurdForm = sum.Factor("gurd_form");
    grow = sum.Factor("grow");
    braveup = sum.Pow("braveup");
    active = sum.Factor("active");
    gutsMagic = sum.Percent("guts_magic");
    gutsLife = sum.Percent("guts_life");
    magForce = sum.Factor("mag_force");
    const SkillLevel revive = sum("revive");
    revivePower = revive.pow;
    military = sum.Factor("military");
    reviveLimit = revive.count;
    rangeup = sum.Factor("rangeup");
    lifetrans = sum.Pow("lifetrans");
    return true;
}

bool AbilityBlock::UsePotion()
{
    // The check is against the loaded potion count, so a count of 0 refuses every use.
    if (potionsUsed >= passive.potionCount)
        return false;
    ++potionsUsed;
    return true;
}

bool AbilityBlock::UseRevive()
{
    if (revivesUsed >= leader.reviveLimit)
        return false;
    ++revivesUsed;
    return true;
}

// With rush 2, successive calls return true, true, false, and then the same again; each false
// resets the counter to 0.
bool AbilityBlock::NextRush()
{
    if (passive.rush <= 0)
        return false;
    if (rushCounter < passive.rush) {
        ++rushCounter;
        return true;
    }
    rushCounter = 0;
    return false;
}

} // namespace vorn2
