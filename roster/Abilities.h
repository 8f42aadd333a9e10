#pragma once

// The passive and leader abilities: the reserved skill names of a skill set
// summed once into plain records that the battle reads as numbers.

#include <cstdint>

#include "state/MemberRecord.h"

namespace vorn2 {

class SkillSet;
class SkillTable;

// From the unit's own "p" skills. "int" fields hold the pow sum truncated.
struct PassiveAbility {
    int32_t counter = 0;
    int32_t antimagic = 0;
    int32_t avoid = 0;
    int32_t antitrap = 0;
    float regene = 0.0f;
    // Factors of the maximum stats hp, mp, atc, def, mag, spd, mov: 1 + up - dwn (mov 1).
    float stats[MemberStatCount] = {};
    float overdrivePower = 0.0f;
    float overdriveRatio = 0.0f;
    int32_t rush = 0;
    float mEater = 0.0f;
    float hardhit = 0.0f;
    float unshake = 0.0f;
    float curse = 0.0f;
    float soulStr = 0.0f;
    float fly = 0.0f;
    float selfbombPower = 0.0f;
    float selfbombRange = 0.0f;
    int32_t selfbombCount = 0;
    float potionPower = 0.0f;
    int32_t potionCount = 0;

    bool Load(const SkillSet& skills, const SkillTable& table);
};

// From the "l" skills of the party leader (the unit's own without one).
struct LeaderAbility {
    float medical = 0.0f;
    float spdForm = 0.0f;
    float solidForm = 0.0f;
    float gurdForm = 0.0f;
    float grow = 0.0f;
    float braveup = 0.0f;
    float active = 0.0f;
    int32_t gutsMagic = 0;
    int32_t gutsLife = 0;
    float magForce = 0.0f;
    float revivePower = 0.0f;
    // Scale of the stat bonus members take from their leader.
    float military = 0.0f;
    int32_t reviveLimit = 0;
    float rangeup = 0.0f;
    float lifetrans = 0.0f;

    bool Load(const SkillSet& skills, const SkillTable& table);
};

// Both records and the use counters a unit spends during one battle.
struct AbilityBlock {
    PassiveAbility passive;
    LeaderAbility leader;
    int32_t rushCounter = 0;
    int32_t revivesUsed = 0;
    int32_t potionsUsed = 0;

    void Clear() { *this = AbilityBlock(); }
    // True while potions used stay below the potion count (and counts one).
    bool UsePotion();
    // True while revivals used stay below the revive limit (and counts one).
    bool UseRevive();
    // With rush n: n extra attacks in a row, then one pause of the series.
    bool NextRush();
};

} // namespace vorn2
