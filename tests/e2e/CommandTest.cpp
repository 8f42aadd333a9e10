// The player's hand and the leaders' tactics, driven through the harness:
// command mode by mouse on the units' screen rectangles, and parties that
// attack or follow by their tactics.

#include "e2e/FightHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

using namespace tests;

// The "control" object of the battle section.
std::string Control(const std::string& json)
{
    // If "sides" is not found, npos minus at is huge and substr stops at the end of the text; if
    // "control" is missing, the result is empty.
    const size_t at = json.find("\"control\": {");
    return at == std::string::npos ? "" : json.substr(at, json.find("\"sides\"", at) - at);
}

// Fixture that gives the battle tests input files and a unit's on-screen centre.
class CommandTest : public FightTest {
protected:
    // Writes the events into name and gives its path.
    std::string Input(const std::string& name, const std::string& lines)
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the harness reads it.
        std::ofstream(Out(name)) << lines;
        return Out(name);
    }

    // The centre of the first unit's screen rectangle after the first frames.
    std::pair<int, int> UnitCentre()
    {
        // A separate two-frame run, only to learn where the first unit is drawn.
        RunBattle({"--frames", "2", "--dump", Out("placed.json")});
        const std::vector<std::string> units = BattleObjects(Dump("placed.json"), "units");
        EXPECT_FALSE(units.empty());
        // EXPECT_FALSE records the failure but does not stop the test, so this return keeps
        // front() off an empty list.
        if (units.empty())
            return {0, 0};
        const std::vector<float> screen = Numbers(units.front(), "screen");
        // Centre of [x, y, w, h]: a rectangle at (280, 260) sized 40 by 80 gives (300, 300).
        return {static_cast<int>(screen[0] + screen[2] / 2), static_cast<int>(screen[1] + screen[3] / 2)};
    }
};

TEST_F(CommandTest, ADoubleClickEntersTwoGroundClicksMakeARouteAndItsEndSendsTheUnit)
{
    WriteBattle(Party("user", 300, 300, 0.5f, Fighter, 1));
    const auto [x, y] = UnitCentre();
    const std::string enter = Input("enter.txt", Mouse(0, LeftDblClk, x, y));
    // Two left presses on the ground: first 120 to the right of the unit, then 80 lower. Pressing
    // the last point again below sends the unit.
    const std::string plan = Input("plan.txt", Mouse(0, LeftDown, x + 120, y) + Mouse(5, LeftDown, x + 120, y + 80));
    const std::string send = Input("send.txt", Mouse(0, LeftDown, x + 120, y + 80));
    RunBattle({"--frames", "2", "--input", enter, "--frames", "2", "--dump", Out("entered.json"), "--input", plan,
               "--frames", "10", "--dump", Out("planned.json"), "--input", send, "--frames", "10", "--dump",
               Out("sent.json")});

    const std::string entered = Dump("entered.json");
    // Both flags are read from the battle section onward, so fields of the same name earlier in
    // the dump cannot match.
    EXPECT_EQ(ValueAfter(entered, entered.find("\"battle\""), "command_mode"), "true");
    EXPECT_EQ(ValueAfter(entered, entered.find("\"battle\""), "paused"), "true");

    const std::string planned = Dump("planned.json");
    const std::vector<float> route = Numbers(Control(planned), "route");
    ASSERT_GE(route.size(), 4u) << "two ground clicks plan two legs";
    // The route is a flat list of x, y pairs, so its last two numbers give the end point.
    const float endX = route[route.size() - 2];
    const float endY = route.back();

    const std::string sent = Dump("sent.json");
    EXPECT_EQ(ValueAfter(sent, sent.find("\"battle\""), "command_mode"), "false");
    EXPECT_EQ(ValueAfter(sent, sent.find("\"battle\""), "paused"), "false");
    const std::string unit = BattleObjects(sent, "units").front();
    const std::vector<float> walk = Numbers(unit, "route");
    ASSERT_GE(walk.size(), 2u) << "the unit walks the route";
    EXPECT_NEAR(walk[walk.size() - 2], endX, 1.0f);
    EXPECT_NEAR(walk.back(), endY, 1.0f);
}

TEST_F(CommandTest, ARightDoubleClickLeavesCommandModeWithoutAnOrder)
{
    WriteBattle(Party("user", 300, 300, 0.5f, Fighter, 1));
    const auto [x, y] = UnitCentre();
    const std::string events =
        Input("input.txt", Mouse(0, LeftDblClk, x, y) + Mouse(5, LeftDown, x + 120, y) + Mouse(10, RightDblClk, x, y + 200));
    RunBattle({"--frames", "2", "--input", events, "--frames", "20", "--dump", Out("left.json")});
    const std::string left = Dump("left.json");
    EXPECT_EQ(ValueAfter(left, left.find("\"battle\""), "command_mode"), "false");
    EXPECT_EQ(ValueAfter(left, left.find("\"battle\""), "paused"), "false");
    // An empty route shows that leaving command mode gave the unit no order.
    EXPECT_EQ(Numbers(BattleObjects(left, "units").front(), "route").size(), 0u);
}

// An attack party 800 from its enemy: the first decision between 500 and
// 1000 ms, each decision half the way, then the fight under 256.
TEST_F(CommandTest, AnAttackLeaderClosesHalfTheDistanceEachDecisionThenEngages)
{
    // A wide flat land, so that the parties stand 800 apart clear of its edges.
    folder.Write("game/Event/Fight.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Wide/30/20"/>
)" + Party("friend", 300, 480, 0.5f, Fighter, 1, " tactics=\"attack\"") +
                                             Party("enemy", 1100, 480, 1.5f, Slime, 1) + "</List>\n");
    // One frame is enough to read the leader's first decision time.
    RunBattle({"--frames", "1", "--dump", Out("made.json")});
    const std::string leader = UnitsNamed(Dump("made.json"), "garde").front();
    const size_t ai = leader.find("\"ai\"");
    const float first = std::strtof(ValueAfter(leader, ai, "next_decision").c_str(), nullptr);
    EXPECT_EQ(ValueAfter(leader, ai, "kind"), "1");
    EXPECT_GE(first, 500.0f);
    EXPECT_LE(first, 1000.0f);

    // Frames are taken as 20 ms: a decision at 730 ms gives 36 frames, so the before dump comes at
    // frame 35 and the decided dump two frames later, one on each side of the decision.
    const int framesToDecision = static_cast<int>(first / 20.0f);
    RunBattle({"--frames", std::to_string(framesToDecision - 1), "--dump", Out("before.json"), "--frames", "2",
               "--dump", Out("decided.json"), "--frames", "3000", "--dump", Out("fought.json")});
    EXPECT_TRUE(Numbers(UnitsNamed(Dump("before.json"), "garde").front(), "route").empty());
    const std::vector<float> route = Numbers(UnitsNamed(Dump("decided.json"), "garde").front(), "route");
    ASSERT_GE(route.size(), 2u);
    // The leader starts at x 300 and the enemy at 1100, so half the way ends at 700 on the same
    // line, y 480.
    EXPECT_NEAR(route[route.size() - 2], 700.0f, 24.0f) << "half of the 800 to the enemy";
    EXPECT_NEAR(route.back(), 480.0f, 24.0f);

    bool engaged = false;
    for (const std::string& party : BattleObjects(Dump("fought.json"), "parties"))
        engaged = engaged || Value(party, "mode") == "3";
    const std::string fought = Dump("fought.json");
    // Passes if any party reached mode 3, or if no enemy is left alive to meet.
    EXPECT_TRUE(engaged || Value(SideOf(fought, "enemy"), "alive") == "0") << "the parties met";
}

// A help party follows the nearest allied leader when 187 (1.1 x 170) or
// more away, to half the follow distance on its own side.
TEST_F(CommandTest, AHelpLeaderFollowsFrom190AndStaysAt180)
{
    struct Case {
        float helperX;
        float expectedGap;
    };
    // A helper starting at 490 is 190 from the leader, past 187, so it follows to 85, half of 170.
    // At 480 it is 180 away, below 187, so it stays at that gap.
    for (const Case c : {Case{490.0f, 85.0f}, Case{480.0f, 180.0f}}) {
        WriteBattle(Party("friend", 300, 300, 0.5f, Fighter, 1) +
                    Party("friend", c.helperX, 300, 0.5f, Fighter, 1, " tactics=\"help\""));
        RunBattle({"--frames", "200", "--dump", Out("followed.json")});
        const std::vector<std::string> units = BattleObjects(Dump("followed.json"), "units");
        ASSERT_EQ(units.size(), 2u);
        // Both parties stand at y 300, so the x distance alone is the gap.
        const float gap = std::fabs(Number(units[0], "x") - Number(units[1], "x"));
        EXPECT_NEAR(gap, c.expectedGap, 6.0f) << "helper starting at x " << c.helperX;
    }
}

} // namespace
} // namespace vorn2
