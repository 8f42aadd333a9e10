/*
 * Computes a member's status values: the member's own stats, plus half of any lead the leader
 * holds in six stats, plus the stats and skills of the three equipped items. UnitWindow holds a
 * WindowUnit pointer given through SetValue and matches a value by that pointer or by the bounded
 * person name. It repaints once the unit's change count moves and RefreshInterval has passed.
 * After the base draw it adds the member's figure.
 */
#include "ui/party/UnitWindow.h"

#include "base/FixedName.h"
#include "data/ItemTable.h"
#include "data/SkillTable.h"
#include "graphics/Canvas.h"
#include "state/GameData.h"
#include "state/StateServices.h"
#include "ui/WindowManager.h"

#include <cmath>
#include <cstring>

namespace vorn2 {

namespace {

// hp, mp, atc, def, mag and spd follow the leader; mov does not.
constexpr int LeaderStats = 6;
constexpr float MilitaryFactor = 1.0f;

// Callers read MemberStatCount floats from here, treating hp and the fields after it as one array
// in the index order StatByLabel uses.
const float* RecordStats(const MemberRecord& record)
{
    return &record.hp;
}

void AddSkill(const SkillTable& table, const SkillSlot& slot, StatusValues& values)
{
    // Free slots add nothing. So does an id of 0 or one the table has no entry for; a skill found
    // twice is listed twice.
    if (slot.IsFree())
        return;
    const int id = table.Names().Find(std::string(FixedNameView(slot.name)));
    if (id > 0 && table.Get(id))
        values.skills.emplace_back(id, slot.level);
}

// A person name as a 16-byte record field holds it.
std::string BoundedName(const std::string& text)
{
    // Cuts at the first NUL or at FixedNameSize bytes, whichever comes first, so two spellings
    // that differ only beyond the field compare equal.
    return text.substr(0, strnlen(text.c_str(), FixedNameSize));
}

} // namespace

void BuildMemberValues(const MemberRecord& member, const MemberRecord* leader, const StateServices& services,
                       const SkillTable& skills, StatusValues& values)
{
    // Reset first, so a reused StatusValues never keeps skills or bonuses from an earlier member.
    values = StatusValues();
    values.member = member;
    const float* own = RecordStats(member);
    // A leader with the member's own name gives no bonus, which covers the case where the member
    // leads.
    if (leader && leader->PasonName() != member.PasonName()) {
        const float* lead = RecordStats(*leader);
        for (int i = 0; i < LeaderStats; ++i)
            if (MilitaryFactor * lead[i] > own[i])
                values.leader[i] = std::trunc((MilitaryFactor * lead[i] - own[i]) * 0.5f);
    }
    // The bonus of the stats past the sixth (mov) stays 0, so their max is the member's own value.
    for (int i = 0; i < MemberStatCount; ++i)
        values.max[i] = own[i] + values.leader[i];
    for (const ItemRef& ref : {member.wep, member.body, member.acs}) {
        const ItemRecord& item = services.Items().Get(ref.id);
        for (int i = 0; i < MemberStatCount; ++i)
            values.max[i] += item.stats[i];
    }
    // Current values start at max.
    std::memcpy(values.now, values.max, sizeof values.now);
    // The member's own skills are listed first, then those of the weapon, body and accessory in
    // that order.
    for (const SkillSlot& slot : member.skills)
        AddSkill(skills, slot, values);
    for (const ItemRef& ref : {member.wep, member.body, member.acs})
        for (const SkillSlot& slot : services.Items().Get(ref.id).skills)
            AddSkill(skills, slot, values);
}

bool UnitWindow::SetValue(const Value& value)
{
    void* pointer = nullptr;
    // Only a pointer value is accepted. The texture is released so the next draw repaints for the
    // new unit.
    if (value.GetKind() != Value::Kind::Pointer || !value.ToPointer(pointer))
        return false;
    unit = static_cast<WindowUnit*>(pointer);
    renderTexture.Release();
    return true;
}

bool UnitWindow::TestValue(const Value& value)
{
    if (!unit)
        return false;
    void* pointer = nullptr;
    // A pointer matches only the same unit; a text matches by bounded person name.
    if (value.GetKind() == Value::Kind::Pointer && value.ToPointer(pointer))
        return pointer == unit.Get();
    std::string text;
    if (value.GetKind() == Value::Kind::Text && value.ToText(text))
        return BoundedName(text) == BoundedName(unit->PersonName());
    return false;
}

bool UnitWindow::NeedsRefresh(WindowManager& manager)
{
    // All three must hold: a unit exists, it changed since the last paint, and RefreshInterval has
    // passed, which throttles repaints.
    return unit && unit->ChangeCount() != changeMark && manager.Host().Now() - lastPaint > RefreshInterval;
}

HRESULT UnitWindow::Draw(Canvas& canvas, WindowManager& manager)
{
    if (NeedsRefresh(manager))
        renderTexture.Release();
    HRESULT result = BaseWindow::Draw(canvas, manager);
    // The figure is drawn over the base window only when values exist, the window is not hidden
    // and the figure rect is non-empty in either dimension.
    if (hasValues && !hidden && (figureRect.Width() != 0 || figureRect.Height() != 0))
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
    GameData& game = manager.Host().Game();
    MemberRecord member, leader;
    const std::string name = BoundedName(unit->PersonName());
    // Both lookups must succeed or nothing is filled.
    if (!game.GetMember(name, member) || !game.GetLeaderOrMember(name, leader))
        return false;
    BuildMemberValues(member, &leader, game.Services(), manager.Host().Skills(), values);
    return true;
}

bool UnitWindow::OpenChild(WindowManager& manager, BaseWindow* window)
{
    // The child shares this window's unit. A window that refuses the value is not laid out or
    // added.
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
    // "Hp" and "Mp" each have a long alias. Any other label reads as 0.
    static const Entry entries[] = {{"Hp", 0},      {"HitPoint", 0}, {"Mp", 1},    {"MagicPoint", 1}, {"Attack", 2},
                                    {"Defence", 3}, {"Magic", 4},    {"Speed", 5}, {"Move", 6}};
    for (const Entry& entry : entries)
        if (label == entry.label)
            return stats[entry.index];
    return 0.0f;
}

} // namespace vorn2
