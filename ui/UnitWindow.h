#pragma once

// The base of the windows that show one unit: a battle unit's own values
// and live figure, or a roster member's.

#include "state/MemberRecord.h"
#include "ui/BaseWindow.h"
#include "ui/StatusValues.h"
#include "ui/WindowHost.h"

#include <string_view>

namespace vorn2 {

class SkillTable;
class StateServices;

// The member as a unit of its party fields it, joined under its leader when
// that is another member; the skills in the order of the unit's skill set.
void BuildMemberValues(const MemberRecord& member, const MemberRecord* leader, const StateServices& services,
                       const SkillTable& skills, StatusValues& values);

// Base of the windows that show one unit. It keeps the unit alive, repaints
// when the unit changed (at most every half second) and hands the unit on.
class UnitWindow : public BaseWindow {
public:
    static constexpr double RefreshInterval = 500.0;

    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    // A unit pointer (possibly null) binds it; other values are refused.
    bool SetValue(const Value& value) override;
    // The bound unit, or a text equal to its person name over 16 bytes.
    bool TestValue(const Value& value) override;
    virtual bool NeedsRefresh(WindowManager& manager);

    // The battle camera turns to the unit; false without one.
    bool LookAtUnit();
    // Gives the window this window's unit and opens it at this window's place.
    bool OpenChild(WindowManager& manager, BaseWindow* window);
    // The stat of the label ("HitPoint", "Attack", ...) out of seven; 0 for another label.
    static float StatByLabel(const float (&stats)[MemberStatCount], std::string_view label);
    WindowUnit* Unit() const { return unit.Get(); }

protected:
    // The values of the bound unit: a battle unit's own, else the roster
    // member of its person name as its party places it.
    virtual bool ReadValues(WindowManager& manager, StatusValues& values);
    // The member's character standing in the figure rectangle.
    HRESULT DrawFigure(Canvas& canvas, WindowManager& manager, const MemberRecord& member);

    RefPtr<WindowUnit> unit;
    double lastPaint = 0.0;
    uint32_t changeMark = 0;
    Rect figureRect;
    StatusValues shown;
    bool hasValues = false;
};

} // namespace vorn2
