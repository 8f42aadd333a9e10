// Units that fight, driven through the harness on a copy of the sample game
// with melee weapons only: engaging, fighting to the end, walk orders,
// special attacks, retreat and knock-back.

#include "e2e/HarnessFixture.h"

#include <gtest/gtest.h>

#include <cmath>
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

float Number(const std::string& object, const std::string& key)
{
    return std::strtof(Value(object, key).c_str(), nullptr);
}

// The units of that person name, in list order.
std::vector<std::string> UnitsNamed(const std::string& json, const std::string& name)
{
    std::vector<std::string> found;
    for (const std::string& unit : BattleObjects(json, "units")) {
        if (Value(unit, "name") == "\"" + name + "\"")
            found.push_back(unit);
    }
    return found;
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

// A sword with power, a robe that strikes as a weapon, and
// jobs that fight with them; a special attack whose effect nobody made.
const char* const Items = R"(  <Item id="60" type="sword" str="blade"><Data pow="3" len="24"/></Item>
  <Item id="62" type="robe" str="claw"><Data pow="2" len="16" ex="sw/attack"/></Item>
)";

const char* const Jobs = R"(  <Job name="brawler">
    <Battle tex="hero" mov="walk"/>
    <Ex type="sword" defwep="60"/>
    <Skill name="dryrun" lev="1"/>
  </Job>
  <Job name="drinker">
    <Battle tex="hero" mov="walk"/>
    <Ex type="sword" defwep="60"/>
    <Skill name="potion" lev="1"/>
  </Job>
  <Job name="smasher">
    <Battle tex="hero" mov="walk"/>
    <Ex type="sword" defwep="60"/>
    <Skill name="hardhit" lev="1"/>
  </Job>
  <Job name="blob">
    <Battle tex="slime" mov="walk"/>
    <Ex type="robe" defwep="62"/>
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

    // Steps dumping after each group of frames into prefix1.json and on.
    std::vector<std::string> DumpSeries(const std::string& prefix, int dumps, int frames) const
    {
        std::vector<std::string> steps;
        for (int i = 1; i <= dumps; ++i)
            steps.insert(steps.end(),
                         {"--frames", std::to_string(frames), "--dump", Out(prefix + std::to_string(i) + ".json")});
        return steps;
    }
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

// The last point of a unit's route: where its walk ends; (-1, -1) without one.
std::pair<float, float> RouteEnd(const std::string& unit)
{
    const size_t route = unit.find("\"route\": [");
    const size_t end = unit.find("\"knock\"", route);
    if (route == std::string::npos || end == std::string::npos)
        return {-1.0f, -1.0f};
    std::vector<float> numbers;
    const char* at = unit.c_str() + route + 9;
    const char* stop = unit.c_str() + end;
    while (at < stop) {
        char* next = nullptr;
        const float value = std::strtof(at, &next);
        if (next == at) {
            ++at;
            continue;
        }
        numbers.push_back(value);
        at = next;
    }
    if (numbers.size() < 2)
        return {-1.0f, -1.0f};
    return {numbers[numbers.size() - 2], numbers.back()};
}

TEST_F(FightTest, MoveSendsNamedUnitsAndSkipsEngagedOnes)
{
    const std::string leon = R"(<Member pason="leon" job="brawler" lev="3"/>)";
    const std::string mira = R"(<Member pason="mira" job="brawler" lev="3"/>)";
    const std::string sera = R"(<Member pason="sera" job="brawler" lev="3"/>)";
    const std::string toma = R"(<Member pason="toma" job="brawler" lev="3"/>)";
    WriteBattle(Party("friend", 300, 150, 0.5f, leon, 1) + Party("friend", 300, 250, 0.5f, leon, 1) +
                Party("friend", 600, 150, 0.5f, mira, 1) + Party("friend", 600, 250, 0.5f, mira, 1) +
                Party("friend", 300, 420, 0.5f, sera, 1) + Party("friend", 1000, 300, 0.5f, toma, 1) +
                Party("enemy", 1100, 300, 1.5f, Slime, 1));
    folder.Write("game/Event/Orders.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Move name="leon" x="100" y="200"/>
  <Move name="mira" x="0" y="100" shift="1"/>
  <Move name="sera" x="302.9" y="420"/>
  <Move name="toma" x="100" y="450"/>
  <Move name="sera" taget="nobody" x="500" y="500"/>
</List>
)");
    RunBattle({"--frames", "5", "--run", "Event/Orders.xml", "--frames", "1", "--dump", Out("orders.json")});
    const std::string dump = Dump("orders.json");

    const std::vector<std::string> leons = UnitsNamed(dump, "leon");
    ASSERT_EQ(leons.size(), 2u);
    for (const std::string& unit : leons) {
        EXPECT_EQ(Value(unit, "state"), "3");
        const auto [x, y] = RouteEnd(unit);
        EXPECT_NEAR(x, 100.0f, 1.0f);
        EXPECT_NEAR(y, 200.0f, 1.0f);
    }
    const std::vector<std::string> miras = UnitsNamed(dump, "mira");
    ASSERT_EQ(miras.size(), 2u);
    for (const std::string& unit : miras) {
        const auto [x, y] = RouteEnd(unit);
        EXPECT_NEAR(x, 600.0f, 1.0f);
        EXPECT_NEAR(y, std::stof(Value(unit, "y")) + 100.0f, 3.0f) << "each walks by the shift from its place";
    }
    // 2.9 away stops instead of walking; an unknown target moves nobody.
    const std::vector<std::string> seras = UnitsNamed(dump, "sera");
    ASSERT_EQ(seras.size(), 1u);
    EXPECT_EQ(Value(seras[0], "state"), "0");
    EXPECT_EQ(Value(seras[0], "route"), "[]");
    EXPECT_EQ(Value(seras[0], "x"), "300");

    const std::vector<std::string> tomas = UnitsNamed(dump, "toma");
    ASSERT_EQ(tomas.size(), 1u);
    EXPECT_EQ(Value(tomas[0], "party_mode"), "3");
    EXPECT_NE(RouteEnd(tomas[0]).first, 100.0f) << "the engaged unit keeps to its fight";
    EXPECT_GT(std::stof(Value(tomas[0], "x")), 900.0f);
}

TEST_F(FightTest, BatWazaStartsASpecialOnceAndWithoutAnEffectTheUnitGoesIdle)
{
    WriteBattle(Party("friend", 300, 300, 0.5f, R"(<Member pason="leon" job="brawler" lev="3"/>)", 1));
    folder.Write("game/Event/Waza.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<List><Bat name="leon" waza="dryrun"/></List>
)");
    RunBattle({"--frames", "5", "--run", "Event/Waza.xml", "--frames", "1", "--dump", Out("special.json"),
               "--frames", "100", "--dump", Out("after.json"), "--run", "Event/Waza.xml", "--frames", "1",
               "--dump", Out("again.json")});
    const std::string special = UnitsNamed(Dump("special.json"), "leon").at(0);
    EXPECT_EQ(Value(special, "state"), "5");
    EXPECT_EQ(Value(special, "busy"), "1");
    const std::string used = Value(special, "specials_used");
    EXPECT_NE(used, "[]");

    const std::string after = UnitsNamed(Dump("after.json"), "leon").at(0);
    EXPECT_EQ(Value(after, "state"), "0") << "nothing to launch: back to idle";
    EXPECT_EQ(Value(after, "busy"), "0");

    const std::string again = UnitsNamed(Dump("again.json"), "leon").at(0);
    EXPECT_EQ(Value(again, "state"), "0") << "a skill is used once a battle";
    EXPECT_EQ(Value(again, "specials_used"), used);
}

TEST_F(FightTest, ALowUnitDrinksItsPotionsThenRunsFromTheFight)
{
    WriteBattle(Party("friend", 300, 300, 0.5f,
                      R"(<Member pason="sera" job="drinker" lev="3"><Status hp="400"/></Member>)", 1,
                      " escape=\"90\"") +
                Party("enemy", 400, 300, 1.5f, R"(<Member pason="slime" job="blob" lev="1"><Status hp="300"/></Member>)",
                      3));
    constexpr int Dumps = 300;
    RunBattle(DumpSeries("r", Dumps, 5));
    int potions = 0;
    bool ranAfterPotions = false;
    float previous = 400.0f;
    for (int i = 1; i <= Dumps; ++i) {
        const std::vector<std::string> units = UnitsNamed(Dump("r" + std::to_string(i) + ".json"), "sera");
        ASSERT_EQ(units.size(), 1u) << "dump " << i;
        const float hp = Number(units[0], "hp");
        // A potion heals up to half the maximum at once; resting heals a
        // thousandth a step.
        if (hp - previous > 20.0f)
            ++potions;
        if (potions == 2 && Value(units[0], "state") == "3" && Value(units[0], "party_mode") == "3")
            ranAfterPotions = true;
        previous = hp;
    }
    EXPECT_EQ(potions, 2);
    EXPECT_TRUE(ranAfterPotions);
}

// A knock of 10 moves a unit by 10, then 9, 8, ...; against the edge of
// the land the unit stays while the knock still decays.
TEST_F(FightTest, KnockBackDecaysByATenthAtLeastOneAndAWallHoldsTheUnit)
{
    const char* const smasher = R"(<Member pason="leon" job="smasher" lev="3"/>)";
    const char* const target = R"(<Member pason="slime" job="blob" lev="1"><Status hp="300"/></Member>)";
    WriteBattle(Party("friend", 125, 300, 1.5f, smasher, 1) + Party("enemy", 85, 300, 0.5f, target, 1) +
                Party("friend", 340, 450, 1.5f, smasher, 1) + Party("enemy", 300, 450, 0.5f, target, 1));
    constexpr int Dumps = 200;
    RunBattle(DumpSeries("k", Dumps, 1));
    struct Case {
        float startX;
        bool moves;
    };
    for (const Case c : {Case{85.0f, false}, Case{300.0f, true}}) {
        std::vector<std::pair<float, float>> series; // knock and x, frame by frame, from the hit on
        for (int i = 1; i <= Dumps && series.size() < 4; ++i) {
            for (const std::string& unit : UnitsNamed(Dump("k" + std::to_string(i) + ".json"), "slime")) {
                const float knock = Number(unit, "knock");
                const bool thisCase = std::abs(Number(unit, "y") - (c.moves ? 450.0f : 300.0f)) < 1.0f;
                if (thisCase && (knock > 0.0f || !series.empty()))
                    series.emplace_back(knock, Number(unit, "x"));
            }
        }
        ASSERT_EQ(series.size(), 4u) << "no knock at x " << c.startX;
        EXPECT_NE(series[0].second, c.moves ? c.startX : -1.0f);
        for (size_t i = 1; i < series.size(); ++i) {
            EXPECT_FLOAT_EQ(series[i].first, series[i - 1].first - 1.0f) << "step " << i << " at x " << c.startX;
            EXPECT_FLOAT_EQ(series[i - 1].second - series[i].second, c.moves ? series[i - 1].first : 0.0f)
                << "step " << i << " at x " << c.startX;
        }
    }
}

} // namespace
} // namespace vorn2
