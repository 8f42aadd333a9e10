#pragma once

#include "base/Value.h"

#include <string>
#include <string_view>

namespace vorn2 {

struct MemberRecord;

// What the slash commands ask of the battle. The battle implements it; until
// a battle runs the answers are those of NoSlashBattle: no unit, no result.
class SlashBattle {
public:
    virtual ~SlashBattle() = default;

    // The person name of the unit selected in the command mode.
    virtual bool SelectedUnitName(std::string& name) = 0;
    // The first unit on the field with that member name: its position and
    // facing (half-turns).
    virtual bool UnitPlacement(std::string_view name, float& x, float& y, float& facing) = 0;
    // In a battle under the player's control, the record of the unit with
    // that member name as it stands now.
    virtual bool UnitMember(std::string_view name, MemberRecord& record) = 0;
    // In a battle under the player's control, the level of the skill in the
    // skill set of the unit with that member name (0 when it lacks it).
    virtual bool UnitSkillLevel(std::string_view name, std::string_view skill, int& level) = 0;
    // One value of the battle's result record: "combo", "time", "ko",
    // "medical" or "bonus".
    virtual bool ResultValue(std::string_view word, Value& value) = 0;
    // A count of the named side: "dead", "entry" or "live".
    virtual bool SideCount(std::string_view side, std::string_view which, int& count) = 0;
};

class NoSlashBattle : public SlashBattle {
public:
    bool SelectedUnitName(std::string&) override { return false; }
    bool UnitPlacement(std::string_view, float&, float&, float&) override { return false; }
    bool UnitMember(std::string_view, MemberRecord&) override { return false; }
    bool UnitSkillLevel(std::string_view, std::string_view, int&) override { return false; }
    bool ResultValue(std::string_view, Value&) override { return false; }
    bool SideCount(std::string_view, std::string_view, int&) override { return false; }
};

} // namespace vorn2
