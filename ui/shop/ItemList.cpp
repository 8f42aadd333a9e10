/*
 * Lists items under five category tabs and keeps the drawing in a cached render texture. Paint
 * returns early while that texture holds content; SetValue, SelectTab and Draw release it when the
 * filter, the tab or the game's change count moves on. A full paint rereads the layout rects from
 * the window definition and rebuilds the rows through the virtual RebuildRows, which gives the
 * stock for ItemList and the shop's goods for ShopList. PaintRows then draws each row. Clicks,
 * double clicks and drops pass items to the status window, or open the Buy and Sell windows
 * through the linked manager.
 */
#include "ui/shop/ItemList.h"

#include "base/StringHelpers.h"
#include "data/ItemTable.h"
#include "graphics/Canvas.h"
#include "state/GameData.h"
#include "ui/DragIcon.h"
#include "ui/GameWindowManager.h"
#include "ui/ScreenText.h"
#include "ui/WindowHost.h"

namespace vorn2 {

namespace {

// Both tables are indexed by tab number minus one, so tab 1 is "WEP" with plane "wep". They must
// keep TabCount entries in the same order.
constexpr const char* TabLabels[ItemList::TabCount] = {"WEP", "BODY", "ACS", "POW", "EVENT"};
constexpr const char* TabPlanes[ItemList::TabCount] = {"wep", "body", "acs", "pow", "event"};

// A rect collapsed to a single point counts as absent: such tabs and the sub-window frame are
// neither drawn nor listed as parts.
bool IsPoint(const Rect& rect)
{
    return rect.left == rect.right && rect.top == rect.bottom;
}

} // namespace

std::string ItemList::PriceText(int32_t price, const std::string& highMoney, const std::string& moneyLabel)
{
    std::string text;
    // With a high-money word, prices above 99999 show in ten thousands rounded half up: 123456
    // becomes (123456 + 5000) / 10000 = 12, and 125000 becomes 13. The sum is done in 64 bits, so
    // INT32_MAX plus 5000 cannot overflow. With no word, the full price is printed.
    if (price > 99999 && !highMoney.empty())
        return FormatString(text, "%lld%s %s", static_cast<long long>((int64_t{price} + 5000) / 10000),
                            highMoney.c_str(), moneyLabel.c_str());
    return FormatString(text, "%d %s", price, moneyLabel.c_str());
}

std::string ItemList::StockText(int count)
{
    std::string text;
    // Pads to two digits: 7 shows as "07", while counts of 100 or more keep all their digits.
    return FormatString(text, "%02d", count);
}

// An Int selects that tab. A Text replaces the type filter and drops the cached textures only when
// it differs, so setting the same filter again causes no repaint. Any other kind is refused.
bool ItemList::SetValue(const Value& value)
{
    if (value.GetKind() == Value::Kind::Int)
        return SelectTab(value.AsInt32());
    if (value.GetKind() != Value::Kind::Text)
        return false;
    std::string filter = value.AsText();
    if (filter != typeFilter) {
        typeFilter = std::move(filter);
        renderTexture.Release();
        ReleaseAreaTextures();
    }
    return true;
}

// The number is stored as given. Releasing the render texture makes the next Paint rebuild the
// rows for the new tab. The sound plays only while linked, and NotifyStatus clears the status
// window's pending item.
bool ItemList::SelectTab(int n)
{
    tab = n;
    if (link.IsLinked())
        link.Manager()->Host().PlaySound("click");
    renderTexture.Release();
    NotifyStatus();
    return true;
}

bool ItemList::NotifyStatus()
{
    // The status window is found by StatusKind; the result is false when unlinked or when that
    // window is not open.
    BaseWindow* status = link.IsLinked() ? link.Manager()->FindWindow(StatusKind) : nullptr;
    if (!status)
        return false;
    status->SetValue(Value(int32_t{0}));
    return true;
}

bool ItemList::ShowItemInStatus(int itemId, bool use)
{
    if (itemId <= 0 || !link.IsLinked())
        return false;
    const ItemRef ref = link.Manager()->Host().Items().Get(itemId).ref;
    if (BaseWindow* status = link.Manager()->FindWindow(StatusKind)) {
        // The value packs the item's kind into the high 16 bits and its id into the low 16: kind 2
        // with id 7 gives 2 * 65536 + 7 = 131079. With use, a true value follows, acting on the
        // item just sent.
        status->SetValue(Value(static_cast<int32_t>(int32_t{int16_t(ref.kind)} * 65536 + int16_t(ref.id))));
        if (use)
            status->SetValue(Value(true));
    }
    return true;
}

HRESULT ItemList::Notify(GfxDevice* device, WindowManager& manager, int code)
{
    if (code == NotifyClose)
        NotifyStatus();
    return ScrollWindow::Notify(device, manager, code);
}

bool ItemList::RebuildRows(WindowHost& host)
{
    // Every tab stays enabled for the stock list. The rows come from the item rules for the
    // current tab and filter, read against the game state, and are copied into itemRows.
    tabEnabled.fill(true);
    const ItemRowList rows = host.ItemRules().BuildStockRows(tab, typeFilter, host.Game());
    itemRows.assign(rows.Rows().begin(), rows.Rows().end());
    return true;
}

bool ShopList::RebuildRows(WindowHost& host)
{
    const ItemManager& rules = host.ItemRules();
    // A tab is enabled only when the shop has goods of that category. The rows come from the
    // shop's items, but PaintRows still shows the owned count from the game data in the stock
    // column.
    for (int n = 1; n <= TabCount; ++n)
        tabEnabled[static_cast<size_t>(n - 1)] = rules.ShopHasCategory(n, host.Items());
    const ItemRowList rows = rules.BuildShopRows(tab, typeFilter, host.Items());
    itemRows.assign(rows.Rows().begin(), rows.Rows().end());
    return true;
}

HRESULT ItemList::Draw(Canvas& canvas, WindowManager& manager)
{
    // A change count that differs from the one recorded at the last Paint drops the caches, so any
    // change in the game data reaches the list on the next paint.
    if (manager.Host().Game().ChangeCount() != seenChange) {
        renderTexture.Release();
        ReleaseAreaTextures();
    }
    return ScrollWindow::Draw(canvas, manager);
}

HRESULT ItemList::Paint(GfxDevice* device, WindowManager& manager)
{
    // A non-empty render texture means the last paint still holds, so a positive code is returned;
    // it counts as success without drawing.
    if (!renderTexture.IsEmpty())
        return 1;
    Attach(manager);
    // The layout is reread from the definition named by ClassName on every full paint, so ShopList
    // uses its own definition.
    const WindowDef* def = manager.Definitions().Find(ClassName());
    if (!def)
        return E_FAIL;
    width = def->w;
    height = def->h;
    listRect = DefinitionRect(*def, "list");
    rowRect = DefinitionRect(*def, "item");
    nameRect = DefinitionRect(*def, "name");
    countRect = DefinitionRect(*def, "count");
    priceRect = DefinitionRect(*def, "price");
    for (int n = 0; n < TabCount; ++n)
        tabRects[static_cast<size_t>(n)] = DefinitionRect(*def, TabPlanes[n]);
    // The header captions use the same column rects as the rows, shifted by the info rect's
    // corner.
    const Rect info = DefinitionRect(*def, "info");
    WindowHost& host = manager.Host();
    moneyLabel = MoneyLabel(host.Game());
    // An empty highmoney attribute means PriceText never abbreviates prices.
    highMoney = def->element.GetAttr("highmoney");
    TextureCanvas canvas;
    HRESULT result = PaintBackground(device, canvas, manager);
    if (FAILED(result))
        return result;
    const Rect subWindow = DefinitionRect(*def, "subwnd");
    if (!IsPoint(subWindow))
        PaintFrame(canvas, manager, subWindow);
    DrawTagText(manager, ClassName(), 8, 1);
    // The rows are rebuilt before the tabs are drawn because RebuildRows also decides which tabs
    // are enabled.
    RebuildRows(host);
    FontManager& fonts = manager.Fonts();
    for (int n = 1; n <= TabCount; ++n) {
        const Rect& rect = tabRects[static_cast<size_t>(n - 1)];
        if (!IsPoint(rect) && TabEnabled(n))
            fonts.DrawText("wnd_tag", TabLabels[n - 1], rect, AlignCenter, n == tab ? OpaqueWhite : Grey);
    }
    fonts.DrawText("wnd_tag", "Item", nameRect.OffsetCopy(info.left, info.top), AlignLeft, OpaqueWhite);
    fonts.DrawText("wnd_tag", "Stock", countRect.OffsetCopy(info.left, info.top), AlignCenter, OpaqueWhite);
    fonts.DrawText("wnd_tag", "Price", priceRect.OffsetCopy(info.left, info.top), AlignLeft, OpaqueWhite);
    PaintList(device, manager);
    // Recording the change count last marks this paint as current for Draw.
    seenChange = host.Game().ChangeCount();
    return S_OK;
}

void ItemList::PaintRows(TextureCanvas& canvas, WindowManager& manager)
{
    FontManager& fonts = manager.Fonts();
    const GameData& game = manager.Host().Game();
    // Each row starts at rowRect and moves down by its own height, and the column rects are offset
    // to that cell. Rows that are not allowed get a break mark across the whole cell.
    Rect cell = rowRect;
    for (const ItemRow& row : itemRows) {
        fonts.DrawDefault(row.name.c_str(), nameRect.OffsetCopy(cell.left, cell.top), AlignLeft, OpaqueWhite);
        fonts.DrawDefault(StockText(game.GetItemCount(row.id)).c_str(), countRect.OffsetCopy(cell.left, cell.top),
                          AlignCenter, OpaqueWhite);
        fonts.DrawDefault(PriceText(row.price, highMoney, moneyLabel).c_str(),
                          priceRect.OffsetCopy(cell.left, cell.top), AlignRight, OpaqueWhite);
        if (!row.allowed)
            canvas.DrawBreak(cell);
        cell.Offset(0, cell.Height());
    }
}

int ItemList::ItemAt(int rx, int ry)
{
    // RowAt gives a negative index off the rows; that maps to 0, which every caller treats as no
    // item.
    const int row = RowAt(rx, ry);
    return row < 0 ? 0 : itemRows[static_cast<size_t>(row)].id;
}

int ItemList::TabAt(int rx, int ry) const
{
    // Disabled tabs are skipped, so a click or hover on one falls through to the row handling.
    for (int n = 1; n <= TabCount; ++n)
        if (TabEnabled(n) && tabRects[static_cast<size_t>(n - 1)].Contains(rx, ry))
            return n;
    return 0;
}

bool ItemList::OnMouse(WindowManager& manager, MouseEvent& event)
{
    Attach(manager);
    // A double click equips only on a visible window with equipOnDoubleClick set, which ShopList
    // clears. Event coordinates become window-relative by subtracting x and y. An id of 0 makes
    // ShowItemInStatus fail, so the base class gets the event.
    if (!hidden && event.type == MouseEventType::LeftDblClk && equipOnDoubleClick &&
        ShowItemInStatus(ItemAt(event.x - x, event.y - y), true))
        return true;
    return ScrollWindow::OnMouse(manager, event);
}

bool ItemList::OnLeftClick(int rx, int ry)
{
    if (const int n = TabAt(rx, ry))
        return SelectTab(n);
    // Any click off a tab hands the item there, or none, to the status window and still reports
    // the click as handled.
    ShowItemInStatus(ItemAt(rx, ry), false);
    return true;
}

bool ShopList::OnLeftClick(int rx, int ry)
{
    const int id = ItemAt(rx, ry);
    // Clicks off the goods fall back to ItemList. A good is shown in the status window and opens
    // Buy with its id, which Buy reads as the item to set.
    if (id < 1)
        return ItemList::OnLeftClick(rx, ry);
    ShowItemInStatus(id, false);
    if (auto* manager = link.GameManager())
        manager->ShowWindow("Buy", Value(int32_t{id}));
    return true;
}

bool ItemList::OnMouseMove(int rx, int ry)
{
    const int id = ItemAt(rx, ry);
    if (auto* manager = link.GameManager(); manager && id > 0)
        manager->ShowItemHelp(id, listRect.OffsetCopy(x, y));
    return true;
}

bool ItemList::OnRightDown(WindowManager& manager, MouseEvent& event)
{
    const int id = ItemAt(event.x - x, event.y - y);
    if (id < 1)
        return false;
    // The drag icon takes the host's current time. If the item cannot be set, false lets the press
    // go on to drag the window.
    RefPtr<DragIcon> icon(new DragIcon(manager.Host().Now()));
    if (!icon->SetItem(id, manager.Host().Items()))
        return false;
    return icon->StartDrag(manager, event);
}

bool ShopList::OnRightDown(WindowManager&, MouseEvent&)
{
    return false;
}

bool ShopList::OnDrop(DragIcon* icon)
{
    auto* manager = link.GameManager();
    // Only item icons are accepted. The item's ref id goes to the Sell window.
    if (!icon || icon->kind != DragIcon::KindItem || !manager)
        return false;
    manager->ShowWindow("Sell", Value(int32_t{icon->itemRecord.ref.id}));
    return true;
}

void ItemList::GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry)
{
    // Over an enabled tab, the hover rect is that tab's rect; elsewhere the row list decides.
    if (const int n = TabAt(rx, ry)) {
        rect = tabRects[static_cast<size_t>(n - 1)];
        return;
    }
    RowListWindow::GetHoverRect(rect, manager, rx, ry);
}

void ItemList::DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts)
{
    for (int n = 1; n <= TabCount; ++n) {
        const Rect& rect = tabRects[static_cast<size_t>(n - 1)];
        if (!IsPoint(rect) && TabEnabled(n))
            parts.push_back(WindowPart{std::string("tab ") + TabLabels[n - 1], TabLabels[n - 1], rect.OffsetCopy(x, y)});
    }
    RowListWindow::DescribeParts(manager, parts);
}

} // namespace vorn2
