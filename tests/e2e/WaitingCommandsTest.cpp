// Waiting commands and the sample game's way into the battle, through the harness.

#include "e2e/HarnessFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn2 {
namespace {

using tests::CountOf;
using tests::ReadFile;
using tests::RunResult;

// The number after "key": in the section that starts with "section": {; -1 when absent.
int IntIn(const std::string& json, const std::string& section, const std::string& key)
{
    const size_t begin = json.find("\"" + section + "\": {");
    if (begin == std::string::npos)
        return -1;
    const size_t at = json.find("\"" + key + "\": ", begin);
    const size_t end = json.find('}', begin);
    if (at == std::string::npos || at > end)
        return -1;
    return std::stoi(json.substr(at + key.size() + 4));
}

// A battle on the field land with nobody on it.
const char* const BattleStart = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
  <Param name="ticks" val="0"/>
  <Param name="empty" val="0"/>
  <Timer time="1000" cycle="3"><Param name="ticks" com="+" val="1"/></Timer>
  <Count name="nobody" count="0"><Param name="empty" com="+" val="1"/></Count>
  <Delay time="2000" lock="1"/>
  <Msg msg="wait"/>
</List>
)";

class WaitingCommandsRun : public tests::HarnessRun {
protected:
    void SetUp() override
    {
        HarnessRun::SetUp();
        folder.Write("game/Event/Start.xml", BattleStart);
        folder.Write("early.txt", "10 mouse 1 320 240\n50 mouse 1 320 240\n96 mouse 1 320 240\n");
        folder.Write("late.txt", "2 mouse 1 320 240\n");
        // The sample battle's three balloons that tell the controls.
        folder.Write("balloons.txt", "20 mouse 1 320 240\n40 mouse 1 320 240\n60 mouse 1 320 240\n");
    }

    std::string Dump(const std::string& name) { return ReadFile(Out(name)); }
};

TEST_F(WaitingCommandsRun, TimersCountsAndLockedBalloonsKeepTheirTimes)
{
    RunResult run = Run({"--frames", "30", "--run", "Event/Start.xml", "--input", Out("early.txt"), "--frames", "98",
                         "--dump", Out("a.json"), "--input", Out("late.txt"), "--frames", "4", "--dump",
                         Out("b.json"), "--frames", "50", "--dump", Out("c.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string a = Dump("a.json");
    const std::string b = Dump("b.json");
    const std::string c = Dump("c.json");

    // The count of an unused side fired during its own execution.
    EXPECT_EQ(IntIn(a, "variables", "empty"), 1);
    EXPECT_EQ(IntIn(a, "triggers", "Count"), 0);
    // Clicks in the delay's 2 s do nothing: the balloon stays and holds the battle.
    EXPECT_EQ(CountOf(a, "\"blocking\": true"), 1);
    EXPECT_EQ(IntIn(a, "triggers", "Delay"), 1);
    EXPECT_EQ(IntIn(a, "triggers", "Timer"), 1);
    EXPECT_EQ(IntIn(a, "variables", "ticks"), 0) << "the balloon stops battle time";
    // A click after them closes it.
    EXPECT_EQ(IntIn(b, "triggers", "Delay"), 0);
    EXPECT_EQ(CountOf(b, "\"blocking\": true"), 0);
    // Battle time runs again: one second in 50 frames.
    EXPECT_EQ(IntIn(c, "variables", "ticks"), 1);
    EXPECT_EQ(IntIn(c, "triggers", "Timer"), 1);
}

// The sample's battle from the world map: the marker stops at the ford, the
// question there starts the battle; once the slimes are gone the Count pays
// the result once and the world map comes back.
TEST_F(WaitingCommandsRun, TheSampleBattleIsReachedFromTheWorldMapAndEndsOnce)
{
    folder.Write("game/Event/ToFord.xml", "<Command com=\"world/move/Ford\"/>");
    folder.Write("game/Event/Flee.xml", "<Bat name=\"slime\" escape=\"army\"/>");
    RunResult run = Run({"--frames", "30", "--run", "Event/ToFord.xml", "--frames", "300", "--dump", Out("ford.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string ford = Dump("ford.json");
    ASSERT_NE(ford.find("\"house\": \"Ford\""), std::string::npos) << ford;
    // The world map waits at each of its four houses.
    EXPECT_EQ(IntIn(ford, "triggers", "House"), 4);
    // The question's second part is its first choice, "fight".
    const size_t question = ford.find("\"kind\": \"SelectMsg\"");
    ASSERT_NE(question, std::string::npos) << ford;
    const size_t rect = ford.find("\"rect\": [", ford.find("\"parts\": [", question));
    ASSERT_NE(rect, std::string::npos);
    std::vector<int> corners;
    for (size_t at = ford.find_first_of("-0123456789", rect); corners.size() < 4;
         at = ford.find_first_of("-0123456789", ford.find_first_of(",]", at)))
        corners.push_back(std::stoi(ford.substr(at)));
    // The rectangle is left, top, width and height.
    folder.Write("fight.txt", "0 mouse 1 " + std::to_string(corners[0] + corners[2] / 2) + " " +
                                  std::to_string(corners[1] + corners[3] / 2) + "\n");
    folder.Write("close.txt", "20 mouse 1 320 240\n");

    run = Run({"--frames", "30", "--run", "Event/ToFord.xml", "--frames", "300", "--input", Out("fight.txt"), "--frames",
               "5", "--input", Out("balloons.txt"), "--frames", "80", "--dump", Out("battle.json"), "--run",
               "Event/Flee.xml", "--frames", "5", "--dump", Out("won.json"), "--input", Out("close.txt"), "--frames",
               "25", "--dump", Out("back.json"), "--frames", "50", "--dump", Out("later.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string battle = Dump("battle.json");
    EXPECT_NE(battle.find("\"mode\": 1"), std::string::npos);
    EXPECT_EQ(IntIn(battle, "triggers", "Count"), 2) << "one for the victory, one for the defeat";
    EXPECT_EQ(IntIn(battle, "triggers", "Tres"), 1);
    EXPECT_EQ(IntIn(battle, "triggers", "House"), 0);
    const int money = std::stoi(battle.substr(battle.find("\"money\": ") + 9));

    const std::string won = Dump("won.json");
    EXPECT_EQ(IntIn(won, "triggers", "Count"), 1) << "the defeat's waits until the world map comes back";
    EXPECT_NE(won.find("\"kind\": \"TitleWindow\""), std::string::npos) << "the result";
    EXPECT_EQ(CountOf(won, "\"blocking\": true"), 1) << "the victory message";
    EXPECT_NE(won.find("\"mode\": 1"), std::string::npos);

    // Closed: the result is paid (bonus 300, nobody was knocked out) and the world map is back.
    for (const char* name : {"back.json", "later.json"}) {
        const std::string back = Dump(name);
        EXPECT_NE(back.find("\"mode\": 0"), std::string::npos) << name;
        EXPECT_NE(back.find("\"money\": " + std::to_string(money + 300)), std::string::npos) << name;
        EXPECT_EQ(IntIn(back, "triggers", "House"), 4) << name;
        EXPECT_EQ(IntIn(back, "triggers", "Count"), 0) << name;
    }
}

// The sum of the members' levels and experience in the roster.
int RosterProgress(const std::string& json)
{
    int sum = 0;
    const size_t roster = json.find("\"roster\": [");
    const size_t end = json.find("\"hidden", roster);
    for (const char* key : {"\"level\": ", "\"exp\": "}) {
        for (size_t at = json.find(key, roster); at < end; at = json.find(key, at + 1))
            sum += std::stoi(json.substr(at + std::string(key).size()));
    }
    return sum;
}

// The player's parties, sent at the sample's slimes by their tactics, fight
// until no slime stands; the victory is then paid once: bonus, KO money and
// medical cost, and the fighters' experience in the roster.
TEST_F(WaitingCommandsRun, TheSampleVictoryPaysItsResultOnce)
{
    folder.Write("game/Event/Charge.xml", "<List><Bat name=\"leon\" tactics=\"attack\"/>"
                                          "<Bat name=\"sera\" tactics=\"attack\"/></List>");
    RunResult run = Run({"--frames", "30", "--dump", Out("start.json"), "--run", "Event/Battle.xml", "--input",
                         Out("balloons.txt"), "--frames", "80", "--run", "Event/Charge.xml", "--frames", "1500",
                         "--dump", Out("won.json"), "--input", Out("late.txt"), "--frames", "5", "--dump",
                         Out("back.json"), "--frames", "50", "--dump", Out("later.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string start = Dump("start.json");
    const std::string won = Dump("won.json");
    // The victory's Count is done; the defeat's waits until the world map comes back.
    ASSERT_EQ(IntIn(won, "triggers", "Count"), 1) << "the slimes still stand";
    EXPECT_EQ(CountOf(won, "\"blocking\": true"), 1) << "the victory message";
    const int money = std::stoi(won.substr(won.find("\"money\": ") + 9));
    const int earned = IntIn(won, "result", "bonus") + IntIn(won, "result", "ko_money") +
                       IntIn(won, "result", "medical_cost");
    EXPECT_EQ(IntIn(won, "result", "bonus"), 300);
    EXPECT_GT(IntIn(won, "result", "ko_money"), 0);
    for (const char* name : {"back.json", "later.json"}) {
        const std::string back = Dump(name);
        EXPECT_NE(back.find("\"mode\": 0"), std::string::npos) << name;
        EXPECT_NE(back.find("\"money\": " + std::to_string(money + earned)), std::string::npos) << name;
        EXPECT_GT(RosterProgress(back), RosterProgress(start)) << name;
    }
}

// The player's parties and a trapped crystal where the first party's leader stands.
const char* const TrapScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
  <Paty user="line" x="250" y="300" dir="0.5"/>
  <Tres pos="250/300/0" poly="crystal" per="100" traps="dmg"><Param name="opened" val="1"/></Tres>
</List>
)";

float FloatAfter(const std::string& json, size_t from, const std::string& key)
{
    const size_t at = json.find("\"" + key + "\": ", from);
    return at == std::string::npos ? -1.0f : std::stof(json.substr(at + key.size() + 4));
}

// Party 0 of the sample start (leon, mira) stands on the crystal: the trap
// takes three quarters of each member's maximum HP and shows it rounded;
// party 1 (sera) keeps its HP, the children do not run and the crystal is gone.
TEST_F(WaitingCommandsRun, ATrappedCrystalHurtsTheWholePartyOfTheLeaderOnIt)
{
    folder.Write("game/Event/Trap.xml", TrapScript);
    RunResult run = Run({"--frames", "30", "--run", "Event/Trap.xml", "--frames", "1", "--dump", Out("trap.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string dump = Dump("trap.json");
    EXPECT_EQ(IntIn(dump, "triggers", "Tres"), 0);
    EXPECT_EQ(IntIn(dump, "variables", "opened"), -1);
    EXPECT_EQ(IntIn(dump, "objects", "other"), 0);
    EXPECT_EQ(CountOf(dump, "\"kind\": \"MsgBase\""), 1) << "the trap's balloon";
    const size_t units = dump.find("\"units\": [");
    const size_t numbers = dump.find("\"numbers\": [");
    size_t shown = numbers;
    for (const char* name : {"leon", "mira"}) {
        const size_t unit = dump.find(std::string("\"name\": \"") + name + "\"", units);
        const float max = FloatAfter(dump, dump.find("\"max\": {", unit), "hp");
        EXPECT_NEAR(FloatAfter(dump, unit, "hp"), 0.25f * max, 0.001f) << name;
        shown = dump.find("\"value\": ", shown + 1);
        EXPECT_EQ(std::stoi(dump.substr(shown + 9)), static_cast<int>(0.75f * max + 0.5f)) << name;
    }
    const size_t sera = dump.find("\"name\": \"sera\"", units);
    EXPECT_EQ(FloatAfter(dump, sera, "hp"), FloatAfter(dump, dump.find("\"max\": {", sera), "hp"));
    EXPECT_EQ(CountOf(dump.substr(numbers), "\"value\": "), 2);
}

} // namespace
} // namespace vorn2
