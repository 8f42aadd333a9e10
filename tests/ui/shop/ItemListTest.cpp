/*
 * Tests the stock ItemList and the ShopList built on it. Free tests cover price and stock text,
 * and a layout check loads the sample game's window definitions, fonts and item tables to make
 * sure the columns fit. Fixture tests open windows through ShowWindow and then dispatch mouse
 * events through the manager. They cover switching tabs and filtering through SetValue, and
 * rebuilding when the game's stock changes. They also cover sending rows to the status window,
 * buying from the shop, dragging stock items onto it to sell, and hover and help geometry.
 */
#include "ui/shop/ShopTestSupport.h"

#include "data/ItemTable.h"
#include "graphics/FontManager.h"
#include "platform/DataPath.h"
#include "ui/DragIcon.h"
#include "ui/Help.h"
#include "ui/WindowDefine.h"
#include "ui/shop/Buy.h"
#include "ui/shop/ItemList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace vorn2 {
namespace {

TEST(ItemListTextTest, PricesAndStock)
{
    struct Case {
        int32_t price;
        const char* highMoney;
        const char* shown;
    };
    // From 100000 up, with a non-empty high-money unit, the price is shown in units of 10000,
    // rounded half up. For example, 145000 is 14.5 units, shown as 15M. The largest int becomes
    // 214748 units without overflowing. With an empty unit, the full number is kept.
    const Case cases[] = {
        {99999, "M", "99999 G"},
        {100000, "M", "10M G"},
        {145000, "M", "15M G"}, // rounded half up
        {144999, "M", "14M G"},
        {250000, "", "250000 G"},
        {2147483647, "M", "214748M G"}, // no overflow while rounding
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemList::PriceText(c.price, c.highMoney, "G"), c.shown) << c.price;
    // Stock is padded to at least two digits and never cut short.
    EXPECT_EQ(ItemList::StockText(3), "03");
    EXPECT_EQ(ItemList::StockText(120), "120");
}

// The sample's item and shop lists: each column heading and the widest
// text of its column (the longest item name of the sample's tables among
// them) fit inside the column, the columns lie apart and inside the row, and
// the row inside the list, so the headings and every row read whole and a
// stock count shows all its digits.
TEST(SampleItemListLayoutTest, HeadingsAndCountsFitTheirColumns)
{
    const std::filesystem::path before = GameFolder();
    // The previous folder is restored before any assertion, because a failing ASSERT returns early
    // and would otherwise leave the game folder pointing at the sample.
    SetGameFolder(VORN2_SOURCE_DIR "/game");
    WindowDefine definitions;
    const HRESULT layouts = definitions.Load();
    const std::unique_ptr<NullGfxDevice> device = tests::MakeNullDevice();
    FontManager fonts;
    const HRESULT fontFile = fonts.LoadFile(device.get(), "System/Fonts.xml");
    ItemTable items;
    const HRESULT itemFile = items.LoadItemFile("Data/Item.xml");
    const HRESULT moreItems = items.LoadItemFile("Data/ItemEx.xml");
    SetGameFolder(before);
    ASSERT_EQ(layouts, S_OK);
    ASSERT_EQ(fontFile, S_OK);
    ASSERT_EQ(itemFile, S_OK);
    ASSERT_EQ(moreItems, S_OK);
    std::string longestName;
    int longestWidth = 0;
    // Finds the item name that is widest in the default font, which is the hardest content for the
    // name column.
    for (const auto& [id, item] : items.Items()) {
        Rect measured;
        fonts.Measure(measured, "default", item.str.c_str());
        if (measured.Width() > longestWidth) {
            longestWidth = measured.Width();
            longestName = item.str;
        }
    }
    ASSERT_GT(longestWidth, 0);

    struct Column {
        const char* plane;
        const char* font;
        std::string text;
    };
    // Each column is checked twice: its heading in the tag font and its widest content in the
    // default font.
    const Column columns[] = {
        {"name", "wnd_tag", "Item"},
        {"count", "wnd_tag", "Stock"},
        {"name", "default", longestName},
        {"count", "default", ItemList::StockText(99)},
        {"price", "wnd_tag", "Price"},
        {"price", "default", ItemList::PriceText(99999, "", "G")},
    };
    for (const char* kind : {"ItemList", "ShopList"}) {
        SCOPED_TRACE(kind);
        for (const Column& column : columns) {
            SCOPED_TRACE(column.text);
            const WindowPlane* plane = definitions.FindPlane(kind, column.plane);
            ASSERT_NE(plane, nullptr);
            Rect measured;
            fonts.Measure(measured, column.font, column.text.c_str());
            ASSERT_GT(measured.Width(), 0);
            EXPECT_LE(measured.Width(), plane->w) << "as wide as its column at most";
            EXPECT_LE(measured.Height(), plane->h);
        }
        const char* const order[] = {"name", "count", "price"};
        // Columns must appear left to right as name, count, price, without overlapping.
        for (int i = 0; i + 1 < 3; ++i) {
            const WindowPlane* left = definitions.FindPlane(kind, order[i]);
            const WindowPlane* right = definitions.FindPlane(kind, order[i + 1]);
            ASSERT_TRUE(left && right);
            EXPECT_LE(left->x + left->w, right->x) << order[i] << " ends before " << order[i + 1];
        }
        const WindowPlane* list = definitions.FindPlane(kind, "list");
        const WindowPlane* row = definitions.FindPlane(kind, "item");
        const WindowPlane* first = definitions.FindPlane(kind, order[0]);
        const WindowPlane* last = definitions.FindPlane(kind, order[2]);
        ASSERT_TRUE(list && row && first && last);
        EXPECT_GE(first->x, 0) << "the row's columns start inside it";
        EXPECT_LE(last->x + last->w, row->w) << "and end inside it";
        EXPECT_LE(row->x + row->w, list->w) << "the row is as wide as the list at most";
    }
}

class ItemListTest : public tests::ShopFixture {
protected:
    // Shows the window by kind and draws one frame so its rows are built. The result is null if
    // the window is not of the requested type.
    template <typename Kind>
    Kind* Open(const char* kind)
    {
        Kind* window = dynamic_cast<Kind*>(manager.ShowWindow(kind, Value()));
        manager.DrawAll(host.device, host.mouse);
        return window;
    }
    // Converts window-relative coordinates to screen coordinates, then applies any removals the
    // click caused.
    void Click(BaseWindow& window, int rx, int ry, MouseEventType type = MouseEventType::LeftDown)
    {
        MouseEvent event = tests::MakeEvent(type, window.x + rx, window.y + ry);
        manager.DispatchMouse(event);
        manager.ApplyRemovals();
    }
    std::vector<int> Ids(const ItemList& list)
    {
        std::vector<int> ids;
        for (const ItemRow& row : list.Rows())
            ids.push_back(row.id);
        return ids;
    }
    // Middle of row i: the list starts at (16, 44), the first cell 4 lower, rows of 24.
    static constexpr int RowX = 100;
    // For example, row 0 is at 60 and row 1 at 84.
    static int RowY(int row) { return 44 + 4 + 24 * row + 12; }
};

TEST_F(ItemListTest, StockRowsByTabAndFilter)
{
    for (int id : {1, 4, 10, 15, 30})
        Game().AddItem(id, 2);
    ItemList* list = Open<ItemList>("ItemList");
    ASSERT_NE(list, nullptr);
    // The weapons tab opens first, and the dearer item 4 comes before item 1.
    EXPECT_EQ(Ids(*list), (std::vector<int>{4, 1})) << "weapons, dearer first";
    for (int n = 1; n <= ItemList::TabCount; ++n)
        EXPECT_TRUE(list->TabEnabled(n)) << n;

    // (100,30) lands on the BODY tab, which switches to tab 2 with a click sound.
    Click(*list, 100, 30); // the BODY tab
    EXPECT_EQ(list->Tab(), 2);
    EXPECT_EQ(host.sounds.back(), "click");
    manager.DrawAll(host.device, host.mouse);
    EXPECT_EQ(Ids(*list), std::vector<int>{10});

    // An integer selects a tab and a string sets a filter. Rows that fail the filter stay listed
    // but are marked as not allowed.
    EXPECT_TRUE(list->SetValue(Value(int32_t{1})));
    EXPECT_TRUE(list->SetValue(Value(std::string("bow"))));
    manager.DrawAll(host.device, host.mouse);
    ASSERT_EQ(list->Rows().size(), 2u);
    EXPECT_FALSE(list->Rows().front().allowed) << "swords are crossed out by a bow filter";

    // The same filter again paints nothing new.
    const size_t sounds = host.sounds.size();
    // Repeating the same filter keeps the painted texture and plays no sound.
    EXPECT_TRUE(list->SetValue(Value(std::string("bow"))));
    EXPECT_FALSE(list->renderTexture.IsEmpty());
    EXPECT_EQ(host.sounds.size(), sounds);

    EXPECT_TRUE(list->SetValue(Value(int32_t{7})));
    manager.DrawAll(host.device, host.mouse);
    EXPECT_TRUE(list->Rows().empty()) << "a category without a tab";
    EXPECT_FALSE(list->SetValue(Value(1.5f)));

    // A change of the game's stock rebuilds the rows at the next frame.
    list->SetValue(Value(int32_t{3}));
    manager.DrawAll(host.device, host.mouse);
    EXPECT_EQ(Ids(*list), std::vector<int>{15});
    // Marking the game as changed is what makes the next frame rebuild the rows with the new item.
    Game().AddItem(40, 1);
    Game().MarkChanged();
    manager.DrawAll(host.device, host.mouse);
    EXPECT_EQ(Ids(*list), (std::vector<int>{15, 40}));
}

TEST_F(ItemListTest, RowsGoToTheStatusWindowAndTabsClearIt)
{
    Game().AddItem(4, 1);
    RefPtr<tests::TestWindow> status(new tests::TestWindow("EqStatus"));
    manager.AddWindow(status.Get());
    ItemList* list = Open<ItemList>("ItemList");
    ASSERT_NE(list, nullptr);
    // Brings the list to the front so the dispatched clicks reach it rather than the status
    // window.
    manager.BringToFront(list);
    Click(*list, RowX, RowY(0));
    Click(*list, RowX, RowY(0), MouseEventType::LeftDblClk);
    Click(*list, RowX, RowY(3));
    Click(*list, 40, 30);
    const int32_t sword4 = 1 * 65536 + 4; // weapons are kind 1
    EXPECT_EQ(status->values, (std::vector<std::string>{std::to_string(sword4), std::to_string(sword4), "-1", "0"}))
        << "a click; a double click: the item, then use (true); nothing for an empty row; a tab clears";
    // Dismissing the list sends "0" to the status window.
    list->Dismiss(manager);
    EXPECT_EQ(status->values.back(), "0") << "closing clears the pending item";
}

TEST_F(ItemListTest, TheShopListsItsGoodsAndOpensThePurchase)
{
    // Tabs with no matching goods are disabled.
    world.manager.SetShopItems("/4/1/10/20");
    ShopList* shop = Open<ShopList>("ShopList");
    ASSERT_NE(shop, nullptr);
    const bool enabled[] = {true, true, false, true, false};
    for (int n = 1; n <= ItemList::TabCount; ++n)
        EXPECT_EQ(shop->TabEnabled(n), enabled[n - 1]) << n;
    EXPECT_EQ(Ids(*shop), (std::vector<int>{4, 1}));
    // A disabled tab is not hit by TabAt and has no hover rectangle.
    EXPECT_EQ(shop->TabAt(260, 30), 0) << "the EVENT tab is neither clickable nor highlighted";
    Rect hover;
    shop->GetHoverRect(hover, manager, 260, 30);
    EXPECT_EQ(hover.Width(), 0);

    // Clicking the same good again adds to the count in the single Buy window.
    for (int i = 0; i < 3; ++i)
        Click(*shop, RowX, RowY(0));
    auto* buy = dynamic_cast<Buy*>(manager.FindWindow("Buy"));
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->Item().ref.id, 4);
    EXPECT_EQ(buy->Count(), 3) << "the same good three times";

    // A right press drags the shop list itself, never a good.
    MouseEvent press = tests::MakeEvent(MouseEventType::RightDown, shop->x + RowX, shop->y + RowY(0));
    manager.DispatchMouse(press);
    EXPECT_EQ(manager.Captured(), shop);
}

TEST_F(ItemListTest, ItemsAreDraggedFromTheStockAndSoldOnTheShop)
{
    Game().AddItem(4, 3);
    world.manager.SetShopItems("/10");
    ShopList* shop = Open<ShopList>("ShopList");
    ItemList* list = Open<ItemList>("ItemList");
    ASSERT_TRUE(shop && list);
    shop->SetPosition(0, 0);
    list->SetPosition(320, 0);
    manager.DrawAll(host.device, host.mouse);

    // A right press on an empty row captures the list itself, and the release ends that drag.
    MouseEvent empty = tests::MakeEvent(MouseEventType::RightDown, list->x + RowX, list->y + RowY(5));
    manager.DispatchMouse(empty);
    EXPECT_EQ(manager.Captured(), list) << "no item there: the window is dragged";
    MouseEvent release = tests::MakeEvent(MouseEventType::RightUp, list->x + RowX, list->y + RowY(5));
    manager.DispatchMouse(release);

    // Each pass drags item 4 from row 0 onto the shop. Clearing the capture and applying removals
    // ends the drag before the next pass.
    for (int drop = 0; drop < 2; ++drop) {
        MouseEvent press = tests::MakeEvent(MouseEventType::RightDown, list->x + RowX, list->y + RowY(0));
        manager.DispatchMouse(press);
        auto* icon = dynamic_cast<DragIcon*>(manager.Captured());
        ASSERT_NE(icon, nullptr) << "a row starts dragging its item";
        EXPECT_EQ(icon->itemRecord.ref.id, 4);
        EXPECT_TRUE(shop->OnDrop(icon));
        manager.SetCapture(nullptr);
        manager.ApplyRemovals();
    }
    auto* sell = dynamic_cast<Sell*>(manager.FindWindow("Sell"));
    ASSERT_NE(sell, nullptr);
    EXPECT_EQ(sell->Item().ref.id, 4);
    // The sell count is the 3 held in stock, not the number of drops.
    EXPECT_EQ(sell->Count(), 3) << "dropped twice: still the stock";
    // A bare DragIcon carries no item, so both windows refuse it.
    DragIcon member(0.0);
    EXPECT_FALSE(shop->OnDrop(&member)) << "an icon without an item";
    EXPECT_FALSE(sell->OnDrop(&member));
}

TEST_F(ItemListTest, HoverAndClicksShareTheRows)
{
    for (int id : {1, 4})
        Game().AddItem(id, 1);
    ItemList* list = Open<ItemList>("ItemList");
    ASSERT_NE(list, nullptr);
    // Row 1 is sword1, the cheaper of the two weapons. Its help's source rectangle starts at the
    // list plane, 16 pixels inside the window.
    MouseEvent move = tests::MakeEvent(MouseEventType::Move, list->x + RowX, list->y + RowY(1));
    manager.DispatchMouse(move);
    Help* help = manager.GetHelpWindow();
    EXPECT_FALSE(help->hidden) << "moving over a row shows the item's help";
    EXPECT_EQ(help->title, "sword1");
    EXPECT_EQ(help->sourceRect.left, list->x + 16) << "the help explains the list";
    // The probes sit around the edges. 44 to 47 is the top margin. 48 is row 0's first pixel and
    // 71 its last; 72 starts row 1. With only two items, 96 and below hit no row.
    for (int py : {44, 47, 48, 60, 71, 72, 96, 200}) {
        Rect hover;
        list->GetHoverRect(hover, manager, RowX, py);
        const int row = list->RowAt(RowX, py);
        EXPECT_EQ(hover.Width() > 0, row >= 0) << py;
        EXPECT_EQ(row, py < 48 || py >= 96 ? -1 : (py - 48) / 24) << py;
    }
}

} // namespace
} // namespace vorn2
