// A trap on a treasure: disarming, damage, magic and morale loss, encounters.

#include "battle/Trap.h"

#include "base/StringHelpers.h"
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "events/EventEngine.h"
#include "events/EventHost.h"
#include "platform/Random.h"
#include "state/StateServices.h"

#include <functional>
#include <vector>

namespace vorn2 {

namespace {

// Shares used per member or party: 0.75 of maximum HP for "dmg", the whole maximum MP for "mind",
// and -0.75 of the party's current brave for "down", which leaves a quarter of it.
constexpr float DamageShare = 0.75f;
constexpr float MagicShare = 1.0f;
constexpr float BraveShare = -0.75f;
// The stagger of a trap's hit, which pushes nobody.
constexpr float StaggerMilliseconds = 500.0f;

bool IsLiving(const BattleUnit& unit)
{
    return unit.Hp() > 0.0f;
}

} // namespace

bool Trap::Spring(BattleUnit* unit, const std::string& traps, const std::string& mons)
{
    return unit && Run(unit->Paty(), traps, mons);
}

bool Trap::Run(BattlePaty* paty, const std::string& traps, const std::string& mons)
{
    if (!paty)
        return false;
    // Held for the whole trap: members may fall and leave while it acts.
    const RefPtr<BattlePaty> held(paty);
    // The disarm is tried first; a disarmed trap acts no further and answers false.
    if (TryCancel(*paty))
        return false;
    StringList tokens;
    tokens.Split(traps.c_str());
    const size_t count = tokens.Count();
    // With several tokens one is drawn at random: "dmg/mons" gives two and draws index 0 or 1. An
    // unknown token does nothing and answers false.
    const std::string& token = tokens.At(count > 1 ? static_cast<size_t>(Random()) % count : 0);
    if (token == "dmg")
        return Dmg(*paty);
    if (token == "mind")
        return Mind(*paty);
    if (token == "down")
        return Down(*paty);
    if (token == "mons")
        return Mons(mons);
    return false;
}

bool Trap::TryCancel(BattlePaty& paty)
{
    const std::vector<RefPtr<BattleUnit>> members = paty.Members();
    for (const RefPtr<BattleUnit>& member : members) {
        if (!IsLiving(*member))
            continue;
        // One draw per living member in member order, and the first success ends the search:
        // antitrap 20 passes on 20 of the values 0 to 99.
        if (Random() % 100 < member->Passive().antitrap) {
            Announce("trap_cancel", battle.Host().Services().PasonDisplayName(member->PersonName()));
            return true;
        }
    }
    return false;
}

bool Trap::Dmg(BattlePaty& paty)
{
    ForEachLiving(paty, [](BattleUnit& member) {
        // A member with 200 maximum HP takes 150, with a 500 ms stagger and a zero knock; the hit
        // may fell it.
        const float damage = DamageShare * member.MaxHp();
        member.TakeDamage(damage, StaggerMilliseconds, Vec3{});
        return Shown{damage, NumberColour::White};
    });
    Announce("trap_dmg");
    return true;
}

bool Trap::Mind(BattlePaty& paty)
{
    ForEachLiving(paty, [](BattleUnit& member) {
        const float loss = MagicShare * member.MaxMp();
        member.AddMp(-loss);
        return Shown{loss, NumberColour::Red};
    });
    Announce("trap_mind");
    return true;
}

bool Trap::Down(BattlePaty& paty)
{
    // Brave belongs to the party, so no numbers are shown over members.
    paty.AddBrave(BraveShare * paty.BraveValue());
    Announce("trap_down");
    return true;
}

bool Trap::Mons(const std::string& mons)
{
    Announce("trap_mons");
    return SUCCEEDED(host.Events().RunFile(mons));
}

void Trap::ForEachLiving(BattlePaty& paty, const std::function<Shown(BattleUnit&)>& act)
{
    // Each member is held while the trap acts on it: it may fall and leave.
    const std::vector<RefPtr<BattleUnit>> members = paty.Members();
    for (const RefPtr<BattleUnit>& member : members) {
        if (!IsLiving(*member))
            continue;
        const Shown shown = act(*member);
        // The rounded amount is shown at the member's position as it stands after the act.
        battle.Effects().Numbers().Add(DamageNumbers::RoundAmount(shown.amount), member->Position(), shown.colour, 0);
    }
}

void Trap::Announce(const std::string& key, const std::string& prefix)
{
    BattleHost& battleHost = battle.Host();
    battleHost.PlaySound(key);
    // The balloon belongs to no unit; the prefix, empty by default, goes before the key's system
    // message.
    battleHost.ShowPopupMsg(nullptr, prefix + battleHost.SystemMsg(key));
}

} // namespace vorn2
