/*
 * Paints the full status page of one unit and answers hover, click and wheel input on it. SetValue
 * binds a battle unit by person name; when the window is not yet linked, the binding waits for
 * ApplyDefinition. Paint reads the unit's values into shown, rebuilds planes from PlaneNames, and
 * PaintContent draws from them. The planes, icon size and skillCount from the last paint are
 * reused by the mouse handlers, so hover and clicks follow the painted layout.
 */
#include "ui/party/Status.h"

#include "base/StringHelpers.h"
#include "events/SlashCommand.h"
#include "data/ItemTable.h"
#include "data/JobTable.h"
#include "data/PasonTable.h"
#include "data/SkillTable.h"
#include "graphics/Canvas.h"
#include "platform/font/Font.h"
#include "state/GameData.h"
#include "ui/GameWindowManager.h"
#include "ui/ScreenText.h"
#include "ui/WindowCommands.h"

namespace vorn2 {

namespace {

// Every plane the page reads. Any name not listed here resolves to EmptyRect in PlaneRect.
constexpr const char* PlaneNames[] = {"name", "job",  "WEP",    "BODY",    "ACS",  "tag",  "value",
                                      "now",  "slash", "src",   "plus",    "leader", "updown", "itemtag",
                                      "item", "skillarea", "news", "image", "Level"};
constexpr const char* StatRows[] = {"HitPoint", "MagicPoint", "Attack", "Defence", "Magic", "Speed"};
constexpr const char* EquipRows[] = {"WEP", "BODY", "ACS"};

// Returned by reference for unknown names, so it has to outlive every caller.
const Rect EmptyRect;

} // namespace

bool Status::SetValue(const Value& value)
{
    if (value.GetKind() != Value::Kind::Text)
        return UnitWindow::SetValue(value);
    std::string name;
    // Member mode ignores names, as do empty or unreadable texts.
    if (memberMode || !value.ToText(name) || name.empty())
        return false;
    // Before the window is linked, the name waits in pendingName, and a later name replaces an
    // earlier one.
    if (!link.IsLinked()) {
        pendingName = name;
        return false;
    }
    // An unknown name leaves the current unit bound and the cached paint intact.
    if (RefPtr<WindowUnit> found = link.Manager()->Host().Battle().UnitByName(name)) {
        unit = found;
        renderTexture.Release();
    }
    // The answer for a name is false, bound or not.
    return false;
}

bool Status::ApplyDefinition(WindowManager& manager)
{
    Attach(manager);
    // std::exchange clears pendingName before SetValue runs, so a deferred name is applied at most
    // once.
    if (!pendingName.empty())
        Status::SetValue(Value(std::exchange(pendingName, std::string())));
    return UnitWindow::ApplyDefinition(manager);
}

const Rect& Status::PlaneRect(std::string_view name) const
{
    // Before the first paint planes is empty, so every lookup returns EmptyRect and every hit test
    // misses.
    for (const auto& [planeName, rect] : planes)
        if (planeName == name)
            return rect;
    return EmptyRect;
}

void Status::ReadPlanes(const WindowDef& definition)
{
    // Rebuilt on every paint, which also restores a news plane that PaintContent collapsed
    // earlier.
    planes.clear();
    for (const char* name : PlaneNames)
        planes.emplace_back(name, DefinitionPlane(definition, name));
    figureRect = PlaneRect("image");
}

std::vector<int> Status::SkillIconOffsets(int count, int areaWidth, int iconWidth)
{
    double step = iconWidth;
    // Icons overlap only when there are at least two and they do not fit side by side. Five icons
    // of 24 need 120 in an area of 100, so the step is (100-24)/4 = 19 and the offsets are 0, 19,
    // 38, 57 and 76, with the last icon ending at 100.
    if (count > 1 && areaWidth < count * iconWidth)
        step = static_cast<double>(areaWidth - iconWidth) / (count - 1);
    std::vector<int> offsets;
    for (int i = 0; i < count; ++i)
        offsets.push_back(static_cast<int>(i * step));
    return offsets;
}

Rect Status::SkillIconRect(int index) const
{
    const Rect& area = PlaneRect("skillarea");
    const std::vector<int> offsets = SkillIconOffsets(skillCount, area.Width(), iconSize.Width());
    if (index < 0 || index >= skillCount)
        return Rect();
    Rect icon = iconSize.OffsetCopy(area.left + offsets[static_cast<size_t>(index)], area.top);
    // Clipping crops any part of an icon that lies beyond the area, as when the area is narrower
    // than one icon.
    icon.Intersect(area);
    return icon;
}

HRESULT Status::DrawNumber(WindowManager& manager, const char* font, float value, const Rect& rect, uint32_t format)
{
    std::string text;
    // Values are printed rounded to whole numbers, so 7.6 shows as 8.
    return manager.Fonts().DrawText(font, FormatString(text, "%.0f", static_cast<double>(value)).c_str(), rect, format,
                                    0xFFFFFFFF);
}

HRESULT Status::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    Attach(manager);
    lastPaint = manager.Host().Now();
    TextureCanvas canvas;
    HRESULT result = S_OK;
    const WindowDef* definition = PaintDefinedFrame(*this, device, manager, canvas, result);
    if (!definition)
        return result;
    DrawTagText(manager, KindName, 8, 1);
    hasValues = ReadValues(manager, shown);
    if (!hasValues)
        return E_FAIL;
    if (unit)
        changeMark = unit->ChangeCount();
    // Planes are read only after the values are read, so a failed read leaves the previous layout
    // for hit tests.
    ReadPlanes(*definition);
    return PaintContent(canvas, manager, *definition);
}

HRESULT Status::PaintContent(TextureCanvas& canvas, WindowManager& manager, const WindowDef& definition)
{
    GameData& game = manager.Host().Game();
    const PasonRecord& pason = shown.member.GetPason(game.Services());
    DrawWhite(manager, "default", pason.str, PlaneRect("name"), TextCenter);
    DrawWhite(manager, "default", shown.member.GetJob(game.Services()).str, PlaneRect("job"), TextCenter);
    for (auto& [name, rect] : planes) {
        if (name != "news")
            continue;
        // With no news, the plane shrinks to zero size at its corner, so it cannot be hovered or
        // clicked until the next paint rebuilds it. Otherwise the chnew system plane is drawn
        // there.
        if (pason.news.empty())
            rect = Rect{rect.left, rect.top, rect.left, rect.top};
        else
            canvas.DrawSystemPlane("chnew", static_cast<float>(rect.left), static_cast<float>(rect.top));
    }
    const Rect& level = PlaneRect("Level");
    std::string text;
    DrawWhite(manager, "tag", "Level", PlaneRect("tag").OffsetCopy(level.left, level.top), TextCenter);
    DrawWhite(manager, "default", FormatString(text, "%d", shown.member.level),
              PlaneRect("value").OffsetCopy(level.left, level.top), TextCenter);
    for (const char* row : StatRows)
        DrawStatRow(manager, definition, row);
    // The three items pair with EquipRows by position: WEP, BODY, ACS.
    const ItemRef equipment[] = {shown.member.wep, shown.member.body, shown.member.acs};
    for (int i = 0; i < 3; ++i) {
        const Rect& row = PlaneRect(EquipRows[i]);
        DrawWhite(manager, "default", EquipRows[i], PlaneRect("itemtag").OffsetCopy(row.left, row.top), TextCenter);
        DrawWhite(manager, "default", manager.Host().Items().Get(equipment[i].id).str,
                  PlaneRect("item").OffsetCopy(row.left, row.top), TextCenter);
    }
    // Stored for SkillIconRect, which the mouse handlers keep using after this paint.
    iconSize = manager.Host().Skills().GetIconRect();
    skillCount = static_cast<int>(shown.skills.size());
    // Icons are drawn from last to first, so where they overlap, each earlier icon lies on top of
    // the next.
    for (int i = skillCount - 1; i >= 0; --i) {
        const Rect icon = SkillIconRect(i);
        if (icon.Width() > 0 && icon.Height() > 0)
            canvas.DrawSkillIcon(shown.skills[static_cast<size_t>(i)].first,
                                 shown.skills[static_cast<size_t>(i)].second, static_cast<float>(icon.left),
                                 static_cast<float>(icon.top));
    }
    return S_OK;
}

HRESULT Status::DrawStatRow(WindowManager& manager, const WindowDef& definition, const char* label)
{
    const WindowPlane* plane = definition.FindPlane(label);
    if (!hasValues || !plane || plane->w == 0 || plane->h == 0)
        return S_FALSE;
    const int ox = plane->x;
    const int oy = plane->y;
    DrawWhite(manager, "tag", label, PlaneRect("tag").OffsetCopy(ox, oy), TextCenter);
    DrawWhite(manager, "num", "/", PlaneRect("slash").OffsetCopy(ox, oy), TextCenter | TextVCenter);
    DrawWhite(manager, "min_num", "+", PlaneRect("plus").OffsetCopy(ox, oy), TextCenter | TextVCenter);
    DrawNumber(manager, "num", StatByLabel(shown.now, label), PlaneRect("now").OffsetCopy(ox, oy),
               TextRight | TextVCenter);
    float base[MemberStatCount];
    // Copies MemberStatCount floats starting at member.hp, so StatByLabel can index the base stats
    // as it does now and leader.
    std::copy(&shown.member.hp, &shown.member.hp + MemberStatCount, base);
    DrawNumber(manager, "num", StatByLabel(base, label), PlaneRect("src").OffsetCopy(ox, oy), TextVCenter);
    // Only the leader number's result is returned; the results of the earlier draws are dropped.
    return DrawNumber(manager, "min_num", StatByLabel(shown.leader, label), PlaneRect("leader").OffsetCopy(ox, oy),
                      TextVCenter);
}

bool Status::OnMouse(WindowManager& manager, MouseEvent& event)
{
    Attach(manager);
    // The wheel is consumed even when the card cannot be opened, whereas MiniStatus passes the
    // event on when that fails.
    if (event.type == MouseEventType::WheelUp && !memberMode && closable) {
        auto* game = dynamic_cast<GameWindowManager*>(&manager);
        RefPtr<BaseWindow> mini = game ? game->CreateWindow("MiniStatus") : RefPtr<BaseWindow>();
        if (OpenChild(manager, mini.Get()))
            Dismiss(manager);
        return true;
    }
    return BaseWindow::OnMouse(manager, event);
}

bool Status::OnLeftClick(int rx, int ry)
{
    if (!hasValues || !link.IsLinked())
        return false;
    const PasonRecord& pason = shown.member.GetPason(link.Manager()->Host().Game().Services());
    auto* manager = link.GameManager();
    // Only a person with a news article reacts, through the window/show/News command with the
    // article name appended.
    if ((PlaneRect("name").Contains(rx, ry) || PlaneRect("news").Contains(rx, ry)) && !pason.news.empty() && manager) {
        SlashCommand command;
        command.Split(("window/show/News/" + pason.news).c_str());
        RunWindowCommand(*manager, command);
    }
    return true;
}

bool Status::OnMouseMove(int rx, int ry)
{
    auto* manager = link.GameManager();
    if (!hasValues || !manager)
        return false;
    const StateServices& services = manager->Host().Game().Services();
    // Help goes to the first hit in this order: name, job, equipment rows, skill icons. Each popup
    // rect is offset by the window's position.
    if (const Rect& name = PlaneRect("name"); name.Contains(rx, ry)) {
        const PasonRecord& pason = shown.member.GetPason(services);
        return manager->ShowHelpText(pason.help.c_str(), pason.str.c_str(), name.OffsetCopy(x, y));
    }
    if (const Rect& job = PlaneRect("job"); job.Contains(rx, ry)) {
        const JobRecord& record = shown.member.GetJob(services);
        return manager->ShowHelpText(record.help.c_str(), record.str.c_str(), job.OffsetCopy(x, y));
    }
    const ItemRef equipment[] = {shown.member.wep, shown.member.body, shown.member.acs};
    for (int i = 0; i < 3; ++i)
        if (const Rect& row = PlaneRect(EquipRows[i]); row.Contains(rx, ry))
            return manager->ShowItemHelp(equipment[i].id, row.OffsetCopy(x, y));
    for (int i = 0; i < skillCount; ++i)
        if (SkillIconRect(i).Contains(rx, ry))
            return manager->ShowSkillHelp(shown.skills[static_cast<size_t>(i)].first,
                                          PlaneRect("skillarea").OffsetCopy(x, y));
    return false;
}

void Status::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    // News is tested before name, so an overlapping news plane wins the highlight.
    for (const char* name : {"news", "name", "job", "WEP", "BODY", "ACS"}) {
        if (PlaneRect(name).Contains(rx, ry)) {
            rect = PlaneRect(name);
            return;
        }
    }
    for (int i = 0; i < skillCount; ++i) {
        if (SkillIconRect(i).Contains(rx, ry)) {
            rect = SkillIconRect(i);
            return;
        }
    }
    rect = Rect();
}

void Status::DescribeParts(WindowManager&, std::vector<WindowPart>& parts)
{
    // Only these five fixed planes are described; the skill icons and the news plane are not.
    for (const char* name : {"name", "job", "WEP", "BODY", "ACS"})
        parts.push_back({name, "", PlaneRect(name).OffsetCopy(x, y)});
}

} // namespace vorn2
