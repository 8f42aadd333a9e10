#pragma once

// What a behaviour program reads of and does with the unit it runs for.

#include "base/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn2 {

class Logic;
class XmlNode;

// A battle unit as its program sees it. Action states are the numbers of the
// character action slots: stop 0, wait 1, attack 2, move 3, damege 4, waza 5,
// recover 6, dead 7.
class LogicUnit {
public:
    // A full action gauge.
    static constexpr float GaugeFull = 80000.0f;

    virtual ~LogicUnit() = default;

    // The unit's own program holder.
    virtual Logic& Program() = 0;

    virtual int32_t UnitId() const = 0;
    virtual std::string UnitPersonName() const = 0;
    // The side name of the unit's party; empty without a party.
    virtual std::string ArmyName() const = 0;
    // Milliseconds of the game clock.
    virtual double GameMilliseconds() const = 0;

    virtual float HpNow() const = 0;
    virtual float HpMax() const = 0;
    virtual float MpNow() const = 0;
    virtual float MpMax() const = 0;
    virtual int32_t ActionState() const = 0;
    // The skill of the prepared special attack; 0 without one.
    virtual int32_t SpecialSkillId() const = 0;
    virtual float ActionGauge() const = 0;
    virtual bool IsBusy() const = 0;
    // The unit's party is fighting.
    virtual bool IsEngaged() const = 0;
    // The squared distance to the nearest enemy; false without one.
    virtual bool NearestEnemyDistanceSq(float& distanceSq) = 0;
    virtual bool CanReachNearestEnemy() = 0;

    virtual void ToIdle() = 0;
    // An attack with the current weapon, whatever the gauge.
    virtual void StartAttack() = 0;
    // The level of one of the unit's attack skills; 0 when it has none.
    virtual int32_t AttackSkillLevel(int32_t skillId) const = 0;
    // Prepares a special attack; false when it cannot.
    virtual bool StartSpecial(int32_t skillId, int32_t level) = 0;
    virtual void StartRest() = 0;
    virtual bool SelfDestruct() = 0;
    // Makes the item the weapon of the next attack; false when it cannot be.
    virtual bool SelectExtra(int32_t itemId) = 0;
    // What the unit would do without a program while its party fights.
    virtual void DefaultBehaviour() = 0;

    // Runs the element's children as event commands; true when one of them
    // returned true.
    virtual bool RunEventChildren(const XmlNode& element) = 0;
    virtual Value Variable(std::string_view name) = 0;
    // A property of the unit's member record; empty for an unknown name.
    virtual Value MemberProperty(std::string_view name) = 0;
};

} // namespace vorn2
