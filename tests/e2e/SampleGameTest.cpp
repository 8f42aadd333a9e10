// The sample game as a player meets it, played through the harness by mouse:
// the Ford battle from the world map and back, won or lost, the battle
// windows, saving and loading from the camp menu with the save rows' labels,
// the shop, the equipment screen, the camp menu's rest and evening filter,
// the mage's heal and the tables' effect names.

#include "e2e/FightHarness.h"
#include "platform/DataPath.h"
#include "ui/WindowDefine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

using namespace tests;

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

// The rectangle of the first open window of that kind.
std::optional<Part> WindowRect(const std::string& json, const std::string& kind)
{
    static const std::regex window(R"rx("kind": "([^"]*)",\s*"name": "[^"]*",\s*"layer": -?\d+,\s*)rx"
                                   R"rx("rect": \[\s*(-?\d+),\s*(-?\d+),\s*(-?\d+),\s*(-?\d+)\s*\])rx");
    for (std::sregex_iterator it(json.begin(), json.end(), window), stop; it != stop; ++it) {
        if ((*it)[1] == kind)
            return Part{kind, "", std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]), std::stoi((*it)[5])};
    }
    return std::nullopt;
}

std::optional<Part> FindLabel(const std::vector<Part>& parts, const std::string& label)
{
    for (const Part& part : parts)
        if (part.label == label)
            return part;
    return std::nullopt;
}

bool Overlap(const Part& a, const Part& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void ExpectOnScreen(const Part& part)
{
    EXPECT_GE(part.x, 0) << part.name;
    EXPECT_GE(part.y, 0) << part.name;
    EXPECT_LE(part.x + part.w, ScreenWidth) << part.name;
    EXPECT_LE(part.y + part.h, ScreenHeight) << part.name;
}

std::string Click(const Part& part, int frame = 0)
{
    return Mouse(frame, LeftDown, part.CentreX(), part.CentreY());
}

// The centre of a unit's screen rectangle.
std::pair<int, int> ScreenCentre(const std::string& unit)
{
    const std::vector<float> screen = Numbers(unit, "screen");
    if (screen.size() < 4)
        return {-1, -1};
    return {static_cast<int>(screen[0] + screen[2] / 2), static_cast<int>(screen[1] + screen[3] / 2)};
}

int Money(const std::string& json) { return std::stoi(ValueAfter(json, 0, "money")); }

// The members of the game's roster by person name.
std::map<std::string, std::string> Roster(const std::string& json)
{
    std::map<std::string, std::string> members;
    for (const std::string& member : ListObjects(json, 0, "roster"))
        members[Value(member, "pason")] = member;
    return members;
}

std::vector<std::string> Then(std::vector<std::string> steps, const std::vector<std::string>& more)
{
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

class SampleGameTest : public HarnessRun {
protected:
    void SetUp() override
    {
        HarnessRun::SetUp();
        folder.Write("game/Event/ToFord.xml", "<Command com=\"world/move/Ford\"/>");
    }

    std::string Dump(const std::string& name) { return ReadFile(Out(name)); }
    std::string Input(const std::string& name, const std::string& lines)
    {
        folder.Write(name, lines);
        return Out(name);
    }

    // Runs the harness from the start of the game through the steps.
    void Play(const std::vector<std::string>& steps)
    {
        std::vector<std::string> arguments = {"--frames", "30"};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        const RunResult run = Run(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
    }

    // Opens the camp menu from the camp bar: the steps up to there, and the
    // menu's parts.
    std::vector<std::string> OpenCampMenu(std::vector<Part>& menu)
    {
        Play({"--frames", "2", "--dump", Out("start.json")});
        const std::vector<Part> bar = WindowParts(Dump("start.json"), "CampBar");
        EXPECT_FALSE(bar.empty());
        if (bar.empty())
            return {};
        const std::vector<std::string> steps = {"--input", Input("menu.txt", Click(bar.front())), "--frames", "5"};
        Play(Then(steps, {"--dump", Out("menu.json")}));
        menu = WindowParts(Dump("menu.json"), "CampMenu");
        return steps;
    }

    // A plane of the copied game's window definitions, the base chain
    // included.
    WindowPlane DefinedPlane(const std::string& window, const std::string& plane)
    {
        const fs::path before = GameFolder();
        SetGameFolder(game);
        WindowDefine definitions;
        const HRESULT loaded = definitions.Load();
        SetGameFolder(before);
        EXPECT_EQ(loaded, S_OK);
        const WindowPlane* found = definitions.FindPlane(window, plane);
        EXPECT_TRUE(found) << window << " has no plane " << plane;
        return found ? *found : WindowPlane{};
    }

    // Clicks that close the battle's opening balloons, one after the other,
    // at the first balloon's place in the dump.
    std::string CloseBalloons(const std::string& json)
    {
        const std::optional<Part> balloon = WindowRect(json, "Tutorial");
        EXPECT_TRUE(balloon) << "the controls are told when the battle opens";
        if (!balloon)
            return "";
        return Input("balloons.txt", Click(*balloon, 20) + Click(*balloon, 40) + Click(*balloon, 60));
    }

    // From the world map into the Ford battle by mouse, its balloons closed:
    // the steps are extended up to there. ford.json is the world map at Ford
    // before it.
    void EnterTheFordBattle(std::vector<std::string>& steps)
    {
        steps = Then(steps, {"--run", "Event/ToFord.xml", "--frames", "300", "--dump", Out("ford.json")});
        Play(steps);
        const std::optional<Part> fight = FindPart(WindowParts(Dump("ford.json"), "SelectMsg"), "choice0");
        ASSERT_TRUE(fight) << Dump("ford.json");
        steps = Then(steps,
                     {"--input", Input("fight.txt", Click(*fight)), "--frames", "5", "--dump", Out("opened.json")});
        Play(steps);
        const std::string opened = Dump("opened.json");
        ASSERT_NE(opened.find("\"mode\": 1"), std::string::npos);
        steps = Then(steps, {"--input", CloseBalloons(opened), "--frames", "80"});
    }

    // The slimes' leader made strong and the slimes sent at the player's
    // parties.
    void StrengthenTheSlimes()
    {
        std::string battle = ReadFile(game / "Event/Battle.xml");
        const std::string leader = R"(<Member pason="slime" job="slime" lev="2"/>)";
        const std::string party = R"(<Paty army="enemy")";
        const size_t leaderAt = battle.find(leader);
        ASSERT_NE(leaderAt, std::string::npos);
        battle.replace(leaderAt, leader.size(), R"(<Member pason="slime" job="slime" lev="30"/>)");
        const size_t partyAt = battle.find(party);
        ASSERT_NE(partyAt, std::string::npos);
        battle.replace(partyAt, party.size(), party + R"( tactics="attack")");
        folder.Write("game/Event/Battle.xml", battle);
    }

    // The sample battle started directly, its balloons closed: the steps up
    // to there.
    std::vector<std::string> BattleReady()
    {
        Play({"--run", "Event/Battle.xml", "--frames", "5", "--dump", Out("opened.json")});
        return {"--run", "Event/Battle.xml", "--frames", "5", "--input", CloseBalloons(Dump("opened.json")),
                "--frames", "80"};
    }
};

// From the world map into the Ford battle, steered by mouse only, to the
// result and back. The payment is checked by the battle result's rule: the
// bonus, plus what the defeated enemies were worth times the KO rate, minus
// what the player's fallen were worth times "monlev" (the medical cost).
TEST_F(SampleGameTest, TheFordBattleIsSteeredByMouseAndPaysItsResultByTheRule)
{
    std::vector<std::string> steps;
    ASSERT_NO_FATAL_FAILURE(EnterTheFordBattle(steps));
    steps = Then(steps, {"--dump", Out("ready.json")});
    Play(steps);

    // Leon's party is sent most of the way to the slimes: a double click on
    // leon, a click on the ground, a click on the route's end.
    const std::string ready = Dump("ready.json");
    EXPECT_FALSE(WindowRect(ready, "Tutorial")) << "the balloons are closed";
    const std::vector<std::string> slimes = UnitsNamed(ready, "slime");
    const std::vector<std::string> leons = UnitsNamed(ready, "leon");
    ASSERT_EQ(slimes.size(), 4u);
    ASSERT_EQ(leons.size(), 1u);
    const auto [leonX, leonY] = ScreenCentre(leons[0]);
    const auto [slimeX, slimeY] = ScreenCentre(slimes[0]);
    const int goalX = leonX + (slimeX - leonX) * 4 / 5;
    const int goalY = leonY + (slimeY - leonY) * 4 / 5;
    const std::string steer = Mouse(0, LeftDblClk, leonX, leonY) + Mouse(10, LeftDown, goalX, goalY) +
                              Mouse(20, LeftDown, goalX, goalY);
    steps = Then(steps, {"--input", Input("steer.txt", steer), "--frames", "25", "--dump", Out("sent.json"),
                         "--frames", "3000", "--dump", Out("won.json")});
    Play(steps);
    const std::string sent = Dump("sent.json");
    EXPECT_EQ(ValueAfter(sent, sent.find("\"battle\""), "command_mode"), "false");
    EXPECT_EQ(Value(UnitsNamed(sent, "leon")[0], "party_mode"), "1") << "the party walks its route";

    const std::string won = Dump("won.json");
    ASSERT_EQ(Value(SideOf(won, "enemy"), "alive"), "0") << won;
    const std::optional<Part> message = WindowRect(won, "SelectMsg");
    ASSERT_TRUE(message) << "the victory message";
    steps = Then(steps, {"--input", Input("close.txt", Click(*message)), "--frames", "10", "--dump", Out("back.json")});
    Play(steps);

    // System.xml: an enemy is worth 100, a player's unit 300; GameStart: monlev 1.
    const int defeatedEnemies = std::stoi(Value(SideOf(won, "enemy"), "defeated"));
    const int fallenMembers = std::stoi(Value(SideOf(won, "user"), "defeated"));
    EXPECT_EQ(defeatedEnemies, 4);
    const int bonus = 300;
    const int koMoney = static_cast<int>(defeatedEnemies * 100 * 1.0 * 1);
    const int medicalCost = static_cast<int>(fallenMembers * 300 * -1.0);
    const std::string back = Dump("back.json");
    EXPECT_NE(back.find("\"mode\": 0"), std::string::npos);
    EXPECT_EQ(Money(back), Money(won) + bonus + koMoney + medicalCost)
        << fallenMembers << " fell, " << defeatedEnemies << " slimes were beaten";

    // The money display is back in its corner of the world map.
    const std::optional<Part> money = WindowRect(back, "Money");
    ASSERT_TRUE(money) << back;
    EXPECT_EQ(money->x, 0);
    EXPECT_EQ(money->y + money->h, ScreenHeight);
}

// The Ford battle lost to slimes made strong. Once none of the player's units
// stands the result shows the defeat, the money changes by the battle
// result's rule with no bonus (what the slimes that fell were worth, less the
// medical cost of the player's fallen), and the world map comes back with
// every member in the roster, at the level it reached and with its items.
TEST_F(SampleGameTest, TheFordBattleLostBringsBackTheWorldMapWithTheMedicalCostPaid)
{
    ASSERT_NO_FATAL_FAILURE(StrengthenTheSlimes());
    std::vector<std::string> steps;
    ASSERT_NO_FATAL_FAILURE(EnterTheFordBattle(steps));
    // A dump every 2 s of game time: the result, shown for 3 s, is in the
    // first dump after the loss.
    constexpr int Dumps = 40;
    constexpr size_t StepsPerDump = 4;
    const std::vector<std::string> series = DumpSeries("fight", Dumps, 100);
    Play(Then(steps, series));
    std::string lost;
    size_t lostAfter = 0;
    std::map<std::string, int> reached; // the highest level each player's unit showed
    for (int i = 1; i <= Dumps && lost.empty(); ++i) {
        const std::string json = Dump("fight" + std::to_string(i) + ".json");
        for (const std::string& unit : BattleObjects(json, "units")) {
            if (Value(unit, "player") == "true") {
                int& level = reached[Value(unit, "name")];
                level = std::max(level, std::stoi(Value(unit, "level")));
            }
        }
        if (Value(SideOf(json, "user"), "alive") == "0") {
            lost = json;
            lostAfter = static_cast<size_t>(i) * StepsPerDump;
        }
    }
    ASSERT_FALSE(lost.empty()) << "the player's units all fell";
    const std::string enemy = SideOf(lost, "enemy");
    const int defeatedEnemies = std::stoi(Value(enemy, "defeated"));
    const int fallenMembers = std::stoi(Value(SideOf(lost, "user"), "defeated"));
    EXPECT_NE(Value(enemy, "alive"), "0") << "the slimes won";
    EXPECT_GT(defeatedEnemies, 0) << "slimes fell too, so the KO money counts";
    EXPECT_EQ(static_cast<size_t>(fallenMembers), reached.size()) << "every unit of the player's fell";
    const std::optional<Part> caption = FindPart(WindowParts(lost, "TitleWindow"), "caption");
    ASSERT_TRUE(caption) << "the result shows";
    EXPECT_EQ(caption->label, "敗北……");
    const std::optional<Part> message = WindowRect(lost, "SelectMsg");
    ASSERT_TRUE(message) << "the defeat's message";

    const auto lostAt = series.begin() + static_cast<std::ptrdiff_t>(lostAfter);
    steps = Then(steps, std::vector<std::string>(series.begin(), lostAt));
    Play(Then(steps, {"--input", Input("close.txt", Click(*message, 20)), "--frames", "30", "--dump",
                      Out("back.json"), "--frames", "100", "--dump", Out("later.json")}));
    const std::string back = Dump("back.json");
    EXPECT_NE(back.find("\"mode\": 0"), std::string::npos);
    EXPECT_FALSE(WindowRect(back, "SelectMsg")) << "the battle ended once";
    // System.xml: a slime is worth 100, a player's unit 300; GameStart: monlev 1.
    EXPECT_EQ(Money(back), Money(lost) + defeatedEnemies * 100 - fallenMembers * 300)
        << fallenMembers << " fell, " << defeatedEnemies << " slimes were beaten";
    EXPECT_EQ(Money(Dump("later.json")), Money(back)) << "paid once";

    const std::map<std::string, std::string> before = Roster(Dump("ford.json"));
    const std::map<std::string, std::string> after = Roster(back);
    ASSERT_EQ(after.size(), before.size()) << back;
    for (const auto& [name, member] : before) {
        SCOPED_TRACE(name);
        const auto found = after.find(name);
        ASSERT_NE(found, after.end());
        const int level = std::stoi(Value(found->second, "level"));
        EXPECT_GE(level, std::stoi(Value(member, "level")));
        EXPECT_GE(level, reached[name]);
        for (const char* slot : {"wep", "body", "acs"})
            EXPECT_EQ(Numbers(found->second, slot), Numbers(member, slot)) << slot;
    }
}

// The four battle windows with a level-20 mage selected, whose seven
// specials are the longest list: every row on the screen, no window over
// another's buttons, and the command bar's speed button takes its click.
TEST_F(SampleGameTest, TheBattleWindowsShareTheScreenForTheLongestSpecialList)
{
    std::string start = ReadFile(game / "Event/GameStart.xml");
    const std::string mage = "pason=\"mira\" job=\"mage\" lev=\"";
    const size_t level = start.find(mage);
    ASSERT_NE(level, std::string::npos);
    start.replace(level + mage.size(), start.find('"', level + mage.size()) - level - mage.size(), "20");
    folder.Write("game/Event/GameStart.xml", start);

    const std::vector<std::string> ready = BattleReady();
    Play(Then(ready, {"--dump", Out("ready.json")}));
    const std::string first = Dump("ready.json");
    int rows = 0;
    for (const Part& part : WindowParts(first, "PatyHp"))
        rows += part.name.rfind("row ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(rows, 2) << "a row for each of the player's parties";
    const std::vector<std::string> miras = UnitsNamed(first, "mira");
    ASSERT_EQ(miras.size(), 1u);
    const auto [miraX, miraY] = ScreenCentre(miras[0]);

    const std::vector<std::string> selected =
        Then(ready, {"--input", Input("select.txt", Mouse(0, LeftDown, miraX, miraY)), "--frames", "2"});
    Play(Then(selected, {"--dump", Out("selected.json")}));
    const std::string json = Dump("selected.json");
    EXPECT_EQ(WindowParts(json, "SpecialAttack").size(), 7u) << json;

    const char* const kinds[] = {"SelectCharactor", "SpecialAttack", "BattleCommand", "PatyHp"};
    for (const char* kind : kinds) {
        const std::optional<Part> rect = WindowRect(json, kind);
        ASSERT_TRUE(rect) << kind;
        ExpectOnScreen(*rect);
        for (const char* other : kinds) {
            if (other == kind)
                continue;
            for (const Part& part : WindowParts(json, other))
                EXPECT_FALSE(Overlap(*rect, part)) << kind << " covers " << other << " " << part.name;
        }
    }

    const std::optional<Part> speed = FindPart(WindowParts(json, "BattleCommand"), "speed");
    ASSERT_TRUE(speed);
    Play(Then(selected, {"--input", Input("speed.txt", Click(*speed)), "--frames", "2", "--dump", Out("fast.json")}));
    const std::string fast = Dump("fast.json");
    EXPECT_EQ(ValueAfter(fast, fast.find("\"battle\": {"), "fast"), "true");
}

// Until the player gives an order the sides stand apart on the field: out
// of engaging reach, under tactics that wait for a fight, and nobody moves.
TEST_F(SampleGameTest, TheSidesStartApartAndWaitForThePlayer)
{
    const std::vector<std::string> ready = BattleReady();
    const std::string opened = Dump("opened.json");
    EXPECT_EQ(CountOf(opened, "\"blocking\": true"), 1) << "the first balloon holds the battle";
    Play(Then(ready, {"--dump", Out("ready.json"), "--frames", "1000", "--dump", Out("later.json")}));
    const std::string json = Dump("ready.json");
    const std::string later = Dump("later.json");
    // The land's columns are its triangles, two to a cell.
    const size_t land = json.find("\"land\": {");
    const std::vector<float> cell = Numbers(json.substr(land), "cell");
    ASSERT_EQ(cell.size(), 2u);
    const float fieldWidth = std::stof(ValueAfter(json, land, "cols")) / 2 * cell[0];
    const float fieldHeight = std::stof(ValueAfter(json, land, "rows")) * cell[1];

    const std::vector<std::string> units = BattleObjects(json, "units");
    const std::vector<std::string> unitsLater = BattleObjects(later, "units");
    ASSERT_EQ(units.size(), 7u);
    ASSERT_EQ(unitsLater.size(), units.size());
    float nearest = 1e9f;
    for (size_t i = 0; i < units.size(); ++i) {
        const float x = Number(units[i], "x");
        const float y = Number(units[i], "y");
        EXPECT_GT(x, 0.0f);
        EXPECT_GT(y, 0.0f);
        EXPECT_LT(x, fieldWidth);
        EXPECT_LT(y, fieldHeight);
        for (const std::string& other : units) {
            if (Value(other, "side") != Value(units[i], "side"))
                nearest = std::min(nearest, std::hypot(Number(other, "x") - x, Number(other, "y") - y));
        }
        EXPECT_EQ(Value(unitsLater[i], "x"), Value(units[i], "x")) << "nobody walks by itself";
        EXPECT_EQ(Value(unitsLater[i], "y"), Value(units[i], "y")) << "nobody walks by itself";
        if (Value(units[i], "player") == "true" && Value(units[i], "leader") == "true") {
            EXPECT_EQ(ValueAfter(units[i], units[i].find("\"ai\""), "kind"), "2") << "the leader waits for a fight";
        }
    }
    EXPECT_GT(nearest, 308.0f) << "out of the reach that keeps a fight going";
    for (const std::string& party : BattleObjects(later, "parties")) {
        EXPECT_EQ(Value(party, "mode"), "0") << "no fight began";
        if (Value(party, "side") == "\"user\"") {
            EXPECT_EQ(Value(party, "tactics"), "2");
        }
    }
}

// A trap takes three quarters of the HP of leon's party: the mage, below
// half, casts heal through its program, and leon's HP rises by the heal's
// fifth of it at once.
TEST_F(SampleGameTest, TheMageHealsAHurtAllyThroughItsProgram)
{
    const std::vector<std::string> ready = BattleReady();
    Play(Then(ready, {"--dump", Out("ready.json")}));
    const std::vector<std::string> leons = UnitsNamed(Dump("ready.json"), "leon");
    ASSERT_EQ(leons.size(), 1u);
    const std::string& leon = leons.front();
    folder.Write("game/Event/Hurt.xml", "<Tres pos=\"" + Value(leon, "x") + "/" + Value(leon, "y") +
                                            "/0\" poly=\"crystal\" per=\"100\" traps=\"dmg\"/>");
    Play(Then(ready, {"--run", "Event/Hurt.xml", "--frames", "1", "--dump", Out("hurt.json"), "--frames", "50",
                      "--dump", Out("healed.json")}));
    const std::string hurt = UnitsNamed(Dump("hurt.json"), "leon").front();
    const std::string healed = UnitsNamed(Dump("healed.json"), "leon").front();
    const float maxHp = Number(hurt.substr(hurt.find("\"max\": {")), "hp");
    ASSERT_LT(Number(hurt, "hp"), 0.3f * maxHp) << "the trap hurt leon";
    EXPECT_GE(Number(healed, "hp") - Number(hurt, "hp"), std::floor(0.2f * maxHp)) << "heal mends a fifth of it";
    const std::string mira = UnitsNamed(Dump("healed.json"), "mira").front();
    EXPECT_EQ(Numbers(mira, "specials_used").size(), 1u) << "heal, once";
}

// Two traps under leon take three quarters of the HP of each member of his
// party each: leon and mira fall. The slimes then flee, so the battle pays
// its bonus and, for the fallen, the medical cost: each of the player's
// units was worth 300, times "monlev" 1.
TEST_F(SampleGameTest, TheFallenCostThePlayerTheirMedicalFee)
{
    const std::vector<std::string> ready = BattleReady();
    Play(Then(ready, {"--dump", Out("ready.json")}));
    const std::vector<std::string> leons = UnitsNamed(Dump("ready.json"), "leon");
    ASSERT_EQ(leons.size(), 1u);
    folder.Write("game/Event/Hurt.xml", "<Tres pos=\"" + Value(leons[0], "x") + "/" + Value(leons[0], "y") +
                                            "/0\" poly=\"crystal\" per=\"100\" traps=\"dmg\"/>");
    folder.Write("game/Event/Flee.xml", "<Bat name=\"slime\" escape=\"army\"/>");
    const std::vector<std::string> won =
        Then(ready, {"--run", "Event/Hurt.xml", "--frames", "2", "--run", "Event/Hurt.xml", "--frames", "2", "--dump",
                     Out("fallen.json"), "--run", "Event/Flee.xml", "--frames", "5", "--dump", Out("won.json")});
    Play(won);
    ASSERT_EQ(Value(SideOf(Dump("fallen.json"), "user"), "defeated"), "2") << Dump("fallen.json");
    const std::optional<Part> message = WindowRect(Dump("won.json"), "SelectMsg");
    ASSERT_TRUE(message) << "the victory message";
    Play(Then(won, {"--input", Input("close.txt", Click(*message, 20)), "--frames", "30", "--dump", Out("back.json")}));
    const std::string back = Dump("back.json");
    EXPECT_NE(back.find("\"mode\": 0"), std::string::npos);
    EXPECT_EQ(Money(back), Money(Dump("won.json")) + 300 - 2 * 300);
}

// The slimes and the player's parties leave the field in the same step: the
// battle ends once, as a victory, whose bonus is paid once; no defeat
// follows it.
TEST_F(SampleGameTest, WhenBothSidesAreGoneAtOnceTheBattleEndsOnce)
{
    const std::vector<std::string> ready = BattleReady();
    folder.Write("game/Event/BothFlee.xml",
                 "<List><Bat name=\"slime\" escape=\"army\"/><Bat name=\"leon\" escape=\"army\"/></List>");
    const std::vector<std::string> ended =
        Then(ready, {"--run", "Event/BothFlee.xml", "--frames", "5", "--dump", Out("ended.json")});
    Play(ended);
    const std::string json = Dump("ended.json");
    ASSERT_EQ(Value(SideOf(json, "user"), "alive"), "0") << json;
    ASSERT_EQ(Value(SideOf(json, "enemy"), "alive"), "0");
    const std::optional<Part> caption = FindPart(WindowParts(json, "TitleWindow"), "caption");
    ASSERT_TRUE(caption) << json;
    EXPECT_EQ(caption->label, "勝利！");
    const std::optional<Part> message = WindowRect(json, "SelectMsg");
    ASSERT_TRUE(message) << "the victory message";
    Play(Then(ended,
              {"--input", Input("close.txt", Click(*message, 20)), "--frames", "30", "--dump", Out("back.json")}));
    const std::string back = Dump("back.json");
    EXPECT_NE(back.find("\"mode\": 0"), std::string::npos) << back;
    EXPECT_FALSE(WindowRect(back, "SelectMsg"));
    EXPECT_EQ(Money(back), Money(json) + 300) << "the bonus; nobody fell";
}

const char* const ChangeScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <UserData money="77" stage="changed"/>
  <Param name="chapter" com="" val="2"/>
  <Command com="world/move/Keep"/>
</List>
)";

// What a save keeps of the game in a dump, and where the world map's marker
// stands and what waits on the map.
std::vector<std::string> SavedState(const std::string& json)
{
    std::vector<std::string> state;
    for (const char* key : {"money", "stage", "nowpos", "chapter", "house"})
        state.push_back(ValueAfter(json, 0, key));
    const size_t marker = json.find("\"marker\": [");
    state.push_back(json.substr(marker, json.find(']', marker) - marker));
    state.push_back(ValueAfter(json, 0, "House"));
    const size_t roster = json.find("\"roster\": [");
    state.push_back(json.substr(roster, json.find("\"hidden\"", roster) - roster));
    return state;
}

// The camp menu's save entry writes slot 0; the game then changes (money,
// a variable, the marker's house) and the menu's load entry brings back
// what was saved, the world map with it.
TEST_F(SampleGameTest, AGameSavedFromTheCampMenuComesBackByALoadFromIt)
{
    folder.Write("game/Event/Change.xml", ChangeScript);
    std::vector<Part> menu;
    const std::vector<std::string> opened = OpenCampMenu(menu);
    const std::optional<Part> save = FindLabel(menu, "セーブ");
    const std::optional<Part> load = FindLabel(menu, "ロード");
    ASSERT_TRUE(save && load) << Dump("menu.json");

    const std::vector<std::string> listed = Then(opened, {"--input", Input("save.txt", Click(*save)), "--frames", "5"});
    Play(Then(listed, {"--dump", Out("list.json")}));
    const std::optional<Part> slot = FindPart(WindowParts(Dump("list.json"), "Save"), "row 0");
    ASSERT_TRUE(slot) << Dump("list.json");
    const std::string pick = Input("pick.txt", Click(*slot));
    Play(Then(listed, {"--input", pick, "--frames", "10", "--dump", Out("saved.json"), "--run", "Event/Change.xml",
                       "--frames", "400", "--dump", Out("changed.json"), "--input", Input("load.txt", Click(*load)),
                       "--frames", "5", "--input", pick, "--frames", "10", "--dump", Out("loaded.json")}));
    EXPECT_TRUE(fs::exists(game / "Save/File00.Dat"));
    const std::vector<std::string> saved = SavedState(Dump("saved.json"));
    const std::vector<std::string> changed = SavedState(Dump("changed.json"));
    const std::vector<std::string> loaded = SavedState(Dump("loaded.json"));
    for (size_t i = 0; i < saved.size(); ++i) {
        if (i < 6) {
            EXPECT_NE(changed[i], saved[i]) << "the change reached item " << i;
        }
        EXPECT_EQ(loaded[i], saved[i]) << "item " << i;
    }
    EXPECT_FALSE(WindowRect(Dump("loaded.json"), "Load")) << "the list closed after loading";
    // The world map opens looking at the marker that the load put back.
    const std::string after = Dump("loaded.json");
    const size_t world = after.find("\"world\": {");
    ASSERT_NE(world, std::string::npos);
    EXPECT_EQ(Numbers(after.substr(world), "camera"), Numbers(after.substr(world), "marker"));
}

// The text of a save row lies inside the row's cell, across and down, so
// the hover band lights over what is written and a click on the text saves
// that row's slot.
TEST_F(SampleGameTest, AClickOnTheTextOfASaveRowSavesThatSlot)
{
    std::vector<Part> menu;
    const std::vector<std::string> opened = OpenCampMenu(menu);
    const std::optional<Part> save = FindLabel(menu, "セーブ");
    ASSERT_TRUE(save) << Dump("menu.json");
    const std::vector<std::string> listed = Then(opened, {"--input", Input("save.txt", Click(*save)), "--frames", "5"});
    Play(Then(listed, {"--dump", Out("list.json")}));
    const std::string json = Dump("list.json");
    const std::optional<Part> window = WindowRect(json, "Save");
    ASSERT_TRUE(window) << json;
    const WindowPlane list = DefinedPlane("Save", "list");
    const WindowPlane cell = DefinedPlane("Save", "file");
    const WindowPlane name = DefinedPlane("Save", "name");

    constexpr int Slot = 3;
    const std::optional<Part> row = FindPart(WindowParts(json, "Save"), "row " + std::to_string(Slot));
    ASSERT_TRUE(row) << json;
    const Part text{"text", "", window->x + list.x + cell.x + name.x,
                    window->y + list.y + cell.y + Slot * cell.h + name.y, name.w, name.h};
    EXPECT_GE(text.x, row->x) << "the text starts inside its row";
    EXPECT_GE(text.y, row->y);
    EXPECT_LE(text.x + text.w, row->x + row->w) << "the text ends inside its row";
    EXPECT_LE(text.y + text.h, row->y + row->h) << "the text stays out of the next row";

    Play(Then(listed, {"--input", Input("pick.txt", Click(text)), "--frames", "10", "--dump", Out("saved.json")}));
    EXPECT_TRUE(fs::exists(game / "Save/File03.Dat")) << "the slot whose text was clicked is saved";
    EXPECT_FALSE(WindowRect(Dump("saved.json"), "Save")) << "the list closed after saving";
}

// A save row names where its game stands: a game saved at the village and
// one saved at Ford after the slimes' battle show rows that differ and name
// their places, and the Ford row of a battle won differs from one lost.
TEST_F(SampleGameTest, EachSaveRowNamesWhereItsGameStands)
{
    std::vector<Part> menu;
    const std::vector<std::string> opened = OpenCampMenu(menu);
    const std::optional<Part> save = FindLabel(menu, "セーブ");
    const std::optional<Part> load = FindLabel(menu, "ロード");
    ASSERT_TRUE(save && load) << Dump("menu.json");
    const std::vector<std::string> saveList = {"--input", Input("save.txt", Click(*save)), "--frames", "5"};
    Play(Then(Then(opened, saveList), {"--dump", Out("list.json")}));
    const std::vector<Part> rows = WindowParts(Dump("list.json"), "Save");
    const std::optional<Part> first = FindPart(rows, "row 0");
    const std::optional<Part> second = FindPart(rows, "row 1");
    ASSERT_TRUE(first && second) << Dump("list.json");

    std::vector<std::string> battle =
        Then(Then(opened, saveList), {"--input", Input("village.txt", Click(*first)), "--frames", "10"});
    ASSERT_NO_FATAL_FAILURE(EnterTheFordBattle(battle));
    struct Outcome {
        std::string name;
        const char* flight; // a unit whose whole side flees the field
    };
    const Outcome outcomes[] = {{"won", "slime"}, {"lost", "leon"}};
    std::map<std::string, std::string> fordRows;
    for (const Outcome& outcome : outcomes) {
        SCOPED_TRACE(outcome.name);
        folder.Write("game/Event/" + outcome.name + ".xml",
                     std::string("<Bat name=\"") + outcome.flight + "\" escape=\"army\"/>");
        const std::vector<std::string> ended =
            Then(battle, {"--run", "Event/" + outcome.name + ".xml", "--frames", "5", "--dump", Out("ended.json")});
        Play(ended);
        const std::optional<Part> message = WindowRect(Dump("ended.json"), "SelectMsg");
        ASSERT_TRUE(message) << Dump("ended.json");
        const std::vector<std::string> back = {"--input", Input("close.txt", Click(*message, 20)), "--frames", "30"};
        Play(Then(Then(Then(Then(ended, back), opened), saveList),
                  {"--input", Input("ford.txt", Click(*second)), "--frames", "10", "--input",
                   Input("load.txt", Click(*load)), "--frames", "5", "--dump", Out("rows.json")}));
        const std::vector<Part> loadRows = WindowParts(Dump("rows.json"), "Load");
        const std::optional<Part> village = FindPart(loadRows, "row 0");
        const std::optional<Part> ford = FindPart(loadRows, "row 1");
        ASSERT_TRUE(village && ford) << Dump("rows.json");
        EXPECT_NE(village->label.find("エルム"), std::string::npos) << village->label;
        EXPECT_NE(ford->label.find("フォード"), std::string::npos) << ford->label;
        EXPECT_NE(village->label, ford->label);
        fordRows[outcome.name] = ford->label;
    }
    EXPECT_NE(fordRows["won"], fordRows["lost"]) << "the row tells how the battle ended";
}

// The stage follows the marker: each house where it stops, the castles
// included, names its place there.
TEST_F(SampleGameTest, TheStageNamesEachHouseWhereTheMarkerStops)
{
    const std::pair<std::string, std::string> stops[] = {
        {"Ridge", "リッジ"}, {"Elm", "エルム"}, {"Keep", "キープ"}, {"Ford", "フォード"}};
    std::vector<std::string> steps;
    for (const auto& [house, place] : stops) {
        folder.Write("game/Event/To" + house + ".xml", "<Command com=\"world/move/" + house + "\"/>");
        steps = Then(steps, {"--run", "Event/To" + house + ".xml", "--frames", "500", "--dump", Out(house + ".json")});
    }
    Play(steps);
    for (const auto& [house, place] : stops) {
        const std::string json = Dump(house + ".json");
        EXPECT_EQ(ValueAfter(json, 0, "nowpos"), "\"" + house + "\"");
        EXPECT_NE(ValueAfter(json, 0, "stage").find(place), std::string::npos) << house;
    }
}

// The elder's shop choice opens the goods and the player's own list apart on
// the screen, and a click on a good opens its purchase window.
TEST_F(SampleGameTest, TheShopShowsItsGoodsBesideTheInventoryAndAClickOnAGoodBuys)
{
    folder.Write("game/Event/OpenShop.xml", "<Command com=\"window/shopitem\"/>");
    const std::vector<std::string> opened = {"--run", "Event/OpenShop.xml", "--frames", "5"};
    Play(Then(opened, {"--dump", Out("shop.json")}));
    const std::string json = Dump("shop.json");
    const std::optional<Part> goods = WindowRect(json, "ShopList");
    const std::optional<Part> own = WindowRect(json, "ItemList");
    ASSERT_TRUE(goods && own) << json;
    ExpectOnScreen(*goods);
    ExpectOnScreen(*own);
    EXPECT_FALSE(Overlap(*goods, *own)) << "the two lists lie apart";

    const std::optional<Part> good = FindPart(WindowParts(json, "ShopList"), "row 0");
    ASSERT_TRUE(good) << json;
    EXPECT_FALSE(WindowRect(json, "Buy"));
    Play(Then(opened, {"--input", Input("buy.txt", Click(*good)), "--frames", "2", "--dump", Out("buy.json")}));
    EXPECT_TRUE(WindowRect(Dump("buy.json"), "Buy")) << "the click on a good opens its purchase";
}

// The equipment screen as a player opens it: S, a member of the division,
// then the weapon slot of the member's page. The page and the two lists that
// the slot opens lie whole on the screen and apart, so the page's stat lines
// and slots stay in sight, and a sword dragged from the player's items onto
// the page is worn.
TEST_F(SampleGameTest, TheEquipmentScreenShowsThePageBesideBothListsAndTakesADroppedSword)
{
    folder.Write("game/Event/GiveSword.xml", "<UserData><Get item=\"4\"/></UserData>");
    std::vector<std::string> steps = {"--run", "Event/GiveSword.xml", "--frames", "2", "--input",
                                      Input("division.txt", "0 key 83\n"), "--frames", "5", "--dump",
                                      Out("division.json")};
    Play(steps);
    const std::optional<Part> leon = FindLabel(WindowParts(Dump("division.json"), "Division"), "leon");
    ASSERT_TRUE(leon) << Dump("division.json");
    steps = Then(steps, {"--input", Input("member.txt", Click(*leon)), "--frames", "5", "--dump", Out("page.json")});
    Play(steps);
    const std::optional<Part> weapon = FindPart(WindowParts(Dump("page.json"), "EqStatus"), "WEP");
    ASSERT_TRUE(weapon) << Dump("page.json");
    steps = Then(steps, {"--input", Input("slot.txt", Click(*weapon)), "--frames", "5", "--dump", Out("screen.json")});
    Play(steps);

    const std::string screen = Dump("screen.json");
    const std::optional<Part> page = WindowRect(screen, "EqStatus");
    const std::optional<Part> own = WindowRect(screen, "ItemList");
    const std::optional<Part> goods = WindowRect(screen, "ShopList");
    ASSERT_TRUE(page && own && goods) << screen;
    const Part windows[] = {*page, *own, *goods};
    for (size_t i = 0; i < std::size(windows); ++i) {
        ExpectOnScreen(windows[i]);
        for (size_t j = i + 1; j < std::size(windows); ++j)
            EXPECT_FALSE(Overlap(windows[i], windows[j])) << windows[i].name << " covers " << windows[j].name;
    }

    const std::optional<Part> sword = FindLabel(WindowParts(screen, "ItemList"), "鋼の剣");
    ASSERT_TRUE(sword) << "the player's sword on the weapon tab\n" << screen;
    const auto centre = [](const Part& part) {
        return std::to_string(part.CentreX()) + " " + std::to_string(part.CentreY());
    };
    Play(Then(steps, {"--input", Input("drop.txt", DragLines(centre(*sword), centre(*page))), "--frames", "5",
                      "--dump", Out("worn.json")}));
    EXPECT_EQ(Numbers(Roster(Dump("worn.json"))["\"leon\""], "wep"), (std::vector<float>{1, 4}))
        << "leon wears the steel sword";
}

// The camp menu's evening entry lays the evening filter over the screen,
// and the entry beside it takes the filter off again.
TEST_F(SampleGameTest, TheCampMenuTurnsTheEveningFilterOnAndOff)
{
    std::vector<Part> menu;
    const std::vector<std::string> opened = OpenCampMenu(menu);
    const std::optional<Part> on = FindLabel(menu, "夕暮れ");
    const std::optional<Part> off = FindLabel(menu, "夕暮れを消す");
    ASSERT_TRUE(on && off) << Dump("menu.json");
    Play(Then(opened, {"--dump", Out("before.json"), "--input", Input("on.txt", Click(*on)), "--frames", "2",
                       "--dump", Out("on.json"), "--input", Input("off.txt", Click(*off)), "--frames", "2",
                       "--dump", Out("off.json")}));
    const auto filter = [](const std::string& json) {
        return ValueAfter(json, json.find("\"kind\": \"none\""), "filter");
    };
    EXPECT_EQ(filter(Dump("before.json")), "false");
    EXPECT_EQ(filter(Dump("on.json")), "true");
    EXPECT_EQ(filter(Dump("off.json")), "false");
}

// The camp menu's rest answers each click with a message on the screen,
// beside the menu, that goes by itself; the rest is still flagged and
// counted.
TEST_F(SampleGameTest, TheCampMenusRestAnswersEachClickWithAMessageAndIsCounted)
{
    std::vector<Part> menu;
    const std::vector<std::string> opened = OpenCampMenu(menu);
    const std::optional<Part> rest = FindLabel(menu, "休む");
    ASSERT_TRUE(rest) << Dump("menu.json");
    const std::string click = Input("rest.txt", Click(*rest));
    Play(Then(opened, {"--input", click, "--frames", "2", "--dump", Out("rested.json"), "--frames", "200", "--dump",
                       Out("gone.json"), "--input", click, "--frames", "2", "--dump", Out("again.json")}));
    const auto restedFlag = [](const std::string& json) {
        const size_t at = json.find("\"transient_flags\": [");
        return at != std::string::npos &&
               json.substr(at, json.find(']', at) - at).find("\"camp_rested\"") != std::string::npos;
    };
    EXPECT_FALSE(WindowRect(Dump("menu.json"), "MsgBase"));
    const std::pair<const char*, float> answered[] = {{"rested.json", 1.0f}, {"again.json", 2.0f}};
    for (const auto& [dump, count] : answered) {
        SCOPED_TRACE(dump);
        const std::string json = Dump(dump);
        const std::optional<Part> message = WindowRect(json, "MsgBase");
        const std::optional<Part> camp = WindowRect(json, "CampMenu");
        ASSERT_TRUE(message && camp) << json;
        ExpectOnScreen(*message);
        EXPECT_FALSE(Overlap(*message, *camp)) << "the message leaves the menu in sight";
        EXPECT_TRUE(restedFlag(json));
        EXPECT_EQ(Number(json, "camp_count"), count);
    }
    EXPECT_FALSE(WindowRect(Dump("gone.json"), "MsgBase")) << "the message goes by itself";
}

// Every effect name that the sample's skills of kind "a" and its weapons
// give is one the battle's registry knows.
TEST_F(SampleGameTest, EveryEffectNameOfTheSampleTablesIsRegistered)
{
    std::set<std::string> names;
    const std::regex attribute(R"rx(\b(\w+)="([^"]*)")rx");
    const auto attributes = [&attribute](const std::string& tag) {
        std::map<std::string, std::string> found;
        for (std::sregex_iterator it(tag.begin(), tag.end(), attribute), stop; it != stop; ++it)
            found[(*it)[1]] = (*it)[2];
        return found;
    };
    const std::string skills = ReadFile(game / "Data/Skill.xml");
    const std::regex skillTag(R"rx(<Skill [^>]*>)rx");
    for (std::sregex_iterator it(skills.begin(), skills.end(), skillTag), stop; it != stop; ++it) {
        std::map<std::string, std::string> skill = attributes(it->str());
        if (skill["type"] == "a")
            names.insert(skill["effect"].empty() ? skill["name"] : skill["effect"]);
    }
    const std::string items = ReadFile(game / "Data/Item.xml");
    const std::regex magic(R"rx(\bmtype="([^"]+)")rx");
    for (std::sregex_iterator it(items.begin(), items.end(), magic), stop; it != stop; ++it)
        names.insert((*it)[1]);
    ASSERT_GT(names.size(), 5u);

    folder.Write("game/Event/Field.xml", "<Mode mode=\"battle\"/>");
    Play({"--run", "Event/Field.xml", "--frames", "1", "--dump", Out("field.json")});
    const std::string json = Dump("field.json");
    const size_t registry = json.find("\"names\": [", json.find("\"battle\": {"));
    ASSERT_NE(registry, std::string::npos);
    const std::string listed = json.substr(registry, json.find(']', json.find("\"defined\": [", registry)) - registry);
    for (const std::string& name : names)
        EXPECT_NE(listed.find("\"" + name + "\""), std::string::npos) << name << " is no registered effect";
}

} // namespace
} // namespace vorn2
