/*
 * Tests the reserve member list. StockEntry::Precedes is checked on its own first. The fixture
 * then adds two party members and two reserve members and paints a StockMember window over
 * TestWindows. The tests check which rows are listed and how row hit-testing works. They also
 * check that drops move members between the parties and the reserve, with the rows rebuilt at the
 * next Draw. Finally, a left click opens the equipment page and a right press starts dragging a
 * member.
 */
#include "ui/party/StockMember.h"

#include "support/PartyTestSupport.h"
#include "ui/DragIcon.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

TEST(StockEntryTest, HigherLevelFirstThenNameBytesWithAPrefixFirst)
{
    struct Case {
        StockEntry a;
        StockEntry b;
        bool aFirst;
    };
    // Higher level comes first. At equal level, names compare as unsigned bytes, and a prefix
    // comes before any longer name that extends it.
    const Case cases[] = {
        {{1, 5, "Zed", ""}, {2, 4, "Abe", ""}, true},
        {{1, 4, "Zed", ""}, {2, 5, "Abe", ""}, false},
        {{1, 3, "Abe", ""}, {2, 3, "Zed", ""}, true},
        {{1, 3, "Tom", ""}, {2, 3, "Toma", ""}, true},
        {{1, 3, "Toma", ""}, {2, 3, "Tom", ""}, false},
        // Bytes, not signed chars: a lead byte of CP932 sorts after ASCII.
        {{1, 3, "Z", ""}, {2, 3, "\x83\x41", ""}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.Precedes(c.b), c.aFirst) << c.a.displayName << " " << c.b.displayName;
}

class StockMemberTest : public testing::Test, protected tests::PartyFixture {
protected:
    void SetUp() override
    {
        manager.Definitions().Read(tests::ParseXml(
            "<WindowDefine><Window name='StockMember' w='200' h='200'><Plane name='list' x='10' y='20' w='180' "
            "h='160'/><Plane name='member' x='0' y='0' w='180' h='40'/></Window></WindowDefine>"));
        // Every window this fixture creates is a TestWindow, so EqStatus can be inspected by the
        // values it receives.
        manager.SetFactory([this](std::string_view kind) {
            return RefPtr<BaseWindow>(new tests::TestWindow(std::string(kind), 0, &log));
        });
        // The flag puts hero and rival in a party and third and garde in the reserve. Only the
        // last two are listed, ordered by name because both are level 3.
        ASSERT_TRUE(Game().AddMember(host.world.Make("hero", "pirate", 2), true));
        ASSERT_TRUE(Game().AddMember(host.world.Make("rival", "pirate", 4), true));
        ASSERT_TRUE(Game().AddMember(host.world.Make("third", "pirate", 3), false));
        ASSERT_TRUE(Game().AddMember(host.world.Make("garde", "pirate", 3), false));
        stock = new StockMember();
        stock->ApplyDefinition(manager);
        stock->SetPosition(0, 0);
        manager.AddWindow(stock.Get());
        ASSERT_EQ(stock->Paint(host.Device(), manager), S_OK);
    }
    std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        for (const StockEntry& entry : stock->Entries())
            names.push_back(entry.displayName);
        return names;
    }
    // The list plane starts at y 20 and rows are 40 tall, so this returns a row's middle; row 1 is
    // at 80.
    static int RowY(int row) { return 20 + row * 40 + 20; }

    RefPtr<StockMember> stock;
};

TEST_F(StockMemberTest, ListsTheReserveAndFollowsTheParties)
{
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Garde", "Third"}));
    EXPECT_EQ(stock->RowAt(50, RowY(1)), 1);
    EXPECT_EQ(stock->RowAt(50, RowY(2)), -1) << "below the last row";

    RefPtr<DragIcon> icon(new DragIcon(0.0));
    MemberRecord rival;
    ASSERT_TRUE(Game().GetMember("rival", rival));
    ASSERT_TRUE(icon->SetMember(rival, false, Services()));
    // Dropping rival takes it out of every party. The rows change only when Draw runs, which is
    // why a back-buffer canvas is drawn before the list is read again. Rival, at level 4, then
    // heads the list.
    EXPECT_TRUE(stock->OnDrop(icon.Get()));
    EXPECT_EQ(Game().FindPatyOf("rival"), -1);
    Canvas canvas;
    ASSERT_EQ(canvas.BeginBackBuffer(host.Device()), S_OK);
    stock->Draw(canvas, manager);
    canvas.End();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Rival", "Garde", "Third"})) << "rebuilt after the change";

    MemberRecord hero;
    ASSERT_TRUE(Game().GetMember("hero", hero));
    ASSERT_TRUE(icon->SetMember(hero, false, Services()));
    // Hero cannot leave its party: the drop is refused with the "lockmember" message, and hero
    // stays in party 0.
    EXPECT_FALSE(stock->OnDrop(icon.Get()));
    EXPECT_EQ(host.world.services.messages.back(), "lockmember");
    EXPECT_EQ(Game().FindPatyOf("hero"), 0);
}

TEST_F(StockMemberTest, RowsAreDraggedAndOpenTheEquipmentPage)
{
    // Row 1 is "third". The equipment page is given the record name, not the capitalised display
    // name.
    EXPECT_TRUE(stock->OnLeftClick(50, RowY(1)));
    auto* status = static_cast<tests::TestWindow*>(manager.FindWindow("EqStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->values.back(), "third");

    // A right press on a row captures a DragIcon for that member.
    MouseEvent press = tests::MakeEvent(MouseEventType::RightDown, 50, RowY(0));
    EXPECT_TRUE(stock->OnRightDown(manager, press));
    auto* icon = dynamic_cast<DragIcon*>(manager.Captured());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->label, "garde");
    // A press below the rows returns false, which leaves the press to drag the window itself.
    MouseEvent below = tests::MakeEvent(MouseEventType::RightDown, 50, RowY(3));
    EXPECT_FALSE(stock->OnRightDown(manager, below)) << "no row: the window itself is dragged";
}

} // namespace
} // namespace vorn2
