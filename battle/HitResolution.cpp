// Hits, heals and drains between two units and what a hit brings.

#include "battle/HitResolution.h"

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/BattleSides.h"
#include "battle/BattleUnit.h"
#include "platform/Random.h"
#include "roster/MemberGrowth.h"

#include <cmath>

namespace vorn2 {

namespace {

// Each heal's sparkle count, passed to SpawnLightbits.
constexpr int LightbitsPerHeal = 5;

float StatNow(const BattleUnit& unit, int index)
{
    return unit.Stats().now[index];
}

int ShowNumber(BattleUnit& unit, int64_t value, NumberColour colour, int32_t row)
{
    return unit.GetBattle().Effects().Numbers().Add(value, unit.Position(), colour, row);
}

// The sound, the number and the sparkles of a heal.
void ShowHeal(BattleUnit& unit, int amount, NumberColour colour)
{
    ShowNumber(unit, amount, colour, 0);
    unit.GetBattle().Effects().SpawnLightbits(unit, LightbitsPerHeal);
}

} // namespace

float HitPair::BraveFactor() const
{
    const BattlePaty* paty = attacker->Paty();
    // A brave of 200 gives 1.0, and 100 gives 0.5. A unit without a party gets 0.01.
    return paty ? paty->BraveValue() * 0.005f : 0.01f;
}

bool HitPair::TargetLives() const
{
    // A unit at exactly 0 HP counts as down.
    return target->Hp() > 0.0f;
}

float HitPair::Spread()
{
    // Random() / RandomMax runs from 0 to 1, which scales the result to 0.9 to 1.0.
    return 0.9f + 0.1f * static_cast<float>(Random()) / static_cast<float>(RandomMax);
}

bool HitPair::Roll(int32_t percent)
{
    // A percent of 30 succeeds when the draw modulo 100 is 0 to 29.
    return Random() % 100 < percent;
}

bool HitPair::HitPhysical(float power, const Vec3& knockDir, float stagger)
{
    if (!TargetLives())
        return false;
    // An avoided hit fires the Avoid trigger and shows the erase effect, with no damage.
    if (Roll(target->Passive().avoid)) {
        target->FireBehaviour(static_cast<int32_t>(HitTrigger::Avoid));
        ShowEvade();
        return false;
    }
    // Example: combo 1, power 1.5, ATC 40 and DEF 20 give 40; with spread 0.95 and brave factor
    // 0.5 that is 19. A negative raw is lifted to 1 in ApplyDamage.
    const float raw = target->ComboFactor() * power * StatNow(*attacker, StatAtc) - StatNow(*target, StatDef);
    const float spread = Spread();
    ApplyDamage(spread * BraveFactor() * raw, stagger, knockDir);
    return true;
}

bool HitPair::HitMagic(float power, const Vec3& knockDir, float stagger)
{
    if (!TargetLives())
        return false;
    // Magic evasion is the sum of the lead's gutsMagic and the passive antimagic.
    if (Roll(target->Leads().gutsMagic + target->Passive().antimagic)) {
        target->FireBehaviour(static_cast<int32_t>(HitTrigger::Antimagic));
        ShowEvade();
        return false;
    }
    // The target's own MAG is subtracted here, not its DEF.
    const float raw = target->ComboFactor() * power * StatNow(*attacker, StatMag) - StatNow(*target, StatMag);
    const float spread = Spread();
    ApplyDamage(spread * BraveFactor() * raw, stagger, knockDir);
    return true;
}

void HitPair::HitCounterable(float power, const Vec3& knockDir, float stagger)
{
    if (!TargetLives())
        return;
    if (Roll(target->Passive().counter)) {
        // A counter fills the target's gauge, fires Counter and shows the erase effect instead of
        // taking the hit.
        target->FillGauge();
        target->FireBehaviour(static_cast<int32_t>(HitTrigger::Counter));
        ShowEvade();
        return;
    }
    // Without a counter, the hit still rolls the target's avoid inside HitPhysical.
    HitPhysical(power, knockDir, stagger);
}

void HitPair::HitRatio(float rate, const Vec3& knockDir, float stagger)
{
    if (!TargetLives())
        return;
    // Stats, brave, spread and evasion are skipped: rate 0.1 on 500 max HP passes 50 to
    // ApplyDamage's modifiers and floor.
    ApplyDamage(rate * target->MaxHp(), stagger, knockDir);
}

void HitPair::HitDrain(float power, const Vec3& knockDir, float stagger)
{
    // Both units must be alive for a drain to start.
    if (!TargetLives() || attacker->Hp() <= 0.0f)
        return;
    // A clear from inside the hit must not free either unit under us.
    const RefPtr<BattleUnit> keepAttacker(attacker);
    const RefPtr<BattleUnit> keepTarget(target);
    if (Roll(target->Leads().gutsMagic + target->Passive().antimagic)) {
        ShowEvade();
    } else {
        // The attacker gains the MP the target was measured to lose, not the amount requested.
        const float before = target->Mp();
        const float spread = Spread();
        const float raw = target->ComboFactor() * StatNow(*attacker, StatMag) * power - StatNow(*target, StatMag);
        // Row -1 places the red number one row below row 0.
        LoseMp(*target, TruncateToInt(BraveFactor() * spread * raw), -1);
        attacker->AddMp(before - target->Mp());
    }
    // The physical hit follows even when the MP drain was evaded, with its own avoid roll.
    HitPhysical(power, knockDir, stagger);
    // The target's remaining HP, not what it lost: the drain is meant so.
    attacker->AddHp(target->Hp());
}

int HitPair::ApplyDamage(float damage, float stagger, const Vec3& knockDir)
{
    // The units are kept alive across TakeDamage and the kill handling below.
    const RefPtr<BattleUnit> keepAttacker(attacker);
    const RefPtr<BattleUnit> keepTarget(target);
    // NaN would pass the floor below and leave the target never dying.
    if (std::isnan(damage))
        damage = 0.0f;
    // An attacker in overdrive with overdrivePower 0.5 deals x3. A target in overdrive with 0.5
    // takes x0.5.
    if (attacker->IsOverdrive())
        damage *= 2.0f * (1.0f + attacker->Passive().overdrivePower);
    if (target->IsOverdrive())
        damage *= 1.0f - target->Passive().overdrivePower;
    damage *= target->Move().LandDamage() * target->Leads().gurdForm;
    // The negated test also catches negatives, so every landed hit deals at least 1.
    if (!(damage >= 1.0f))
        damage = 1.0f;

    const float hardhit = attacker->Passive().hardhit;
    // hardhit scales both the knock-back, together with the target's solidForm, and the stagger.
    const Vec3 knock = knockDir * (target->Leads().solidForm * hardhit);
    const bool killed = target->TakeDamage(damage, stagger * hardhit, knock);
    if (killed) {
        ApplyKillBrave();
        attacker->AddKill();
        const float eater = attacker->Passive().mEater;
        // mEater pays target max MP x eater to an attacker not already at full MP.
        if (eater > 0.0f && attacker->Mp() < attacker->MaxMp())
            HealMpAmount(*attacker, TruncateToInt(target->MaxMp() * eater));
    } else {
        // Curse answers only hits that do not kill.
        ApplyCurse(damage);
    }
    // Experience is sought on every hit that lands, killing or not.
    GainExperience(killed);
    // The shown number uses the same rounding as the damage.
    return ShowNumber(*target, DamageNumbers::RoundAmount(damage), NumberColour::White, 0);
}

void HitPair::ApplyCurse(float damage)
{
    const float curse = target->Passive().curse;
    // The negated test also turns away NaN.
    if (!(curse > 0.0f))
        return;
    int returned = TruncateToInt(damage * curse);
    // The attacker keeps at least 1 HP. With 10 HP, damage 40 and curse 0.5, the 20 returned is
    // cut to 9, leaving 1.
    if (static_cast<float>(returned) + 1.0f > attacker->Hp())
        returned = TruncateToInt(attacker->Hp() - 1.0f);
    if (returned <= 0)
        return;
    attacker->AddHp(-static_cast<float>(returned));
    ShowNumber(*attacker, returned, NumberColour::White, 0);
}

void HitPair::GainExperience(bool killed)
{
    // Only a player attacker that is still alive gains experience.
    if (!attacker->IsPlayer() || attacker->Hp() <= 0.0f)
        return;
    Battle& battle = attacker->GetBattle();
    MemberGrowth growth(attacker->EditRecord(), battle.Host().Services());
    if (!growth.GainExp(target->Record(), attacker->Leads().grow, killed))
        return;
    // After a level gain the stats are reloaded and the change is marked, then the icon is shown
    // and the trigger fired.
    attacker->Reload();
    attacker->MarkChanged();
    battle.Effects().Icons().AddTimed("levup", attacker->Position(), LevelUpIconSteps);
    attacker->FireBehaviour(static_cast<int32_t>(HitTrigger::LevelUp));
}

void HitPair::HealBoth(float rate)
{
    if (!TargetLives())
        return;
    // The amounts come from the healer's maxima, not the target's.
    const int hp = TruncateToInt(rate * attacker->MaxHp());
    const int mp = TruncateToInt(rate * attacker->MaxMp());
    if (hp <= 0 && mp <= 0)
        return;
    target->AddHp(static_cast<float>(hp));
    target->AddMp(static_cast<float>(mp));
    PlayHealSound(target->GetBattle());
    // MP goes in row 0 and HP one row above it. Both numbers are shown even when one is 0.
    ShowNumber(*target, mp, NumberColour::Purple, 0);
    ShowNumber(*target, hp, NumberColour::Green, 1);
    target->GetBattle().Effects().SpawnLightbits(*target, LightbitsPerHeal);
}

void HitPair::HealHp(float rate)
{
    // The alive check happens inside HealAmount.
    HealAmount(TruncateToInt(rate * attacker->MaxHp()));
}

void HitPair::HealMp(float rate)
{
    if (!TargetLives())
        return;
    HealMpAmount(*target, TruncateToInt(rate * attacker->MaxMp()));
}

void HitPair::HealByMagic(float power)
{
    if (!TargetLives())
        return;
    const float spread = Spread();
    // Example: spread 0.95, MAG 40 and power 1.2 give 45.6, truncated to 45.
    HealAmount(TruncateToInt(spread * StatNow(*attacker, StatMag) * power));
}

void HitPair::HealAmount(int amount)
{
    // A heal of 0 or less plays no sound and shows nothing.
    if (!TargetLives() || amount <= 0)
        return;
    PlayHealSound(target->GetBattle());
    target->AddHp(static_cast<float>(amount));
    ShowHeal(*target, amount, NumberColour::Green);
}

void HitPair::HealMpAmount(BattleUnit& unit, int amount)
{
    // This also serves the attacker's mEater refill, so it checks the unit it is given rather than
    // the target.
    if (unit.Hp() <= 0.0f || amount <= 0)
        return;
    PlayHealSound(unit.GetBattle());
    unit.AddMp(static_cast<float>(amount));
    ShowHeal(unit, amount, NumberColour::Purple);
}

void HitPair::BurnMp(BattleUnit& unit, float rate)
{
    // The negated test turns away NaN as well as rates of 0 or less.
    if (unit.Hp() <= 0.0f || !(rate > 0.0f))
        return;
    LoseMp(unit, TruncateToInt(rate * unit.MaxMp()), 0);
}

int HitPair::LoseMp(BattleUnit& unit, int amount, int32_t row)
{
    // Returns 0 without showing a number; otherwise it returns the entry count from Add.
    if (amount <= 0)
        return 0;
    unit.AddMp(-static_cast<float>(amount));
    return ShowNumber(unit, amount, NumberColour::Red, row);
}

void HitPair::ShowEvade()
{
    target->GetBattle().Effects().SpawnErase(*target);
}

void HitPair::ApplyKillBrave()
{
    // The killer's party gains up and the victim's party gains down; a unit without a party is
    // skipped.
    if (BattlePaty* paty = attacker->Paty())
        paty->AddBrave(Brave().up);
    if (BattlePaty* paty = target->Paty())
        paty->AddBrave(Brave().down);
}

void PlayHealSound(Battle& battle)
{
    battle.Host().PlaySound("heal");
}

} // namespace vorn2
