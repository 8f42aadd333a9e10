/*
 * Tests the formation editor PatyEdit and its ex-party variant. Members sit at cell coordinates on
 * a grid of 32-pixel squares around the formation plane's centre. Dropped member icons are moved,
 * swapped, promoted or brought in from other parties, and buttons cycle tactics and step the
 * escape HP. Every check rereads the party from the game state, so it sees what the editor stored.
 */
#include "ui/party/PatyEdit.h"

#include "state/PatyRecord.h"
#include "support/PartyTestSupport.h"
#include "ui/DragIcon.h"
#include "ui/party/ExPatyEdit.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

// The formation's centre is (160, 160).
class PatyEditTest : public testing::Test, protected tests::PartyFixture {
protected:
    void SetUp() override
    {
        // fomation is 320 square from the origin, giving the centre (160, 160). tactics spans x
        // 0..100, eup 180..200 and edown 210..230, all at y 330..350.
        manager.Definitions().Read(tests::ParseXml(
            "<WindowDefine><Window name='PatyEdit' w='320' h='400'><Plane name='fomation' x='0' y='0' w='320' "
            "h='320'/><Plane name='tactics' x='0' y='330' w='100' h='20'/><Plane name='ehp' x='110' y='330' w='60' "
            "h='20'/><Plane name='eup' x='180' y='330' w='20' h='20'/><Plane name='edown' x='210' y='330' w='20' "
            "h='20'/></Window><Window name='ExPatyEdit' base='PatyEdit' w='320' h='400'/></WindowDefine>"));
        manager.SetFactory([this](std::string_view kind) {
            return RefPtr<BaseWindow>(new tests::TestWindow(std::string(kind), 0, &log));
        });
        // Party 0: third alone; party 1: hero leading rival.
        ASSERT_TRUE(Game().AddMember(host.world.Make("third", "pirate", 2), true));
        for (const char* pason : {"hero", "rival"}) {
            MemberRecord record = host.world.Make(pason, "pirate", 2);
            ASSERT_TRUE(Game().AddMember(record, false));
            ASSERT_TRUE(Game().PutMemberInPaty(record, 1, -1));
        }
        editor = new PatyEdit();
        editor->ApplyDefinition(manager);
        editor->SetPosition(0, 0);
        // The editor starts on party 1.
        editor->SetValue(Value(1));
        manager.AddWindow(editor.Get());
    }
    // Turns a cell coordinate into a pixel, truncating toward zero: At(1) = 192 and At(-1.5) =
    // 112.
    static int At(float cell) { return 160 + static_cast<int>(32.0f * cell); }
    PatyRecord Party(int index)
    {
        PatyRecord party;
        Game().GetPaty(index, party);
        return party;
    }
    RefPtr<DragIcon> Drop(const char* pason, float cx, float cy)
    {
        MemberRecord record;
        EXPECT_TRUE(Game().GetMember(pason, record));
        RefPtr<DragIcon> icon(new DragIcon(0.0));
        EXPECT_TRUE(icon->SetMember(record, false, Services()));
        icon->dropX = At(cx);
        icon->dropY = At(cy);
        return icon;
    }

    RefPtr<PatyEdit> editor;
};

TEST_F(PatyEditTest, CellSquaresAroundTheCentre)
{
    struct Case {
        float x, y;
        int left, top;
    };
    // A square's left is 160 + 32x - 16: x = -1 gives 112, x = 0.5 gives 160 and x = -1.5 gives
    // 96. Likewise y = 2 gives a top of 208.
    const Case cases[] = {{0, 0, 144, 144}, {-1, 0, 112, 144}, {0.5f, -1, 160, 112}, {-1.5f, 1, 96, 176},
                          {1, 2, 176, 208}};
    for (const Case& c : cases) {
        Rect square = editor->CellSquare(c.x, c.y);
        EXPECT_EQ(square.left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(square.top, c.top) << c.x << "," << c.y;
        EXPECT_EQ(square.Width(), 32);
        EXPECT_EQ(square.Height(), 32);
    }
    // CellIndexAt gives the position in the editor's cell table, or -1 when the point is off every
    // cell.
    EXPECT_EQ(editor->CellIndexAt(At(0), At(0)), 0);
    EXPECT_EQ(editor->CellIndexAt(At(1), At(-2)), 18) << "the table's last cell";
    EXPECT_EQ(editor->CellIndexAt(At(2.5f), At(2)), -1) << "between cells";
}

TEST_F(PatyEditTest, TacticsWrapAndEscapeHpStaysWithinLimits)
{
    struct Case {
        int tactics;
        int next;
    };
    // A click at (50, 340) hits tactics and adds one, with 3 wrapping to 0. TacticsName(7) gives
    // the same name as index 0.
    for (const Case& c : {Case{0, 1}, Case{2, 3}, Case{3, 0}}) {
        PatyRecord party = Party(1);
        party.tactics = c.tactics;
        ASSERT_TRUE(Game().StorePaty(1, party));
        EXPECT_TRUE(editor->OnLeftClick(50, 340));
        EXPECT_EQ(Party(1).tactics, c.next) << c.tactics;
    }
    EXPECT_STREQ(PatyEdit::TacticsName(7), PatyEdit::TacticsName(0));

    struct EhpCase {
        float start;
        int button; // x of eup or edown
        float result;
        const char* shown;
    };
    // x 190 hits eup and x 220 hits edown. Down steps by 10 and stops at 0, and up stops at 100,
    // so 95 goes up to 100 and 5 goes down to 0.
    const EhpCase ehps[] = {{95, 190, 100, "100%"}, {100, 190, 100, "100%"}, {5, 220, 0, "0%"}, {40, 220, 30, "30%"}};
    for (const EhpCase& c : ehps) {
        PatyRecord party = Party(1);
        party.ehp = c.start;
        ASSERT_TRUE(Game().StorePaty(1, party));
        editor->OnLeftClick(c.button, 340);
        EXPECT_EQ(Party(1).ehp, c.result) << c.start;
        EXPECT_EQ(PatyEdit::EhpText(Party(1).ehp), c.shown);
    }
}

TEST_F(PatyEditTest, TheLeaderCannotBeDraggedButADropOnItsCellPromotes)
{
    PatyRecord party = Party(1);
    ASSERT_EQ(party.slots[0].Name(), "hero");
    const float rivalX = party.slots[1].x;
    const float rivalY = party.slots[1].y;

    // A right press on the leader is consumed with "dontmove_l" but captures nothing; one on rival
    // starts a drag.
    MouseEvent press = tests::MakeEvent(MouseEventType::RightDown, At(0), At(0));
    EXPECT_TRUE(editor->OnRightDown(manager, press));
    EXPECT_EQ(host.world.services.messages.back(), "dontmove_l");
    EXPECT_EQ(manager.Captured(), nullptr) << "no drag starts";

    MouseEvent member = tests::MakeEvent(MouseEventType::RightDown, At(rivalX), At(rivalY));
    EXPECT_TRUE(editor->OnRightDown(manager, member));
    EXPECT_NE(dynamic_cast<DragIcon*>(manager.Captured()), nullptr);

    // Dropping rival on the leader's cell trades the two slots, with rival becoming slot 0 at (0,
    // 0).
    EXPECT_TRUE(editor->OnDrop(Drop("rival", 0, 0).Get()));
    party = Party(1);
    EXPECT_EQ(party.slots[0].Name(), "rival");
    EXPECT_EQ(party.slots[0].x, 0.0f);
    EXPECT_EQ(party.slots[1].Name(), "hero");
    EXPECT_EQ(party.slots[1].x, rivalX) << "the former leader takes the dragged member's cell";
    EXPECT_EQ(party.slots[1].y, rivalY);
}

TEST_F(PatyEditTest, MembersMoveSwapAndJoinFromAPartyThatEmpties)
{
    // A drop on an empty cell moves rival there.
    EXPECT_TRUE(editor->OnDrop(Drop("rival", 2, 0).Get()));
    EXPECT_EQ(Party(1).slots[1].x, 2.0f);
    EXPECT_FALSE(editor->OnDrop(Drop("rival", 2.5f, 2).Get())) << "off every cell";
    EXPECT_EQ(Party(1).slots[1].x, 2.0f);

    // Third leaves party 0, which is erased: the edited party is now index 0.
    EXPECT_TRUE(editor->OnDrop(Drop("third", -2, 0).Get()));
    // Party 0 is erased, so party 1 shifts down and the editor follows it to index 0; third is
    // appended as slot 2 at the drop cell.
    EXPECT_EQ(editor->PartyIndex(), 0);
    PatyRecord party = Party(0);
    ASSERT_EQ(party.Count(), 3);
    EXPECT_EQ(party.slots[2].Name(), "third");
    EXPECT_EQ(party.slots[2].x, -2.0f);

    // A drop on a member's cell swaps the two.
    EXPECT_TRUE(editor->OnDrop(Drop("third", 2, 0).Get()));
    party = Party(0);
    // third takes rival's cell at x 2, and rival gets third's old x of -2.
    EXPECT_EQ(party.slots[2].x, 2.0f);
    EXPECT_EQ(party.slots[1].x, -2.0f);
}

TEST_F(PatyEditTest, AnyOtherValueKeepsTheParty)
{
    // A non-number leaves the index alone. 9 is accepted, and LoadParty falls back because only
    // parties 0 and 1 exist.
    EXPECT_TRUE(editor->SetValue(Value("text")));
    EXPECT_EQ(editor->PartyIndex(), 1);
    EXPECT_TRUE(editor->SetValue(Value(9)));
    PatyRecord party;
    editor->LoadParty(party);
    EXPECT_EQ(editor->PartyIndex(), 0) << "a party that does not exist falls back to party 0";
}

TEST_F(PatyEditTest, TheExPartyEditorShowsTheExPartyAndComparesWithItsLeader)
{
    RefPtr<ExPatyEdit> ex(new ExPatyEdit());
    ex->ApplyDefinition(manager);
    // The value 1 goes unused: LoadParty reads the ex party, which holds only third.
    ex->SetValue(Value(1));
    PatyRecord party;
    ex->LoadParty(party);
    EXPECT_EQ(ex->PartyIndex(), ExPatyIndex);
    ASSERT_EQ(party.Count(), 1) << "the member joined with its party";
    EXPECT_EQ(party.slots[0].Name(), "third");

    // (2, 2) is empty. Selecting third at the centre opens EqStatus with its name and then "0".
    EXPECT_FALSE(ex->SelectMember(At(2), At(2)));
    EXPECT_TRUE(ex->SelectMember(At(0), At(0)));
    auto* status = static_cast<tests::TestWindow*>(manager.FindWindow("EqStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->values, (std::vector<std::string>{"third", "0"})) << "the member, then relative to the ex party";

    // The ex editor refuses a right press on its leader the same way PatyEdit does.
    MouseEvent press = tests::MakeEvent(MouseEventType::RightDown, At(0), At(0));
    EXPECT_TRUE(ex->OnRightDown(manager, press)) << "the ex party's leader stays too";
    EXPECT_EQ(host.world.services.messages.back(), "dontmove_l");
}

} // namespace
} // namespace vorn2
