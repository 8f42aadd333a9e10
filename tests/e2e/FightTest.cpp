// Units that fight, driven through the harness on a copy of the sample game
// with melee weapons only: engaging, fighting to the end, walk orders,
// special attacks, retreat and knock-back.

#include "e2e/HarnessFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

using tests::ReadFile;
using tests::RunResult;

// The text of the value of the first "key" at or after from; empty when absent.
std::string ValueAfter(const std::string& json, size_t from, const std::string& key)
{
    const std::string quoted = "\"" + key + "\": ";
    size_t at = from == std::string::npos ? from : json.find(quoted, from);
    if (at == std::string::npos)
        return "";
    at += quoted.size();
    const size_t end = json.find_first_of(",\n", at);
    return json.substr(at, end - at);
}

// The objects of the battle section's list of that key, as texts.
std::vector<std::string> BattleObjects(const std::string& json, const std::string& key)
{
    std::vector<std::string> objects;
    const size_t battle = json.find("\"battle\": {");
    if (battle == std::string::npos)
        return objects;
    size_t at = json.find("\"" + key + "\": [", battle);
    if (at == std::string::npos)
        return objects;
    at = json.find('[', at) + 1;
    int depth = 0;
    size_t start = at;
    for (size_t i = at; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            if (depth++ == 0)
                start = i;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                break;
            if (--depth == 0)
                objects.push_back(json.substr(start, i - start + 1));
        }
    }
    return objects;
}

std::string Value(const std::string& object, const std::string& key)
{
    return ValueAfter(object, 0, key);
}

// The side of that name in a dump.
std::string SideOf(const std::string& json, const std::string& name)
{
    for (const std::string& side : BattleObjects(json, "sides")) {
        if (Value(side, "name") == "\"" + name + "\"")
            return side;
    }
    return "";
}

// A sword with power, a long spear, a robe that strikes as a weapon, and
// jobs that fight with them; a special attack whose effect nobody made.
const char* const Items = R"(  <Item id="40" type="sword" str="blade"><Data pow="3" len="24"/></Item>
  <Item id="41" type="sword" str="pike"><Data pow="2" len="110"/></Item>
  <Item id="42" type="robe" str="claw"><Data pow="2" len="16" ex="sw/attack"/></Item>
)";

const char* const Jobs = R"(  <Job name="brawler">
    <Battle tex="hero" mov="walk"/>
    <Ex type="sword" defwep="40"/>
    <Skill name="dryrun" lev="1"/>
  </Job>
  <Job name="drinker">
    <Battle tex="hero" mov="walk"/>
    <Ex type="sword" defwep="40"/>
    <Skill name="potion" lev="1"/>
  </Job>
  <Job name="smasher">
    <Battle tex="hero" mov="walk"/>
    <Ex type="sword" defwep="40"/>
    <Skill name="hardhit" lev="1"/>
  </Job>
  <Job name="blob">
    <Battle tex="slime" mov="walk"/>
    <Ex type="robe" defwep="42"/>
  </Job>
)";

const char* const Skills = R"(  <Skill name="dryrun" type="a" effect="nothing_made" act="attack">
    <Level lev="1" pow="1" range="40" count="1"/>
  </Skill>
  <Skill name="potion" type="p"><Level lev="1" pow="0.5" count="2"/></Skill>
  <Skill name="hardhit" type="p"><Level lev="1" pow="3"/></Skill>
)";

void InsertBefore(std::string& text, const std::string& closing, const std::string& added)
{
    text.insert(text.rfind(closing), added);
}

class FightTest : public tests::HarnessRun {
protected:
    void SetUp() override
    {
        HarnessRun::SetUp();
        std::string items = ReadFile(game / "Data/Item.xml");
        InsertBefore(items, "</Item>", Items);
        folder.Write("game/Data/Item.xml", items);
        std::string jobs = ReadFile(game / "Data/Job.xml");
        InsertBefore(jobs, "</Job>", Jobs);
        folder.Write("game/Data/Job.xml", jobs);
        std::string skills = ReadFile(game / "Data/Skill.xml");
        InsertBefore(skills, "</Skill>", Skills);
        folder.Write("game/Data/Skill.xml", skills);
    }

    // The battle on the field land with the parties given.
    void WriteBattle(const std::string& parties, const std::string& name = "Event/Fight.xml")
    {
        folder.Write("game/" + name, R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
)" + parties + "</List>\n");
    }

    // Runs the battle script, then the steps, dumping into name.
    std::string RunBattle(const std::vector<std::string>& steps, int seed = 7)
    {
        std::vector<std::string> arguments = {"--seed", std::to_string(seed), "--frames", "30", "--run",
                                              "Event/Fight.xml"};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        RunResult run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return run.errors;
    }

    std::string Dump(const std::string& name) { return ReadFile(Out(name)); }
};

std::string Party(const std::string& army, float x, float y, float dir, const std::string& member, int count,
                  const std::string& extra = "")
{
    std::string text = "  <Paty army=\"" + army + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                       "\" dir=\"" + std::to_string(dir) + "\" brave=\"50\"" + extra + ">\n";
    for (int i = 0; i < count; ++i)
        text += "    " + member + "\n";
    return text + "  </Paty>\n";
}

const char* const Fighter = R"(<Member pason="garde" job="brawler" lev="3"/>)";
const char* const Slime = R"(<Member pason="slime" job="blob" lev="1"/>)";

TEST_F(FightTest, FiveFightersAndFiveSlimesFightToTheEnd)
{
    WriteBattle(Party("friend", 300, 300, 0.5f, Fighter, 5) + Party("enemy", 500, 300, 1.5f, Slime, 5));
    const std::vector<std::string> steps = {"--frames", "1", "--dump", Out("first.json"), "--frames", "2999",
                                            "--dump", Out("end.json")};
    RunBattle(steps);
    const std::string first = Dump("first.json");
    const std::vector<std::string> parties = BattleObjects(first, "parties");
    ASSERT_EQ(parties.size(), 2u);
    for (const std::string& party : parties)
        EXPECT_EQ(Value(party, "mode"), "3") << "engaged at the first cache refresh";

    const std::string end = Dump("end.json");
    const std::string friends = SideOf(end, "friend");
    const std::string enemies = SideOf(end, "enemy");
    ASSERT_FALSE(friends.empty());
    ASSERT_FALSE(enemies.empty());
    const std::string& fallen = Value(friends, "alive") == "0" ? friends : enemies;
    EXPECT_EQ(Value(fallen, "alive"), "0");
    EXPECT_EQ(Value(fallen, "defeated"), Value(fallen, "joined"));
    EXPECT_EQ(Value(fallen, "joined"), "5");
    for (const std::string& side : {friends, enemies})
        EXPECT_EQ(std::stoi(Value(side, "alive")) + std::stoi(Value(side, "defeated")), 5);
    EXPECT_EQ(BattleObjects(end, "parties").size(), 1u) << "the fallen party went with its last member";

    // Determinism: the same seed gives the same battle, another seed another.
    RunBattle({"--frames", "1000", "--dump", Out("a.json")}, 7);
    RunBattle({"--frames", "1000", "--dump", Out("b.json")}, 7);
    RunBattle({"--frames", "1000", "--dump", Out("c.json")}, 8);
    const std::string a = Dump("a.json");
    EXPECT_EQ(a.substr(a.find("\"battle\"")), Dump("b.json").substr(Dump("b.json").find("\"battle\"")));
    EXPECT_NE(a.substr(a.find("\"battle\"")), Dump("c.json").substr(Dump("c.json").find("\"battle\"")));
}

TEST_F(FightTest, APartyEngagesUnder256AndNotAt280)
{
    struct Case {
        float enemyX;
        const char* frames;
        const char* mode;
    };
    for (const Case c : {Case{580.0f, "3000", "0"}, Case{550.0f, "1", "3"}}) {
        WriteBattle(Party("friend", 300, 300, 0.5f, Fighter, 1) + Party("enemy", c.enemyX, 300, 1.5f, Slime, 1));
        RunBattle({"--frames", c.frames, "--dump", Out("calm.json")});
        const std::string dump = Dump("calm.json");
        for (const std::string& party : BattleObjects(dump, "parties"))
            EXPECT_EQ(Value(party, "mode"), c.mode) << "enemy at x " << c.enemyX;
    }
}

} // namespace
} // namespace vorn2
