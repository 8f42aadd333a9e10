/*
 * Drives the Division window: a grid of party rows, one cell per member, above a row of command
 * buttons. The roster is hero and rival in party 0 and third alone in party 1. Clicks open other
 * windows, which the fixture's factory turns into test windows that log their parameters. Dropped
 * member icons are moved, stocked or dismissed, dropped items are equipped, and a right press on a
 * member starts a drag.
 */
#include "ui/party/Division.h"

#include "support/PartyTestSupport.h"
#include "ui/DragIcon.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

// Rows of 50 pixels from (10, 20), cells 40 wide; buttons of 50 x 30 every
// 60 pixels in a command area at (10, 230).
const char* const DivisionDefine =
    "<WindowDefine><Window name='Division' w='320' h='270' nonewpaty='%d'>"
    "<Plane name='patys' x='10' y='20' w='300' h='200'/><Plane name='paty' x='0' y='0' w='300' h='50'/>"
    "<Plane name='member' x='0' y='0' w='40' h='50'/><Plane name='levtag' x='0' y='30' w='40' h='20'/>"
    "<Plane name='com' x='10' y='230' w='300' h='30'/><Plane name='training' x='0' y='0' w='50' h='30'/>"
    "<Plane name='buy' x='60' y='0' w='50' h='30'/><Plane name='form' x='120' y='0' w='50' h='30'/>"
    "<Plane name='stock' x='180' y='0' w='50' h='30'/><Plane name='employ' x='240' y='0' w='50' h='30'/>"
    "</Window></WindowDefine>";

class DivisionTest : public testing::Test, protected tests::PartyFixture {
protected:
    void SetUp() override
    {
        // nonewpaty is 0 here, so a trailing empty row for a new party is allowed.
        Define(0);
        // Windows the screen opens are test windows that log their parameters.
        manager.SetFactory([this](std::string_view kind) {
            return RefPtr<BaseWindow>(new tests::TestWindow(std::string(kind), 0, &log));
        });
        for (const char* pason : {"hero", "rival", "third"})
            ASSERT_TRUE(Game().AddMember(host.world.Make(pason, "pirate", 2), true));
        MemberRecord third;
        ASSERT_TRUE(Game().GetMember("third", third));
        // third goes into party 1, where it is the only member and so its leader.
        ASSERT_TRUE(Game().PutMemberInPaty(third, 1, -1));
        division = new Division();
        division->ApplyDefinition(manager);
        division->SetPosition(0, 0);
        manager.AddWindow(division.Get());
    }
    void Define(int noNewParty)
    {
        char text[1024];
        // The flag is written into the define's %d and the define is read again; the text fits the
        // 1024-byte buffer.
        std::snprintf(text, sizeof text, DivisionDefine, noNewParty);
        manager.Definitions().Read(tests::ParseXml(text));
    }
    // These give cell centres. Across: panel left 10, plus 40 per slot, plus half a cell, e.g.
    // CellX(1) = 70. Down: rows start at 20 and are 50 high, so CellY(0) = 45. Buttons sit every
    // 60 pixels from 10 and are 50 wide, so ButtonX(1) = 95, and 245 is the middle of the command
    // row at 230. The button indices are training, buy, form, stock and employ.
    static int CellX(int slot) { return 10 + slot * 40 + 20; }
    static int CellY(int party) { return 20 + party * 50 + 25; }
    static int ButtonX(int index) { return 10 + index * 60 + 25; }
    static constexpr int ButtonY = 245;

    RefPtr<DragIcon> MemberIcon(const char* pason, int px, int py)
    {
        MemberRecord record;
        EXPECT_TRUE(Game().GetMember(pason, record));
        RefPtr<DragIcon> icon(new DragIcon(0.0));
        EXPECT_TRUE(icon->SetMember(record, false, Services()));
        icon->dropX = px;
        icon->dropY = py;
        return icon;
    }
    std::vector<std::string> PartyNames(int index)
    {
        PatyRecord party;
        std::vector<std::string> names;
        if (Game().GetPaty(index, party))
            for (int i = 0; i < party.Count(); ++i)
                names.emplace_back(party.slots[static_cast<size_t>(i)].Name());
        return names;
    }
    // The open window of the kind and the last parameter it got ("-" for none).
    std::string Opened(const char* kind)
    {
        // The factory makes a TestWindow for every window the screen opens, which is what this
        // cast depends on.
        auto* window = static_cast<tests::TestWindow*>(manager.FindWindow(kind));
        if (!window)
            return "";
        return window->values.empty() ? "-" : window->values.back();
    }

    RefPtr<Division> division;
};

TEST_F(DivisionTest, CellsFollowRowsSlotsAndTheScroll)
{
    ASSERT_EQ(division->Paint(host.Device(), manager), S_OK);
    EXPECT_EQ(division->RowCount(), 3) << "two parties and a row for a new one";
    int party = -1, slot = -1;
    EXPECT_TRUE(division->CellAt(CellX(1), CellY(0), party, slot));
    EXPECT_EQ(party, 0);
    EXPECT_EQ(slot, 1);
    EXPECT_TRUE(division->CellAt(CellX(0), CellY(2), party, slot));
    EXPECT_EQ(party, 2);
    // CellY(3) = 195 is still inside the 200-high panel, but below the third row.
    EXPECT_FALSE(division->CellAt(CellX(0), CellY(3), party, slot)) << "no fourth row";
    EXPECT_FALSE(division->CellAt(5, CellY(0), party, slot)) << "left of the panel";
    // CellRect takes the party, then the slot: slot 2 is 10 + 2 x 40 = 90 across and party 1 is 20
    // + 50 = 70 down.
    Rect cell = division->CellRect(1, 2);
    EXPECT_EQ(cell.left, 90);
    EXPECT_EQ(cell.top, 70);
    EXPECT_EQ(cell.Width(), 40);

    // After redefining with nonewpaty set and releasing the texture, the repaint reports no
    // new-party row.
    Define(1);
    division->renderTexture.Release();
    ASSERT_EQ(division->Paint(host.Device(), manager), S_OK);
    EXPECT_FALSE(division->allowNewParty);
    EXPECT_EQ(division->RowCount(), 2) << "\"nonewpaty\" leaves no empty row";
}

TEST_F(DivisionTest, ButtonsOpenTheirWindows)
{
    struct Case {
        int button;
        const char* kind;
        const char* param;
    };
    // Buy and employ pass -1, while form and stock pass nothing; training is not covered.
    const Case cases[] = {
        {1, "AutoBuy", "-1"}, {2, "PatyEdit", "-"}, {3, "StockMember", "-"}, {4, "Employ", "-1"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(division->OnLeftClick(ButtonX(c.button), ButtonY));
        EXPECT_EQ(Opened(c.kind), c.param) << c.kind;
    }
    // A leader opens the editor on its party, and every member its equipment page.
    EXPECT_TRUE(division->OnLeftClick(CellX(0), CellY(1)));
    EXPECT_EQ(Opened("PatyEdit"), "1");
    EXPECT_EQ(Opened("EqStatus"), "third");
    EXPECT_TRUE(division->OnLeftClick(CellX(1), CellY(0)));
    EXPECT_EQ(Opened("EqStatus"), "rival");
    EXPECT_EQ(Opened("PatyEdit"), "0") << "the open editor follows the member's party";
}

TEST_F(DivisionTest, MemberDroppedOnTheCommandButtons)
{
    // A member dropped on employ opens Discharge for it, and one dropped on buy opens AutoBuy;
    // neither moves the member.
    EXPECT_TRUE(division->OnDrop(MemberIcon("rival", ButtonX(4), ButtonY).Get()));
    EXPECT_EQ(Opened("Discharge"), "rival") << "employ dismisses the member dropped on it";
    EXPECT_TRUE(division->OnDrop(MemberIcon("rival", ButtonX(1), ButtonY).Get()));
    EXPECT_EQ(Opened("AutoBuy"), "rival");
    EXPECT_EQ(PartyNames(0), (std::vector<std::string>{"hero", "rival"}));

    EXPECT_TRUE(division->OnDrop(MemberIcon("rival", ButtonX(3), ButtonY).Get()));
    // On stock, rival leaves its party but stays in the roster. hero is refused with "lockmember"
    // and stays put.
    EXPECT_EQ(PartyNames(0), std::vector<std::string>{"hero"}) << "stock sends the member to the reserve";
    EXPECT_TRUE(Game().HasMember("rival"));
    EXPECT_FALSE(division->OnDrop(MemberIcon("hero", ButtonX(3), ButtonY).Get()));
    EXPECT_EQ(host.world.services.messages.back(), "lockmember");
    EXPECT_EQ(PartyNames(0), std::vector<std::string>{"hero"});
}

TEST_F(DivisionTest, MemberDroppedOnAnotherRowMovesThere)
{
    ASSERT_EQ(division->Paint(host.Device(), manager), S_OK);
    // Dropping on slot 1 of party 1 appends rival after third and leaves hero alone in party 0.
    EXPECT_TRUE(division->OnDrop(MemberIcon("rival", CellX(1), CellY(1)).Get()));
    EXPECT_EQ(PartyNames(0), std::vector<std::string>{"hero"});
    EXPECT_EQ(PartyNames(1), (std::vector<std::string>{"third", "rival"}));

    // The empty last row makes a new party.
    EXPECT_TRUE(division->OnDrop(MemberIcon("third", CellX(0), CellY(2)).Get()));
    // Party 1 remains because rival is still in it.
    EXPECT_EQ(PartyNames(1), std::vector<std::string>{"rival"});
    EXPECT_EQ(PartyNames(2), std::vector<std::string>{"third"});

    // The locked leader stays; a drop off every cell does nothing.
    EXPECT_FALSE(division->OnDrop(MemberIcon("hero", CellX(1), CellY(1)).Get()));
    EXPECT_FALSE(division->OnDrop(MemberIcon("rival", 5, 5).Get()));
    EXPECT_EQ(PartyNames(0), std::vector<std::string>{"hero"});
}

TEST_F(DivisionTest, ItemDroppedOnAMemberIsEquipped)
{
    // Item 4 is stocked once; dropping it on rival's cell equips it as the weapon and uses up the
    // stock.
    ASSERT_TRUE(Game().AddItem(4, 1));
    RefPtr<DragIcon> icon(new DragIcon(0.0));
    ASSERT_TRUE(icon->SetItem(4, host.world.items));
    icon->dropX = CellX(1);
    icon->dropY = CellY(0);
    EXPECT_TRUE(division->OnDrop(icon.Get()));
    MemberRecord rival;
    ASSERT_TRUE(Game().GetMember("rival", rival));
    EXPECT_EQ(rival.wep.id, 4);
    EXPECT_EQ(Game().GetItemCount(4), 0);
    // Slot 5 spans 210..250, inside the 300-wide panel, but party 0 has only two members.
    icon->dropX = CellX(5);
    EXPECT_FALSE(division->OnDrop(icon.Get())) << "no member in that cell";
}

TEST_F(DivisionTest, RightPressOnAMemberStartsItsDrag)
{
    // Slot 1 of party 0 holds rival; the press captures a DragIcon for it in the manager.
    MouseEvent press = tests::MakeEvent(MouseEventType::RightDown, CellX(1), CellY(0));
    EXPECT_TRUE(division->OnRightDown(manager, press));
    auto* icon = dynamic_cast<DragIcon*>(manager.Captured());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->label, "rival");
    EXPECT_FALSE(icon->fromExParty);

    // Slot 3 of party 0 is empty, so the press is not consumed.
    MouseEvent empty = tests::MakeEvent(MouseEventType::RightDown, CellX(3), CellY(0));
    EXPECT_FALSE(division->OnRightDown(manager, empty)) << "an empty cell lets the window be dragged";
}

} // namespace
} // namespace vorn2
