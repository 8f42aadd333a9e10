// The base of the windows that show one unit.

#include "ui/UnitWindow.h"

#include "base/FixedName.h"
#include "graphics/Canvas.h"
#include "graphics/Quad.h"
#include "roster/UnitStats.h"
#include "state/GameData.h"
#include "state/StateServices.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cstring>

namespace vorn2 {

namespace {

// A person name as a 16-byte record field holds it.
std::string BoundedName(const std::string& text)
{
    // strnlen stops at the first NUL or after FixedNameSize bytes, so two names that agree on
    // their first FixedNameSize bytes compare equal.
    return text.substr(0, strnlen(text.c_str(), FixedNameSize));
}

} // namespace

void BuildMemberValues(const MemberRecord& member, const MemberRecord* leader, const StateServices& services,
                       const SkillTable& skills, StatusValues& values)
{
    const StatTables tables{services, skills};
    UnitStats leaderUnit;
    // A member who is its own leader gets no leader bonus.
    const bool led = leader && leader->PasonName() != member.PasonName();
    if (led)
        leaderUnit.Join(*leader, nullptr, tables);
    UnitStats unit;
    unit.Join(member, led ? &leaderUnit : nullptr, tables);
    values = ReadStatusValues(unit);
    // Replaces the record ReadStatusValues took from the joined unit with the member record passed
    // in.
    values.member = member;
}

bool UnitWindow::SetValue(const Value& value)
{
    void* pointer = nullptr;
    if (value.GetKind() != Value::Kind::Pointer || !value.ToPointer(pointer))
        return false;
    // Any successfully read pointer binds, including null.
    unit = static_cast<WindowUnit*>(pointer);
    // Forces the frame to repaint for the new unit.
    renderTexture.Release();
    return true;
}

bool UnitWindow::TestValue(const Value& value)
{
    if (!unit)
        return false;
    void* pointer = nullptr;
    if (value.GetKind() == Value::Kind::Pointer && value.ToPointer(pointer))
        return pointer == unit.Get();
    std::string text;
    // A text value matches by person name, both sides cut by BoundedName.
    if (value.GetKind() == Value::Kind::Text && value.ToText(text))
        return BoundedName(text) == BoundedName(unit->PersonName());
    return false;
}

bool UnitWindow::NeedsRefresh(WindowManager& manager)
{
    // Repaints only when the unit's change count differs from changeMark and RefreshInterval has
    // passed since lastPaint.
    return unit && unit->ChangeCount() != changeMark && manager.Host().Now() - lastPaint > RefreshInterval;
}

HRESULT UnitWindow::Draw(Canvas& canvas, WindowManager& manager)
{
    if (NeedsRefresh(manager))
        renderTexture.Release();
    HRESULT result = BaseWindow::Draw(canvas, manager);
    // A figure rectangle with zero width and zero height means the window shows no figure.
    if (hidden || (figureRect.Width() == 0 && figureRect.Height() == 0))
        return result;
    // A unit on the field shows its live frame with the weapon it holds, a
    // roster member its picture.
    if (const CharaTime* pose = unit ? unit->Pose() : nullptr) {
        Quad weapon;
        const bool armed = unit->GetWeaponImage(weapon);
        // The live frame stands centred on the figure rectangle with its feet on the rectangle's
        // bottom edge.
        canvas.DrawCharaFrame(*pose, static_cast<float>(x) + static_cast<float>(figureRect.left + figureRect.right) / 2.0f,
                              static_cast<float>(y + figureRect.bottom), armed ? &weapon : nullptr, 1.0f);
    } else if (hasValues)
        DrawFigure(canvas, manager, shown.member);
    return result;
}

HRESULT UnitWindow::DrawFigure(Canvas& canvas, WindowManager& manager, const MemberRecord& member)
{
    return canvas.DrawCharaImage(
        CharaImage{member.GetCharaName(manager.Host().Game().Services()), figureRect.OffsetCopy(x, y), true});
}

bool UnitWindow::ReadValues(WindowManager& manager, StatusValues& values)
{
    if (!unit)
        return false;
    // A battle unit supplies its own values; otherwise the roster member of its bounded person
    // name is built under its leader.
    if (unit->Status(values))
        return true;
    GameData& game = manager.Host().Game();
    MemberRecord member, leader;
    const std::string name = BoundedName(unit->PersonName());
    if (!game.GetMember(name, member) || !game.GetLeaderOrMember(name, leader))
        return false;
    BuildMemberValues(member, &leader, game.Services(), manager.Host().Skills(), values);
    return true;
}

bool UnitWindow::LookAtUnit()
{
    return unit && link.IsLinked() && link.Manager()->Host().Battle().LookAtUnit(unit.Get());
}

bool UnitWindow::OpenChild(WindowManager& manager, BaseWindow* window)
{
    // The child must accept the unit pointer, otherwise nothing is laid out or added.
    if (!window || !window->SetValue(Value(static_cast<void*>(unit.Get()))))
        return false;
    float rx = 0.0f, ry = 0.0f;
    // The child opens at this window's relative position.
    GetRelativePosition(manager, rx, ry);
    window->Layout(manager, rx, ry);
    manager.AddWindow(window);
    return true;
}

float UnitWindow::StatByLabel(const float (&stats)[MemberStatCount], std::string_view label)
{
    struct Entry {
        const char* label;
        int index;
    };
    static const Entry entries[] = {{"Hp", 0},      {"HitPoint", 0}, {"Mp", 1},    {"MagicPoint", 1}, {"Attack", 2},
                                    {"Defence", 3}, {"Magic", 4},    {"Speed", 5}, {"Move", 6}};
    // A linear scan of the table; "Hp" and "HitPoint" both read index 0, "Mp" and "MagicPoint"
    // index 1.
    for (const Entry& entry : entries)
        if (label == entry.label)
            return stats[entry.index];
    return 0.0f;
}

} // namespace vorn2
