/*
 * Stands in for a battle unit under a behaviour program. Every query answers from a public field
 * that a test sets, and every action appends a short text to acts. A test sets the fields, runs
 * program and compares acts with what the elements should have done. The onEvent hook lets a test
 * act in the middle of an Event.
 */
#pragma once

// A unit for behaviour programs that records what the program made it do.

#include "battle/logic/Logic.h"
#include "battle/logic/LogicUnit.h"
#include "xml/XmlNode.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vorn2::test {

class LogicFakeUnit : public LogicUnit {
public:
    // Passes the same id to the program and to UnitId; the default is 7.
    explicit LogicFakeUnit(int32_t id = 7) : program(id), id(id) {}

    Logic& Program() override { return program; }
    int32_t UnitId() const override { return id; }
    std::string UnitPersonName() const override { return name; }
    std::string ArmyName() const override { return army; }
    double GameMilliseconds() const override { return time; }
    float HpNow() const override { return hp; }
    float HpMax() const override { return hpMax; }
    float MpNow() const override { return mp; }
    float MpMax() const override { return mpMax; }
    int32_t ActionState() const override { return state; }
    int32_t SpecialSkillId() const override { return special; }
    float ActionGauge() const override { return gauge; }
    bool IsBusy() const override { return busy; }
    bool IsEngaged() const override { return engaged; }
    bool NearestEnemyDistanceSq(float& distanceSq) override
    {
        distanceSq = enemyDistanceSq;
        return hasEnemy;
    }
    bool CanReachNearestEnemy() override { return canReach; }
    void ToIdle() override { acts.push_back("idle"); }
    // After SelectExtra(5), attacks record as "attack 5".
    void StartAttack() override { acts.push_back(extraItem ? "attack " + std::to_string(extraItem) : "attack"); }
    // Only knownSkill answers level 3. With the default of 0, skill id 0 also answers 3.
    int32_t AttackSkillLevel(int32_t skillId) const override { return skillId == knownSkill ? 3 : 0; }
    bool StartSpecial(int32_t skillId, int32_t level) override
    {
        acts.push_back("special " + std::to_string(skillId) + "/" + std::to_string(level));
        // Records every special but accepts only positive ids, so the unknown special's −1 records
        // and then fails.
        return skillId > 0;
    }
    void StartRest() override { acts.push_back("rest"); }
    bool SelfDestruct() override
    {
        acts.push_back("selfdestruct");
        return true;
    }
    bool SelectExtra(int32_t itemId) override
    {
        // Only item 5 is accepted. Any other id clears the selection, so later attacks record a
        // plain "attack".
        extraItem = itemId == 5 ? itemId : 0;
        return extraItem != 0;
    }
    void DefaultBehaviour() override { acts.push_back("default"); }
    bool RunEventChildren(const XmlNode& element) override
    {
        acts.push_back("event " + element.GetAttr("tag"));
        if (onEvent)
            onEvent();
        // The tag "none" answers false, the veto some tests rely on. onEvent runs after the act is
        // recorded.
        return element.GetAttr("tag") != "none";
    }
    Value Variable(std::string_view variable) override
    {
        auto found = variables.find(std::string(variable));
        // An unset variable gives an empty Value.
        return found == variables.end() ? Value() : found->second;
    }
    Value MemberProperty(std::string_view property) override
    {
        if (property == "name")
            return Value(name);
        // The level is always 12. Properties other than name and level give an empty Value.
        return property == "level" ? Value(int32_t{12}) : Value();
    }

    Logic program;
    int32_t id;
    std::string name = "archer";
    std::string army = "user";
    double time = 1234.0;
    float hp = 100.0f, hpMax = 100.0f, mp = 40.0f, mpMax = 40.0f;
    int32_t state = 0;
    int32_t special = 0;
    int32_t knownSkill = 0;
    float gauge = 0.0f;
    bool busy = false;
    bool engaged = false;
    bool hasEnemy = false;
    float enemyDistanceSq = 0.0f;
    bool canReach = false;
    int32_t extraItem = 0;
    std::map<std::string, Value> variables;
    std::function<void()> onEvent;
    std::vector<std::string> acts;
};

} // namespace vorn2::test
