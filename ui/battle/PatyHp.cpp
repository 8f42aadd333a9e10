// The party HP window of the battle.

#include "ui/battle/PatyHp.h"

#include "graphics/Canvas.h"
#include "state/GameData.h"
#include "ui/ScreenText.h"
#include "ui/StatusValues.h"
#include "ui/WindowDefine.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <string>

namespace vorn2 {

PatyHp::PatyHp()
{
    autoPlace = true;
    closable = false;
    draggable = false;
    hoverSound = false;
    foldable = true;
}

// Only an Int value that converts to int32 is accepted, and only while the window is linked to a
// manager. AddParty then refuses a party already shown or one without members.
bool PatyHp::SetValue(const Value& value)
{
    int32_t partyId = 0;
    WindowManager* manager = link.Manager();
    if (value.GetKind() != Value::Kind::Int || !value.ToInt32(partyId) || !manager)
        return false;
    std::vector<RefPtr<WindowUnit>> members;
    return manager->Host().Battle().PatyMembers(partyId, members) && AddParty(partyId, members);
}

bool PatyHp::TestValue(const Value& value)
{
    int32_t partyId = 0;
    if (value.GetKind() != Value::Kind::Int || !value.ToInt32(partyId))
        return false;
    return std::any_of(rows.begin(), rows.end(), [partyId](const PartyRow& row) { return row.partyId == partyId; });
}

bool PatyHp::AddParty(int32_t partyId, const std::vector<RefPtr<WindowUnit>>& members)
{
    // A party already in rows is refused before its members are looked at.
    if (TestValue(Value(partyId)))
        return false;
    PartyRow row{partyId, {}};
    // Null references are dropped; a row is kept only with at least one unit, which lets Paint and
    // UnitAt take units.front() of every row.
    for (const RefPtr<WindowUnit>& unit : members)
        if (unit)
            row.units.push_back(unit);
    if (row.units.empty())
        return false;
    rows.push_back(std::move(row));
    // Releasing the texture makes the next Paint rebuild a window one row taller.
    renderTexture.Release();
    return true;
}

int PatyHp::BarHeight(int full, float value, float maximum)
{
    // The negated test also catches a NaN maximum.
    if (!(maximum > 0.0f))
        return full;
    // Example: full 40, value 25, maximum 100 gives 10; value 150 gives 60, clamped to 40; value
    // -5 gives -2, which returns 0.
    const float height = static_cast<float>(full) * value / maximum;
    // HP above the maximum or below 0 must not reach outside the bar's plane.
    if (!(height > 0.0f))
        return 0;
    return height >= static_cast<float>(full) ? full : static_cast<int>(height);
}

void PatyHp::ReadLayout(WindowManager& manager)
{
    const WindowDef* definition = manager.Definitions().Find(KindName);
    // Without a definition every area and picture keeps its earlier value.
    if (!definition)
        return;
    rowRect = DefinitionPlane(*definition, "paty");
    imageRect = DefinitionPlane(*definition, "image");
    cellRect = DefinitionPlane(*definition, "hmp");
    hpPos = DefinitionPlane(*definition, "hp");
    mpPos = DefinitionPlane(*definition, "mp");
    starPos = DefinitionPlane(*definition, "sp");
    WindowHost& host = manager.Host();
    hpPlane = host.FindSystemPlane("p_hp");
    escapeHpPlane = host.FindSystemPlane("p_ehp");
    mpPlane = host.FindSystemPlane("p_mp");
    cellPlane = host.FindSystemPlane("p_hmp");
    starPlane = host.FindSystemPlane("p_star");
    deadPlane = host.FindSystemPlane("dead");
}

Rect PatyHp::RowRect(size_t row) const
{
    // Rows stack downward by the row height: with rowRect top 20 and height 30, row 2 moves down
    // 60 to top 80.
    return rowRect.OffsetCopy(0, static_cast<int>(row) * rowRect.Height());
}

Rect PatyHp::CellRect(size_t row, size_t cell) const
{
    const Rect r = RowRect(row);
    // Cells run left to right from the row's top-left in cellRect widths. Example: rowRect left
    // 10, top 20, height 30 and cellRect left 50, top 5, width 30 give, for row 1 cell 2, an
    // offset of (70, 50) and a cell at left 120, top 55.
    return cellRect.OffsetCopy(r.left + static_cast<int>(cell) * cellRect.Width(), r.top);
}

HRESULT PatyHp::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    const WindowDef* definition = manager.Definitions().Find(KindName);
    if (!definition)
        return E_FAIL;
    ReadLayout(manager);
    width = definition->w;
    // The definition height plus one row height per party: 40 + 30 × 3 rows = 130.
    height = definition->h + rowRect.Height() * static_cast<int>(rows.size());
    TextureCanvas canvas;
    HRESULT result = PaintBackground(device, canvas, manager);
    if (FAILED(result))
        return result;
    DrawTagText(manager, "Patys", 8, 1);
    const StateServices& services = manager.Host().Game().Services();
    for (size_t n = 0; n < rows.size(); ++n) {
        const Rect row = RowRect(n);
        StatusValues leader;
        // The portrait of the row's first unit is drawn only when its status values could be read.
        if (rows[n].units.front()->Status(leader))
            canvas.DrawCharaFitted(leader.member.GetCharaName(services), imageRect.OffsetCopy(row.left, row.top),
                                   true);
        // Only the empty cell backgrounds go into the texture; Draw puts the bars on every frame,
        // so HP and MP changes need no repaint.
        for (size_t m = 0; m < rows[n].units.size(); ++m) {
            const Rect cell = CellRect(n, m);
            canvas.DrawTexRect(cellPlane, static_cast<float>(cell.left), static_cast<float>(cell.top));
        }
    }
    return S_OK;
}

HRESULT PatyHp::DrawBar(Canvas& canvas, const TexRect& plane, int height, int left, int top)
{
    TexRect shown = plane;
    // The bar is cut from the bottom of its plane: plane y 100, h 40 and height 10 give source y
    // 130, h 10, drawn 30 pixels down so it stands on the bottom.
    shown.y += plane.h - height;
    shown.h = height;
    return canvas.DrawTexRect(shown, static_cast<float>(left), static_cast<float>(top + plane.h - height));
}

HRESULT PatyHp::DrawCell(Canvas& canvas, const WindowUnit& unit, const Rect& cell) const
{
    // HP not above 0, NaN included, shows only the dead picture and no bars.
    if (!(unit.Hp() > 0.0f))
        return canvas.DrawTexRect(deadPlane, static_cast<float>(cell.left), static_cast<float>(cell.top));
    // At or below the escape HP the other picture is used, but its height is still scaled from
    // hpPlane's height.
    const TexRect& hp = unit.Hp() <= unit.EscapeHp() ? escapeHpPlane : hpPlane;
    DrawBar(canvas, hp, BarHeight(hpPlane.h, unit.Hp(), unit.MaxHp()), cell.left + hpPos.left,
            cell.top + hpPos.top);
    DrawBar(canvas, mpPlane, BarHeight(mpPlane.h, unit.Mp(), unit.MaxMp()), cell.left + mpPos.left,
            cell.top + mpPos.top);
    if (unit.HasSpecial())
        canvas.DrawTexRect(starPlane, static_cast<float>(cell.left + starPos.left),
                           static_cast<float>(cell.top + starPos.top));
    return S_OK;
}

HRESULT PatyHp::Draw(Canvas& canvas, WindowManager& manager)
{
    Attach(manager);
    const HRESULT result = BaseWindow::Draw(canvas, manager);
    // Nothing is drawn when the base draw failed, the window is hidden or no texture has been
    // painted yet.
    if (FAILED(result) || hidden || renderTexture.IsEmpty())
        return result;
    for (size_t n = 0; n < rows.size(); ++n)
        for (size_t m = 0; m < rows[n].units.size(); ++m)
            DrawCell(canvas, *rows[n].units[m], CellRect(n, m).OffsetCopy(x, y));
    return result;
}

WindowUnit* PatyHp::UnitAt(int rx, int ry) const
{
    for (size_t n = 0; n < rows.size(); ++n) {
        const Rect row = RowRect(n);
        // The first row that contains the point decides; a point inside a row but over no portrait
        // or cell gives null without trying later rows.
        if (!row.Contains(rx, ry))
            continue;
        // The portrait wins over a cell that overlaps it.
        const Rect image = imageRect.OffsetCopy(row.left, row.top);
        if (image.Contains(rx, ry))
            return rows[n].units.front().Get();
        for (size_t m = 0; m < rows[n].units.size(); ++m)
            if (CellRect(n, m).Contains(rx, ry))
                return rows[n].units[m].Get();
        return nullptr;
    }
    return nullptr;
}

bool PatyHp::OnLeftClick(int rx, int ry)
{
    WindowUnit* unit = UnitAt(rx, ry);
    // A unit is selected and the camera turned to it only while linked; the click is consumed
    // either way.
    if (unit && link.IsLinked()) {
        BattleService& battle = link.Manager()->Host().Battle();
        battle.SetCurrent(unit);
        battle.LookAtUnit(unit);
    }
    return true;
}

void PatyHp::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    rect = Rect();
    for (size_t n = 0; n < rows.size(); ++n) {
        // Only a member cell gives a hover area; the portrait and the rest of a row leave it
        // empty.
        if (!RowRect(n).Contains(rx, ry))
            continue;
        for (size_t m = 0; m < rows[n].units.size(); ++m) {
            if (CellRect(n, m).Contains(rx, ry)) {
                rect = CellRect(n, m);
                return;
            }
        }
        return;
    }
}

void PatyHp::DescribeParts(WindowManager&, std::vector<WindowPart>& parts)
{
    for (size_t n = 0; n < rows.size(); ++n) {
        // Row and cell areas are shifted by the window's x and y.
        parts.push_back({"row " + std::to_string(n), std::to_string(rows[n].partyId), RowRect(n).OffsetCopy(x, y)});
        for (size_t m = 0; m < rows[n].units.size(); ++m) {
            const WindowUnit& unit = *rows[n].units[m];
            parts.push_back({"cell " + std::to_string(n) + "." + std::to_string(m),
                             std::to_string(unit.Id()) + (unit.Hp() > 0.0f ? "" : " dead"),
                             CellRect(n, m).OffsetCopy(x, y)});
        }
    }
}

} // namespace vorn2
