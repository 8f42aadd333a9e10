// The battle's result: rates, rewards and the one payment into the game.

#include "battle/BattleResult.h"

#include "state/GameData.h"
#include "state/GameState.h"
#include "xml/XmlNode.h"

#include <algorithm>
#include <cmath>

namespace vorn2 {

namespace {

// Earnings times a rate, truncated and kept within the money range either way.
int32_t MoneyAtRate(double earned, float rate)
{
    // Truncation goes toward zero: 12.9 becomes 12 and -12.9 becomes -12. A NaN product, such as
    // an infinite rate times zero earnings, gives 0. Clamping happens before the cast so the cast
    // is always in range.
    const double money = std::trunc(earned * static_cast<double>(rate));
    if (std::isnan(money))
        return 0;
    return static_cast<int32_t>(std::clamp(money, -static_cast<double>(MaxMoney), static_cast<double>(MaxMoney)));
}

} // namespace

// For example, monlev 3 gives a ko rate of 3 and a medical rate of -3.
void BattleResult::Reset(int32_t monlev)
{
    applied = false;
    koRate = static_cast<float>(monlev);
    medicalRate = -static_cast<float>(monlev);
    bonus = 0;
    longestCombo = 0;
    items.clear();
}

bool BattleResult::Load(const XmlNode& element, int32_t monlev)
{
    if (element.HasAttr("ko"))
        koRate = element.GetAttrFloat("ko") * static_cast<float>(monlev);
    if (element.HasAttr("medical"))
        medicalRate = element.GetAttrFloat("medical") * static_cast<float>(monlev);
    // Bonuses from several Result elements accumulate. Each addition is done in 64 bits and then
    // clamped, so repeated large bonuses saturate instead of wrapping.
    const int64_t total = static_cast<int64_t>(bonus) + element.GetAttrInt("bonus");
    bonus = static_cast<int32_t>(std::clamp<int64_t>(total, -MaxMoney, MaxMoney));
    const int32_t item = element.GetAttrInt("item");
    // Each qualifying element appends its item, so repeats are paid as separate single items.
    if (item > 0)
        items.push_back(item);
    return true;
}

void BattleResult::NoteCombo(int32_t combo)
{
    longestCombo = std::max(longestCombo, combo);
}

int32_t BattleResult::KoMoney(const SideEarnings& sides) const
{
    // Added as doubles: two 64-bit sums may not fit one 64-bit integer.
    return MoneyAtRate(static_cast<double>(sides.SumEarned(1)) + static_cast<double>(sides.SumEarned(2)), koRate);
}

int32_t BattleResult::MedicalCost(const SideEarnings& sides) const
{
    return MoneyAtRate(static_cast<double>(sides.SumEarned(0)), medicalRate);
}

bool BattleResult::Apply(GameData& game, const SideEarnings& sides, double battleTime)
{
    if (applied)
        return false;
    // Each of the three terms fits in 32 bits, so their sum in 64 bits cannot overflow.
    game.AddMoney(static_cast<int64_t>(bonus) + KoMoney(sides) + MedicalCost(sides));
    game.UpdateMaxCombo(longestCombo);
    game.AddBattleTime(battleTime);
    for (int32_t item : items)
        game.AddItem(item, 1);
    // Reset clears applied, so applied must be set after it; in the other order a second Apply
    // would pay again.
    Reset(game.Settings().monlev);
    applied = true;
    return true;
}

} // namespace vorn2
