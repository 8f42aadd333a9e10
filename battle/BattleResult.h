#pragma once

// What a battle pays into the saved game: the rates and rewards the event
// element "Result" sets, the longest combo, and the payment made once.

#include <cstdint>
#include <vector>

namespace vorn2 {

class GameData;
class XmlNode;

// What the result asks of the battle: the money the sides of one index
// earned (units they defeated), summed over every side of that index.
class SideEarnings {
public:
    virtual ~SideEarnings() = default;
    virtual int64_t SumEarned(int32_t sideIndex) const = 0;
};

// Money sums are taken in 64 bits and clamped to the money range, so no
// earnings or rate can overflow a payment.
class BattleResult {
public:
    // Without a game: ko rate 1, medical rate -1.
    BattleResult() { Reset(1); }

    // The rates from the player's "monlev": ko rate monlev, medical rate
    // -monlev; no bonus, combo or items; not applied.
    void Reset(int32_t monlev);
    // The event element "Result": "ko" and "medical" (times monlev) replace
    // the rates when present; "bonus" is added; an "item" above 0 is listed.
    bool Load(const XmlNode& element, int32_t monlev);
    void NoteCombo(int32_t combo);
    // (earned of sides 1 and 2) x ko rate, truncated.
    int32_t KoMoney(const SideEarnings& sides) const;
    // earned of side 0 x medical rate, truncated: negative by default.
    int32_t MedicalCost(const SideEarnings& sides) const;
    // Pays bonus, KO money and medical cost, the longest combo, the battle
    // time and the items into the game, then resets; false, paying nothing,
    // when already applied since the last Reset.
    bool Apply(GameData& game, const SideEarnings& sides, double battleTime);

    bool Applied() const { return applied; }
    float KoRate() const { return koRate; }
    float MedicalRate() const { return medicalRate; }
    int32_t Bonus() const { return bonus; }
    int32_t LongestCombo() const { return longestCombo; }
    const std::vector<int32_t>& Items() const { return items; }

private:
    bool applied = false;
    float koRate = 1.0f;
    float medicalRate = -1.0f;
    int32_t bonus = 0;
    int32_t longestCombo = 0;
    std::vector<int32_t> items;
};

} // namespace vorn2
