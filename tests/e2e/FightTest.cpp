// Units that fight, driven through the harness on a copy of the sample game
// with melee weapons only: engaging, fighting to the end, walk orders,
// special attacks, retreat, knock-back and the poses they are drawn with.

#include "e2e/FightHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

using namespace tests;

// The action of the unit's drawn pose, quoted; empty without one.
std::string PoseAction(const std::string& unit)
{
    // The action is looked up only from the pose object on, so an "action" key earlier in the unit
    // is not taken.
    return ValueAfter(unit, unit.find("\"pose\": {"), "action");
}

TEST_F(FightTest, FiveFightersAndFiveSlimesFightToTheEnd)
{
    // Five fighters and five slimes, each side as one party, 200 apart.
    WriteBattle(Party("friend", 300, 300, 0.5f, Fighter, 5) + Party("enemy", 500, 300, 1.5f, Slime, 5));
    // One frame after the script for the engage check, then 2999 more, so the end is 3000 frames
    // after it.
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
    // Whichever side is wiped out is checked. friends is taken when its alive count is 0;
    // otherwise enemies must be the side at 0.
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
    // Seed 8 must give a different battle section after 1000 frames, while seeds 7 and 7 must
    // match.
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
    // The fighter stands at 300. A slime at 580 is 280 away and leaves both parties in mode 0 even
    // after 3000 frames; at 550 it is 250 away and both are in mode 3 after one frame. The file
    // and dump are rewritten in each case.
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
    // Takes the numbers between the route key and the following "knock" key, so it relies on knock
    // coming after route in the unit object.
    const size_t route = unit.find("\"route\": [");
    const size_t end = unit.find("\"knock\"", route);
    if (route == std::string::npos || end == std::string::npos)
        return {-1.0f, -1.0f};
    std::vector<float> numbers;
    // Adding 9 skips the route key and its colon and space, so parsing starts at the opening
    // bracket.
    const char* at = unit.c_str() + route + 9;
    const char* stop = unit.c_str() + end;
    while (at < stop) {
        char* next = nullptr;
        const float value = std::strtof(at, &next);
        // When strtof reads nothing at this character, such as a bracket, comma or space, it is
        // skipped one at a time.
        if (next == at) {
            ++at;
            continue;
        }
        numbers.push_back(value);
        at = next;
    }
    if (numbers.size() < 2)
        return {-1.0f, -1.0f};
    // For `"route": [[120, 210], [100, 200]], "knock"` the numbers are 120, 210, 100 and 200, so
    // the end is (100, 200). A route with fewer than two numbers gives (-1, -1).
    return {numbers[numbers.size() - 2], numbers.back()};
}

TEST_F(FightTest, MoveSendsNamedUnitsAndSkipsEngagedOnes)
{
    const std::string leon = R"(<Member pason="leon" job="brawler" lev="3"/>)";
    const std::string mira = R"(<Member pason="mira" job="brawler" lev="3"/>)";
    const std::string sera = R"(<Member pason="sera" job="brawler" lev="3"/>)";
    const std::string toma = R"(<Member pason="toma" job="brawler" lev="3"/>)";
    // Two parties each of leon and mira, a lone sera, and toma 100 from the only slime, so toma's
    // party is engaged when the orders come.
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
    // The orders run after 5 frames, and one frame later the dump shows their routes.
    RunBattle({"--frames", "5", "--run", "Event/Orders.xml", "--frames", "1", "--dump", Out("orders.json")});
    const std::string dump = Dump("orders.json");

    const std::vector<std::string> leons = UnitsNamed(dump, "leon");
    // A Move by name reaches every unit of that name, so both leons walk, in state 3, to the same
    // goal.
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
        // With shift, the goal is each unit's own place plus (0, 100). The unit has walked for a
        // frame, hence the wider tolerance on y.
        EXPECT_NEAR(y, std::stof(Value(unit, "y")) + 100.0f, 3.0f) << "each walks by the shift from its place";
    }
    // 2.9 away stops instead of walking; an unknown target moves nobody.
    const std::vector<std::string> seras = UnitsNamed(dump, "sera");
    ASSERT_EQ(seras.size(), 1u);
    // The last order also names sera but with taget "nobody". sera still has no route and stays at
    // 300, so that order moved nobody.
    EXPECT_EQ(Value(seras[0], "state"), "0");
    EXPECT_EQ(Value(seras[0], "route"), "[]");
    EXPECT_EQ(Value(seras[0], "x"), "300");

    const std::vector<std::string> tomas = UnitsNamed(dump, "toma");
    ASSERT_EQ(tomas.size(), 1u);
    // toma's party is in mode 3, and toma stays near the fight at x 1000 instead of walking to
    // (100, 450).
    EXPECT_EQ(Value(tomas[0], "party_mode"), "3");
    EXPECT_NE(RouteEnd(tomas[0]).first, 100.0f) << "the engaged unit keeps to its fight";
    EXPECT_GT(std::stof(Value(tomas[0], "x")), 900.0f);
}

// A move type whose speed on a ground is negative would walk its units
// backwards away from their goal for ever: such a speed counts as 0.
TEST_F(FightTest, ANegativeGroundSpeedHoldsTheUnitInsteadOfWalkingItBackwards)
{
    std::string moves = ReadFile(game / "Data/MovType.xml");
    const std::string defaults = R"(<MoveType name="default" speed="1" default="1">)";
    // Gives the default move type a speed of -1 on the ground named grass by inserting a Mov
    // element right after its opening tag.
    moves.insert(moves.find(defaults) + defaults.size(), R"(<Mov name="grass" mov="-1"/>)");
    folder.Write("game/Data/MovType.xml", moves);
    WriteBattle(Party("friend", 300, 300, 0.5f, R"(<Member pason="leon" job="brawler" lev="3"/>)", 1));
    folder.Write("game/Event/Orders.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<List><Move name="leon" x="500" y="300"/></List>
)");
    RunBattle({"--frames", "1", "--run", "Event/Orders.xml", "--frames", "20", "--dump", Out("held.json")});
    const std::string unit = UnitsNamed(Dump("held.json"), "leon").at(0);
    // The unit is in the walking state for 20 frames, yet x is still 300: a negative speed moves
    // it nowhere.
    EXPECT_EQ(Value(unit, "state"), "3");
    EXPECT_EQ(Value(unit, "x"), "300");
}

TEST_F(FightTest, BatWazaStartsASpecialOnceAndWithoutAnEffectTheUnitGoesIdle)
{
    WriteBattle(Party("friend", 300, 300, 0.5f, R"(<Member pason="leon" job="brawler" lev="3"/>)", 1));
    folder.Write("game/Event/Waza.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<List><Bat name="leon" waza="dryrun"/></List>
)");
    // The special starts 5 frames in. It is checked one frame later and again 100 frames later,
    // and then the same order is run a second time.
    RunBattle({"--frames", "5", "--run", "Event/Waza.xml", "--frames", "1", "--dump", Out("special.json"),
               "--frames", "100", "--dump", Out("after.json"), "--run", "Event/Waza.xml", "--frames", "1",
               "--dump", Out("again.json")});
    const std::string special = UnitsNamed(Dump("special.json"), "leon").at(0);
    // State 5 with busy set is the special under way. The pose follows the skill's act="attack"
    // rather than the slot's name.
    EXPECT_EQ(Value(special, "state"), "5");
    EXPECT_EQ(Value(special, "busy"), "1");
    EXPECT_EQ(PoseAction(special), "\"attack\"") << "the special's own action, not the slot's \"waza\"";
    const std::string used = Value(special, "specials_used");
    EXPECT_NE(used, "[]");

    const std::string after = UnitsNamed(Dump("after.json"), "leon").at(0);
    // The dryrun skill names the effect nothing_made, which has no definition. There is nothing to
    // launch, so the unit drops back to idle.
    EXPECT_EQ(Value(after, "state"), "0") << "nothing to launch: back to idle";
    EXPECT_EQ(Value(after, "busy"), "0");

    const std::string again = UnitsNamed(Dump("again.json"), "leon").at(0);
    EXPECT_EQ(Value(again, "state"), "0") << "a skill is used once a battle";
    // An unchanged specials_used list shows the second order did not count as another use.
    EXPECT_EQ(Value(again, "specials_used"), used);
}

TEST_F(FightTest, ALowUnitDrinksItsPotionsThenRunsFromTheFight)
{
    // sera has 400 hp and the drinker's potion skill with count 2. Her party has escape 90, and
    // three 300-hp slimes stand 100 away.
    WriteBattle(Party("friend", 300, 300, 0.5f,
                      R"(<Member pason="sera" job="drinker" lev="3"><Status hp="400"/></Member>)", 1,
                      " escape=\"90\"") +
                Party("enemy", 400, 300, 1.5f, R"(<Member pason="slime" job="blob" lev="1"><Status hp="300"/></Member>)",
                      3));
    constexpr int Dumps = 300;
    RunBattle(DumpSeries("r", Dumps, 5));
    int potions = 0;
    bool ranAfterPotions = false;
    bool walkedAway = false;
    bool restedAfterRunning = false;
    // Starts at the 400 hp her Status sets, so the first dump's rise or fall is measured from
    // there.
    float previous = 400.0f;
    std::string before;
    for (int i = 1; i <= Dumps; ++i) {
        const std::vector<std::string> units = UnitsNamed(Dump("r" + std::to_string(i) + ".json"), "sera");
        ASSERT_EQ(units.size(), 1u) << "dump " << i;
        const std::string& unit = units[0];
        const float hp = Number(unit, "hp");
        // A potion heals up to half the maximum at once; resting heals a
        // thousandth a step.
        if (hp - previous > 20.0f)
            ++potions;
        const bool running = Value(unit, "state") == "3";
        // Running counts only after both potions, while her party is still engaged in mode 3.
        if (potions == 2 && running && Value(unit, "party_mode") == "3")
            ranAfterPotions = true;
        // Walking, not knocked (a knock below 1 no longer moves): five steps of
        // her own away from the slimes, which came from the right.
        if (ranAfterPotions && running && Value(before, "state") == "3" && Number(unit, "knock") < 1.0f &&
            Number(before, "x") - Number(unit, "x") > 5.0f)
            walkedAway = true;
        // State 6 after walking away counts as resting.
        if (walkedAway && Value(unit, "state") == "6")
            restedAfterRunning = true;
        previous = hp;
        before = unit;
    }
    // Exactly two potion jumps, matching the skill's count of 2.
    EXPECT_EQ(potions, 2);
    EXPECT_TRUE(ranAfterPotions);
    EXPECT_TRUE(walkedAway);
    EXPECT_TRUE(restedAfterRunning);
}

// A knock of 10 moves a unit by 10, then 9, 8, ...; against the edge of
// the land the unit stays while the knock still decays.
TEST_F(FightTest, KnockBackDecaysByATenthAtLeastOneAndAWallHoldsTheUnit)
{
    const char* const smasher = R"(<Member pason="leon" job="smasher" lev="3"/>)";
    const char* const target = R"(<Member pason="slime" job="blob" lev="1"><Status hp="300"/></Member>)";
    // Each slime stands 40 to the left of a smasher facing it. The one at x 85 is by the left edge
    // of the land and the one at x 300 has room, and the two pairs are told apart by y, 300 and
    // 450.
    WriteBattle(Party("friend", 125, 300, 1.5f, smasher, 1) + Party("enemy", 85, 300, 0.5f, target, 1) +
                Party("friend", 340, 450, 1.5f, smasher, 1) + Party("enemy", 300, 450, 0.5f, target, 1));
    constexpr int Dumps = 200;
    // The loop reads one dump per frame, k1 to k200.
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
                // Collecting starts at the first frame whose knock is above 0 and then takes the
                // following frames whatever their knock, four entries in all.
                if (thisCase && (knock > 0.0f || !series.empty()))
                    series.emplace_back(knock, Number(unit, "x"));
            }
        }
        ASSERT_EQ(series.size(), 4u) << "no knock at x " << c.startX;
        // Only the open case tests something here: its first knocked frame already shows the slime
        // moved off its start.
        EXPECT_NE(series[0].second, c.moves ? c.startX : -1.0f);
        for (size_t i = 1; i < series.size(); ++i) {
            // Below 10 a tenth is under 1, so the knock drops by exactly 1 each frame, for example
            // 10, 9, 8, 7.
            EXPECT_FLOAT_EQ(series[i].first, series[i - 1].first - 1.0f) << "step " << i << " at x " << c.startX;
            // In the open case x falls by the previous frame's knock, as in 10 then 9. At the wall
            // x stays put while the knock keeps decaying.
            EXPECT_FLOAT_EQ(series[i - 1].second - series[i].second, c.moves ? series[i - 1].first : 0.0f)
                << "step " << i << " at x " << c.startX;
        }
    }
}

// A weapon that names its own action is drawn with it while its unit
// attacks; the state's slot action shows otherwise. A unit whose character
// is missing is drawn with no frame.
TEST_F(FightTest, UnitsAreDrawnWithTheActionTheirAttackPlays)
{
    std::string lancer = ReadFile(game / "Tex/Chara/hero.xml");
    // The lancer character is hero's with an extra thrust action drawn from its attack frames.
    InsertBefore(lancer, "</Chara>", "  <Action name=\"thrust\" src=\"attack\"/>\n");
    folder.Write("game/Tex/Chara/lancer.xml", lancer);
    std::string items = ReadFile(game / "Data/Item.xml");
    // The lance is a robe whose ex names sw/thrust, so attacks with it should play the thrust
    // action.
    InsertBefore(items, "</Item>", R"(  <Item id="64" type="robe" str="lance"><Data pow="3" len="24" ex="sw/thrust"/></Item>
)");
    folder.Write("game/Data/Item.xml", items);
    std::string jobs = ReadFile(game / "Data/Job.xml");
    // ghost draws with tex "nobody", and no character file of that name is written.
    InsertBefore(jobs, "</Job>", R"(  <Job name="lancer"><Battle tex="lancer" mov="walk"/><Ex type="robe" defwep="64"/></Job>
  <Job name="ghost"><Battle tex="nobody" mov="walk"/><Ex type="sword" defwep="60"/></Job>
)");
    folder.Write("game/Data/Job.xml", jobs);
    // The person "default" has no character of its own: the job's is drawn.
    WriteBattle(Party("friend", 300, 300, 0.5f, R"(<Member pason="default" job="lancer" lev="3"/>)", 3) +
                Party("friend", 300, 380, 0.5f, R"(<Member pason="default" job="ghost" lev="3"/>)", 1) +
                Party("enemy", 500, 340, 1.5f, Slime, 4));
    RunBattle(DumpSeries("pose", 100, 2));

    int attacks = 0;
    int ghosts = 0;
    for (int i = 1; i <= 100; ++i) {
        for (const std::string& unit : UnitsNamed(Dump("pose" + std::to_string(i) + ".json"), "default")) {
            // The weapon item tells the two jobs apart, since every unit here is named default: 60
            // marks the ghost and 64 the lancer.
            const std::string item = ValueAfter(unit, unit.find("\"weapon\""), "item");
            if (item == "60") {
                ++ghosts;
                // The ghost, having no character, dumps a null pose.
                EXPECT_EQ(Value(unit, "pose"), "null") << "dump " << i;
                continue;
            }
            ASSERT_EQ(item, "64");
            const bool attacking = Value(unit, "state") == "2";
            const bool thrusting = PoseAction(unit) == "\"thrust\"";
            // The lancer's pose is thrust exactly when it is attacking in state 2, and otherwise
            // the slot action.
            EXPECT_EQ(thrusting, attacking) << "dump " << i << ": " << unit;
            if (!attacking || !thrusting)
                continue;
            ++attacks;
            const int time = std::stoi(ValueAfter(unit, unit.find("\"pose\""), "time"));
            // The pose time into the thrust is a multiple of 20 below 400.
            EXPECT_TRUE(time >= 0 && time < 400 && time % 20 == 0) << "steps into the thrust: " << time;
        }
    }
    // One ghost in each of 100 dumps: it is present in every one and always has a null pose.
    EXPECT_EQ(ghosts, 100);
    EXPECT_GT(attacks, 0);
}

// Mages whose staff makes splashes beside fighters: the splashes go off (a
// splash lives 7 steps, so every 7th frame is looked at), the battle ends,
// and the same seed gives the same battle.
TEST_F(FightTest, MagesSplashBesideFightersToTheEnd)
{
    const char* const Mage = R"(<Member pason="garde" job="splasher" lev="1"/>)";
    // Three splashers with staff 32 and three fighters, as two parties, against six slimes 200 to
    // their right.
    WriteBattle(Party("friend", 300, 300, 0.5f, Mage, 3) + Party("friend", 300, 380, 0.5f, Fighter, 3) +
                Party("enemy", 500, 340, 1.5f, Slime, 6));
    std::vector<std::string> steps = DumpSeries("splash", 150, 7);
    steps.insert(steps.end(), {"--frames", "2000", "--dump", Out("end.json")});
    RunBattle(steps);
    int splashes = 0;
    for (int i = 1; i <= 150; ++i)
        splashes += Dump("splash" + std::to_string(i) + ".json").find("\"kind\": \"splash\"") != std::string::npos;
    EXPECT_GT(splashes, 0);
    const std::string end = Dump("end.json");
    // The battle ended with one side wiped out, either side.
    EXPECT_TRUE(Value(SideOf(end, "friend"), "alive") == "0" || Value(SideOf(end, "enemy"), "alive") == "0");

    RunBattle({"--frames", "600", "--dump", Out("a.json")}, 7);
    RunBattle({"--frames", "600", "--dump", Out("b.json")}, 7);
    const std::string a = Dump("a.json");
    const std::string b = Dump("b.json");
    // Two runs of 600 frames with seed 7 give byte-equal battle sections.
    EXPECT_EQ(a.substr(a.find("\"battle\"")), b.substr(b.find("\"battle\"")));
}

} // namespace
} // namespace vorn2
