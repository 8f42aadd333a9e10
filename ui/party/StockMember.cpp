/*
 * Shows the reserve: every roster member not found in any party, one fixed-height row each, kept
 * in Precedes order. RebuildEntries runs again on each paint of area 0 and after each definition
 * apply, so the list follows the game without any notice. RowAt turns a window point into an entry
 * index through the scroll position, and RowRect goes the other way. Clicks, drags and the
 * described parts all index the entries of the last rebuild.
 */
#include "ui/party/StockMember.h"

#include "base/StringHelpers.h"
#include "data/PasonTable.h"
#include "graphics/Canvas.h"
#include "platform/font/Font.h"
#include "state/GameData.h"
#include "ui/DragIcon.h"
#include "ui/GameWindowManager.h"
#include "ui/ScreenText.h"
#include "ui/WindowCommands.h"
#include "ui/WindowHost.h"

#include <algorithm>

namespace vorn2 {

// Level decides first, so level 12 precedes level 9. Only equal levels fall through to the name
// comparison.
bool StockEntry::Precedes(const StockEntry& other) const
{
    if (level != other.level)
        return level > other.level;
    // Byte order, so a name that is a prefix of another comes first.
    return displayName < other.displayName;
}

StockMember::StockMember()
{
    hoverSound = false;
}

void StockMember::ReadDefinition(const WindowDef& def)
{
    listRect = DefinitionPlane(def, "list");
    memberRect = DefinitionPlane(def, "member");
    imageRect = DefinitionPlane(def, "image");
    nameRect = DefinitionPlane(def, "name");
    levelRect = DefinitionPlane(def, "level");
}

bool StockMember::ApplyDefinition(WindowManager& manager)
{
    const bool placed = PartyListWindow::ApplyDefinition(manager);
    RebuildEntries();
    return placed;
}

// Builds the list by insertion sort. Each entry goes before the first listed entry it precedes.
// Entries with the same level and name keep roster order, since Precedes is false between them.
void StockMember::RebuildEntries()
{
    // Cleared first, so a missing game leaves an empty list rather than a stale one.
    entries.clear();
    GameData* game = link.Game();
    if (!game)
        return;
    for (const auto& [id, record] : game->Roster()) {
        const std::string name(record.PasonName());
        // A member found in any party (index 0 or above) is not part of the reserve.
        if (game->FindPatyOf(name.c_str()) >= 0)
            continue;
        StockEntry entry{id, record.level, record.GetPason(game->Services()).str,
                         record.GetCharaName(game->Services())};
        auto place = std::find_if(entries.begin(), entries.end(),
                                  [&entry](const StockEntry& listed) { return entry.Precedes(listed); });
        entries.insert(place, std::move(entry));
    }
}

HRESULT StockMember::PaintArea(GfxDevice* device, WindowManager& manager, int index)
{
    // Only area 0 is the member list; other areas keep the base painting.
    if (index != 0)
        return ScrollWindow::PaintArea(device, manager, index);
    RebuildEntries();
    const int rowHeight = memberRect.Height();
    TextureCanvas canvas;
    // The content height is the rows plus the row's top offset above and below them. For example,
    // 5 entries of height 40 with a top offset of 4 give 208.
    HRESULT result =
        BeginList(device, listRect, static_cast<int>(entries.size()) * rowHeight + 2 * memberRect.top, canvas);
    if (FAILED(result))
        return result;
    std::string level;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Row i starts i row heights down, and the image, level and name rects are placed relative
        // to that row.
        const Rect row = memberRect.OffsetCopy(0, static_cast<int>(i) * rowHeight);
        canvas.DrawCharaFitted(entries[i].charaName, imageRect.OffsetCopy(row.left, row.top), true);
        // "L%2d" pads to two columns, so level 7 shows as "L 7".
        DrawWhite(manager, "default", FormatString(level, "L%2d", entries[i].level),
                  levelRect.OffsetCopy(row.left, row.top), TextLeft);
        DrawWhite(manager, "default", entries[i].displayName, nameRect.OffsetCopy(row.left, row.top), TextCenter);
    }
    return S_OK;
}

// Converts to list content coordinates by removing the list origin and the row offset, then adding
// the scroll. For example, ry 100, list top 20, row top 4 and scroll 40 give py 116; with row
// height 40 that is row 2.
int StockMember::RowAt(int rx, int ry)
{
    if (AreaCount() == 0 || !listRect.Contains(rx, ry))
        return -1;
    const int rowHeight = memberRect.Height();
    const int px = rx - listRect.left - memberRect.left;
    const int py = ry - listRect.top - memberRect.top + ScrollPosition(0);
    // A zero row height would divide by zero, so it counts as no row. A point exactly on the right
    // edge still counts.
    if (px < 0 || px > memberRect.Width() || py < 0 || rowHeight <= 0)
        return -1;
    const int row = py / rowHeight;
    return row < static_cast<int>(entries.size()) ? row : -1;
}

Rect StockMember::RowRect(int row)
{
    // The inverse of RowAt in window coordinates, clipped to the list so a row scrolled partly out
    // covers only its visible part.
    Rect rect = memberRect.OffsetCopy(listRect.left, listRect.top - ScrollPosition(0) + row * memberRect.Height());
    rect.Intersect(listRect);
    return rect;
}

bool StockMember::OnLeftClick(int rx, int ry)
{
    const int row = RowAt(rx, ry);
    // The click opens the screens for the member under the point, as of the last rebuild.
    if (row >= 0 && link.GameManager())
        ShowEquipment(*link.GameManager(), entries[static_cast<size_t>(row)].rosterId);
    return true;
}

bool StockMember::OnRightDown(WindowManager& manager, MouseEvent& event)
{
    // Attached first so the link is current before the game is read.
    Attach(manager);
    GameData* game = link.Game();
    const int row = RowAt(event.x - x, event.y - y);
    MemberRecord record;
    // The row is checked before entries is indexed. No new drag starts while one is already in
    // progress.
    if (event.dragging || row < 0 || !game || !game->GetMemberById(entries[static_cast<size_t>(row)].rosterId, record))
        return false;
    return StartMemberDrag(manager, event, record, false);
}

bool StockMember::OnDrop(DragIcon* icon)
{
    GameData* game = link.Game();
    if (!icon || icon->kind != DragIcon::KindMember || !game)
        return false;
    // A member dragged from the ex party leaves that party; any other member gives -1 as the party
    // index.
    return game->RemoveFromPaty(icon->member.PasonName(), icon->fromExParty ? ExPatyIndex : -1, false);
}

void StockMember::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    const int row = RowAt(rx, ry);
    // An empty rect means nothing is highlighted.
    rect = row >= 0 ? RowRect(row) : Rect();
}

void StockMember::DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts)
{
    ScrollWindow::DescribeParts(manager, parts);
    std::string name;
    for (size_t i = 0; i < entries.size(); ++i) {
        Rect row = RowRect(static_cast<int>(i));
        // Rows clipped to nothing are left out. The rest are named "row0", "row1" and so on, and
        // given in screen coordinates.
        if (row.Width() > 0 && row.Height() > 0)
            parts.push_back({FormatString(name, "row%zu", i), entries[i].displayName, row.OffsetCopy(x, y)});
    }
}

} // namespace vorn2
