// The battle driven through the harness on a copy of the sample game.

#include "e2e/HarnessFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

using tests::ReadFile;
using tests::RunResult;
using tests::ValueAfter;

// Where the list of that key starts in the battle section.
size_t BattleList(const std::string& json, const std::string& key)
{
    const size_t battle = json.find("\"battle\": {");
    return battle == std::string::npos ? battle : json.find("\"" + key + "\": [", battle);
}

// Where the battle's party of that id starts; npos when it is not listed.
size_t PartyAt(const std::string& json, const std::string& id)
{
    const size_t at = json.find("\"id\": " + id + ",", BattleList(json, "parties"));
    return at < BattleList(json, "units") ? at : std::string::npos;
}

// Where the battle section's unit of that person name starts.
size_t UnitAt(const std::string& json, const std::string& name)
{
    const size_t units = BattleList(json, "units");
    return units == std::string::npos ? units : json.find("\"name\": \"" + name + "\"", units);
}

std::string BattleValue(const std::string& json, const std::string& key)
{
    return ValueAfter(json, json.find("\"battle\": {"), key);
}

// Parties by formation and layouts of three offsets.
const char* const Formations = R"(<?xml version="1.0" encoding="UTF-8"?>
<ArmyFormation>
  <Formation name="line">
    <Paty id="0" x="0" y="0" dir="0"/>
    <Paty id="1" x="96" y="0" dir="0.25"/>
    <Paty id="3" x="0" y="96" dir="0"/>
  </Formation>
  <Formation name="beyond">
    <Paty id="0" x="-1e38" y="1e38" dir="0"/>
  </Formation>
  <Formation name="twice">
    <Paty id="0" x="0" y="0" dir="0"/>
    <Paty id="0" x="96" y="0" dir="0"/>
  </Formation>
  <Paty name="wedge">
    <Member x="0" y="0"/>
    <Member x="-1" y="1"/>
    <Member x="1" y="1"/>
  </Paty>
</ArmyFormation>
)";

// The battle on the field land with the parties given, entered once the
// game clock is past 500 ms.
std::string FieldWith(const std::string& parties)
{
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
  )") + parties + "\n</List>\n";
}

const std::string FieldScript = FieldWith("");

const char* const WorldScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="world"/>
</List>
)";

class BattleTest : public tests::HarnessRun {
protected:
    void SetUp() override
    {
        HarnessRun::SetUp();
        folder.Write("game/Data/ArmyFormation.xml", Formations);
        folder.Write("game/Event/Field.xml", FieldScript);
    }

    void WriteInput(const std::string& name, const std::string& lines) { folder.Write(name, lines); }

    // The sample game's jobs and some that lead, grow or weaken by skills.
    void AddJobs()
    {
        std::string jobs = ReadFile(game / "Data/Job.xml");
        const size_t end = jobs.rfind("</Job>");
        jobs.insert(end, R"(  <Job name="captain">
    <Battle tex="hero" mov="walk"/>
    <Skill name="military" lev="1"/>
    <Skill name="braveup" lev="1"/>
  </Job>
  <Job name="sturdy">
    <Battle tex="hero" mov="walk"/>
    <Skill name="hp_up" lev="1"/>
    <Skill name="hp_dwn" lev="1"/>
  </Job>
  <Job name="soulful">
    <Battle tex="hero" mov="walk"/>
    <Skill name="soul_str" lev="1"/>
  </Job>
)");
        folder.Write("game/Data/Job.xml", jobs);
    }

    std::string Dump(const std::string& name) { return ReadFile(Out(name)); }
};

TEST_F(BattleTest, StepsInFixedTwentyMillisecondsWithCatchUpPauseAndFast)
{
    WriteInput("fast.txt", "0 key 9\n");
    WriteInput("stop.txt", "0 key 9\n0 key 13\n");
    WriteInput("resume.txt", "0 key 13\n1 key 13 repeat\n");
    RunResult run = Run({"--frames", "30", "--run", "Event/Field.xml", "--frames", "1", "--dump", Out("a.json"),
                         "--frames", "49", "--dump", Out("b.json"), "--frame-ms", "45", "--frames", "1",
                         "--dump", Out("c.json"), "--frame-ms", "20", "--frames", "1", "--dump", Out("d.json"),
                         "--frame-ms", "600", "--frames", "1", "--dump", Out("e.json"), "--frame-ms", "20",
                         "--input", Out("fast.txt"), "--frames", "10", "--dump", Out("f.json"), "--input",
                         Out("stop.txt"), "--frames", "5", "--dump", Out("g.json"), "--input", Out("resume.txt"),
                         "--frames", "5", "--dump", Out("h.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    struct Case {
        const char* dump;
        const char* time;
        const char* stopped;
        const char* fast;
    };
    const Case cases[] = {
        {"a.json", "20", "false", "false"},   // the first frame after the mode change: one step
        {"b.json", "1000", "false", "false"}, // 49 more frames of one step each
        {"c.json", "1040", "false", "false"}, // 45 ms: two steps, 5 ms kept
        {"d.json", "1060", "false", "false"}, // 20 + 5 ms: one step, 5 ms kept
        {"e.json", "1080", "false", "false"}, // 600 ms behind: the backlog is dropped, one step
        {"f.json", "1880", "false", "true"},  // Tab: four 5 ms steps a frame, 80 ms of battle time
        {"g.json", "1880", "true", "false"},  // Enter stops the battle
        {"h.json", "1980", "false", "false"}, // Enter resumes; the repeated press is ignored
    };
    for (const Case& c : cases) {
        const std::string dump = Dump(c.dump);
        EXPECT_EQ(BattleValue(dump, "time"), c.time) << c.dump;
        EXPECT_EQ(BattleValue(dump, "stopped"), c.stopped) << c.dump;
        EXPECT_EQ(BattleValue(dump, "paused"), c.stopped) << c.dump;
        EXPECT_EQ(BattleValue(dump, "fast"), c.fast) << c.dump;
    }
}

TEST_F(BattleTest, ConfigurationKeepsDefaultsForWhatTheBattleElementLeavesOut)
{
    std::string system = ReadFile(game / "System/System.xml");
    const size_t begin = system.find("<Battle ");
    const size_t end = system.find("</Battle>") + std::string("</Battle>").size();
    ASSERT_NE(begin, std::string::npos);
    struct Case {
        const char* element;
        std::vector<std::pair<const char*, const char*>> expected;
    };
    const Case cases[] = {
        {"",
         {{"maxlev", "99"}, {"nextexp", "50"}, {"combo", "0.01"}, {"soul", "1"}, {"skilllev", "4"},
          {"minscale", "0.5"}, {"maxscale", "2"}, {"batin", "256"}, {"batkeep", "308"}, {"formation", "48"},
          {"tactics", "170"}, {"escape", "128"}, {"runmax", "256"}, {"brave_up", "2"}, {"brave_down", "-5"},
          {"brave_dleader", "-100"}, {"money_user", "300"}, {"money_enemy", "100"}, {"money_neutral", "100"}}},
        // An absent combo stores 0, an absent soul 1; a BraveRate without "up"
        // stores 0; a Money child of an unknown side sets the enemies' value.
        {R"(<Battle maxlev="50" nextexp="-3" skilllev="0" maxscale="3"><Range formation="64"/>)"
         R"(<BraveRate down="-8"/><Money name="Enemy" val="40"/></Battle>)",
         {{"maxlev", "50"}, {"nextexp", "50"}, {"combo", "0"}, {"soul", "1"}, {"skilllev", "4"},
          {"minscale", "0.5"}, {"maxscale", "3"}, {"batin", "256"}, {"formation", "64"}, {"brave_up", "0"},
          {"brave_down", "-8"}, {"brave_dleader", "-100"}, {"money_enemy", "40"}, {"money_user", "300"}}},
    };
    for (const Case& c : cases) {
        std::string changed = system;
        changed.replace(begin, end - begin, c.element);
        folder.Write("game/System/System.xml", changed);
        RunResult run = Run({"--frames", "30", "--run", "Event/Field.xml", "--frames", "1", "--dump", Out("c.json")});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const std::string dump = Dump("c.json");
        const size_t config = dump.find("\"config\": {");
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(ValueAfter(dump, config, key), value) << key << " with " << c.element;
    }
}

// Party 0 of the sample start holds leon and mira, party 1 sera. Leon and
// sera learn braveup so that their parties' brave grows by 5.
const char* const SidesScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Command com="data/skill/leon/braveup/1"/>
  <Command com="data/skill/sera/braveup/1"/>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
  <Paty no="0" army="enemy" x="200" y="180" brave="30"/>
  <Paty no="1" x="300" y="180" escape="40"/>
  <Paty army="enemy" x="600" y="180" tactics="attack" escape="25">
    <Member pason="slime" job="slime" lev="1"/>
    <Member pason="slime" job="slime" lev="1"/>
    <Member pason="slime" job="slime" lev="1"/>
    <Member pason="slime" job="slime" lev="1"/>
    <Member pason="slime" job="slime" lev="1"/>
  </Paty>
  <Paty army="ene" form="wedge" x="800" y="180">
    <Member pason="slime" job="slime" lev="1"/>
    <Member pason="slime" job="slime" lev="1"/>
  </Paty>
  <Bat name="slime" brave="-20"/>
  <Bat name="leon" tactics="help" brave="10"/>
</List>
)";

const char* const WithdrawScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Bat name="sera" escape="paty"/>
  <Bat id="4" escape="army"/>
</List>
)";

TEST_F(BattleTest, SidesPartiesBraveTacticsAndEscape)
{
    folder.Write("game/Event/Sides.xml", SidesScript);
    folder.Write("game/Event/Withdraw.xml", WithdrawScript);
    RunResult run = Run({"--frames", "30", "--run", "Event/Sides.xml", "--frames", "1", "--dump", Out("s.json"),
                         "--run", "Event/Withdraw.xml", "--frames", "1", "--dump", Out("w.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string dump = Dump("s.json");
    // Party 1 is the saved party 0: always the player's side, brave 30 + 10 x 0.5.
    struct PartyCase {
        const char* id;
        const char* side;
        const char* brave;
        const char* tactics;
        const char* escape;
    };
    const PartyCase partyCases[] = {
        {"1", "\"user\"", "35", "3", "0.39999998"},      // tactics by Bat; escape of the saved party (40 %)
        {"2", "\"user\"", "55", "0", "0.39999998"},      // no brave: 50 + 5
        {"3", "\"enemy\"", "30", "1", "0.25"},    // Bat brave -20 once for five members
        {"4", "\"ene\"", "30", "0", "0"},         // the same Bat reaches this party once too
    };
    for (const PartyCase& c : partyCases) {
        const size_t at = PartyAt(dump, c.id);
        ASSERT_NE(at, std::string::npos) << c.id << "\n" << dump;
        EXPECT_EQ(ValueAfter(dump, at, "side"), c.side) << c.id;
        EXPECT_EQ(ValueAfter(dump, at, "brave"), c.brave) << c.id;
        EXPECT_EQ(ValueAfter(dump, at, "tactics"), c.tactics) << c.id;
        EXPECT_EQ(ValueAfter(dump, at, "escape"), c.escape) << c.id;
    }
    // Leon's unit is the player's, and the first player unit is current.
    const size_t leon = UnitAt(dump, "leon");
    EXPECT_EQ(ValueAfter(dump, leon, "player"), "true");
    EXPECT_EQ(ValueAfter(dump, leon, "side"), "0");
    EXPECT_EQ(BattleValue(dump, "current"), ValueAfter(dump, leon - 40, "id"));

    struct SideCase {
        const char* name;
        const char* alive;
        const char* defeated;
        const char* value;
    };
    const size_t sides = BattleList(dump, "sides");
    for (const SideCase& c : {SideCase{"ene", "2", "0", "100"}, SideCase{"enemy", "5", "0", "100"},
                              SideCase{"user", "3", "0", "300"}}) {
        const size_t at = dump.find(std::string("\"name\": \"") + c.name + "\"", sides);
        ASSERT_NE(at, std::string::npos) << c.name;
        EXPECT_EQ(ValueAfter(dump, at, "alive"), c.alive) << c.name;
        EXPECT_EQ(ValueAfter(dump, at, "joined"), c.alive) << c.name;
        EXPECT_EQ(ValueAfter(dump, at, "value"), c.value) << c.name;
    }

    // Sera's party withdrew; the army of slime 4 (both enemy parties) too.
    const std::string after = Dump("w.json");
    const size_t afterSides = BattleList(after, "sides");
    for (const SideCase& c : {SideCase{"ene", "0", "", ""}, SideCase{"enemy", "0", "", ""},
                              SideCase{"user", "2", "", ""}}) {
        const size_t at = after.find(std::string("\"name\": \"") + c.name + "\"", afterSides);
        EXPECT_EQ(ValueAfter(after, at, "alive"), c.alive) << c.name;
    }
    EXPECT_EQ(PartyAt(after, "2"), std::string::npos) << after;
    EXPECT_EQ(PartyAt(after, "3"), std::string::npos) << after;
    EXPECT_EQ(PartyAt(after, "4"), std::string::npos) << after;
    EXPECT_NE(PartyAt(after, "1"), std::string::npos) << after;
}

const char* const LayoutScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
  <Paty army="enemy" form="wedge" x="400" y="200">
    <Member pason="slime" job="slime" lev="1"/>
    <Member pason="slime" job="slime" lev="1"/>
    <Member pason="slime" job="slime" lev="1"/>
    <Member pason="slime" job="slime" lev="1"/>
    <Member pason="slime" job="slime" lev="1"/>
  </Paty>
  <Paty user="line" x="600" y="200" dir="0.5" tactics="help"/>
</List>
)";

TEST_F(BattleTest, LayoutsPlaceTheFirstMembersAndFormationsTurnTheirEntries)
{
    folder.Write("game/Event/Layout.xml", LayoutScript);
    RunResult run = Run({"--frames", "30", "--run", "Event/Layout.xml", "--frames", "1", "--dump", Out("l.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string dump = Dump("l.json");
    const size_t party = dump.find("\"members\": [", BattleList(dump, "parties"));
    ASSERT_NE(party, std::string::npos) << dump;
    std::vector<std::string> ids;
    size_t at = dump.find_first_of("0123456789]", party + 12);
    while (at != std::string::npos && dump[at] != ']') {
        const size_t end = dump.find_first_not_of("0123456789", at);
        ids.push_back(dump.substr(at, end - at));
        at = dump.find_first_of("0123456789]", end);
    }
    ASSERT_EQ(ids.size(), 5u) << dump;
    // The layout's three offsets in cells of 48, then two cells of the placer.
    const std::pair<const char*, const char*> layout[] = {{"400", "200"}, {"352", "248"}, {"448", "248"}};
    std::vector<std::pair<std::string, std::string>> places;
    const size_t units = BattleList(dump, "units");
    for (const std::string& id : ids) {
        const size_t unit = dump.find("\"id\": " + id + ",", units);
        places.emplace_back(ValueAfter(dump, unit, "x"), ValueAfter(dump, unit, "y"));
    }
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(places[i].first, layout[i].first) << i;
        EXPECT_EQ(places[i].second, layout[i].second) << i;
    }
    for (size_t i = 3; i < 5; ++i) {
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(places[i], places[j]) << i << " stands on " << j;
    }
    // The formation turned a quarter: entry 1 at (96, 0) stands at (0, 96)
    // from the centre, facing 0.5 + 0.25; the missing saved party 3 is skipped.
    const size_t sera = UnitAt(dump, "sera");
    EXPECT_EQ(ValueAfter(dump, sera, "x"), "600");
    EXPECT_EQ(ValueAfter(dump, sera, "y"), "296");
    EXPECT_EQ(ValueAfter(dump, sera, "facing"), "0.75");
    const size_t leon = UnitAt(dump, "leon");
    EXPECT_EQ(ValueAfter(dump, leon, "x"), "600");
    EXPECT_EQ(ValueAfter(dump, leon, "y"), "200");
    // The formation's tactics replace the saved ones, for the leaders too.
    for (size_t leader : {leon, sera})
        EXPECT_EQ(ValueAfter(dump, dump.find("\"ai\": {", leader), "kind"), "3");
}

// How many units of that person name stand on the field.
int UnitsNamed(const std::string& json, const std::string& name)
{
    int count = 0;
    for (size_t at = UnitAt(json, name); at != std::string::npos; at = json.find("\"name\": \"" + name + "\"", at + 1))
        ++count;
    return count;
}

// How many parties the battle holds.
int Parties(const std::string& json)
{
    int count = 0;
    const size_t units = BattleList(json, "units");
    for (size_t at = json.find("\"members\": [", BattleList(json, "parties")); at < units;
         at = json.find("\"members\": [", at + 1))
        ++count;
    return count;
}

// Each member of the saved party 0 (leon and mira) stands once, however
// often the party is placed; a second placement finds nobody left to place
// and is dropped.
TEST_F(BattleTest, ASavedPartyPlacedTwiceStandsOnce)
{
    const struct {
        const char* name;
        const char* parties;
    } cases[] = {
        {"two elements", R"(<Paty no="0" x="300" y="200"/><Paty no="0" x="500" y="200"/>)"},
        {"a formation listing it twice", R"(<Paty user="twice" x="300" y="200"/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("game/Event/Twice.xml", FieldWith(c.parties));
        RunResult run = Run({"--frames", "30", "--run", "Event/Twice.xml", "--frames", "1", "--dump", Out("t.json")});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const std::string dump = Dump("t.json");
        EXPECT_EQ(UnitsNamed(dump, "leon"), 1) << dump;
        EXPECT_EQ(UnitsNamed(dump, "mira"), 1);
        EXPECT_EQ(Parties(dump), 1);
    }
}

// A formation entry far beyond the land puts its party on the land's edge:
// the field's walk rectangle runs from (24, 24) to (768, 552).
TEST_F(BattleTest, AFormationEntryFarBeyondTheLandStandsOnIt)
{
    folder.Write("game/Event/Beyond.xml", FieldWith(R"(<Paty user="beyond" x="300" y="200"/>)"));
    RunResult run = Run({"--frames", "30", "--run", "Event/Beyond.xml", "--frames", "1", "--dump", Out("f.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string dump = Dump("f.json");
    for (const char* name : {"leon", "mira"}) {
        const size_t unit = UnitAt(dump, name);
        ASSERT_NE(unit, std::string::npos) << name << "\n" << dump;
        EXPECT_EQ(ValueAfter(dump, unit, "x"), "24") << name;
        EXPECT_EQ(ValueAfter(dump, unit, "y"), "552") << name;
    }
}

// Brave read for a formation's parties (ids 2 and 3 after the reader of the
// position), which have their leaders already (with no braveup: 0.01),
// stays within [0.01, 100].
TEST_F(BattleTest, TheBraveOfPartiesPlacedByAFormationStaysInRange)
{
    const struct {
        const char* brave;
        const char* expected;
    } cases[] = {{"1000", "100"}, {"100", "100"}, {"30", "30.01"}, {"-0.01", "0.01"}, {"-1000", "0.01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brave);
        folder.Write("game/Event/Brave.xml",
                     FieldWith(std::string(R"(<Paty user="line" x="300" y="200" brave=")") + c.brave + "\"/>"));
        RunResult run = Run({"--frames", "30", "--run", "Event/Brave.xml", "--frames", "1", "--dump", Out("b.json")});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const std::string dump = Dump("b.json");
        for (const char* party : {"2", "3"}) {
            const size_t at = PartyAt(dump, party);
            ASSERT_NE(at, std::string::npos) << party;
            EXPECT_EQ(ValueAfter(dump, at, "brave"), c.expected) << party;
        }
    }
}

// A save loaded in the middle of a battle is the game from then on: the
// abandoned battle's units (leon with a skill learned after the save) do not
// write themselves over the loaded roster, then or when the battle is left.
TEST_F(BattleTest, LoadingASaveDuringABattleKeepsTheSavedRoster)
{
    folder.Write("game/Event/Learn.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<List><Command com="data/skill/leon/braveup/1"/></List>
)");
    folder.Write("game/Event/Fight.xml", FieldWith(R"(<Paty no="0" x="300" y="200"/>)"));
    folder.Write("game/Event/ToWorld.xml", WorldScript);
    RunResult run = Run({"--frames", "30", "--save", "Save/File01.Dat", "--run", "Event/Learn.xml", "--run",
                         "Event/Fight.xml", "--frames", "5", "--dump", Out("fight.json"), "--load", "Save/File01.Dat",
                         "--frames", "2", "--dump", Out("loaded.json"), "--run", "Event/ToWorld.xml", "--frames", "2",
                         "--dump", Out("world.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string fight = Dump("fight.json");
    ASSERT_EQ(UnitsNamed(fight, "leon"), 1) << fight;
    ASSERT_NE(fight.find("\"braveup\""), std::string::npos);
    const std::string loaded = Dump("loaded.json");
    EXPECT_NE(loaded.find("\"units\": []"), std::string::npos) << "the load clears the battle\n" << loaded;
    EXPECT_EQ(loaded.find("\"braveup\""), std::string::npos) << loaded;
    const std::string world = Dump("world.json");
    EXPECT_EQ(world.find("\"braveup\""), std::string::npos) << world;
}

// The text from "key": up to the next key given; npos-safe.
std::string Section(const std::string& json, const std::string& key, const std::string& next)
{
    const size_t at = json.find("\"" + key + "\": ");
    const size_t end = json.find("\"" + next + "\": ", at);
    return at == std::string::npos ? "" : json.substr(at, end - at);
}

// A battle whose Count pays as soon as the slime is gone, with a balloon
// holding back a payment queued behind it.
const char* const PayingParties = R"(<Paty army="enemy" x="600" y="300"><Member pason="slime" job="slime" lev="1"/></Paty>
  <Count name="enemy" count="0">
    <UserData money="5000"><Get item="1"/><Member pason="garde" job="fighter" lev="1"/></UserData>
  </Count>
  <Msg msg="wait"/>
  <UserData money="700"><Get item="2"/></UserData>)";

// A load in the middle of a battle leaves none of it waiting: the battle's
// Count, which would pay on the next step in the emptied battle, and the
// payment queued behind its balloon go with it, and the loaded game's money,
// items and roster are exactly the save's.
TEST_F(BattleTest, ALoadDuringABattleDropsWhatTheBattleLeftWaiting)
{
    folder.Write("game/Event/Pay.xml", FieldWith(PayingParties));
    WriteInput(Out("click.txt"), "2 mouse 1 320 240\n");
    RunResult run = Run({"--frames", "30", "--save", "Save/File01.Dat", "--dump", Out("saved.json"), "--run",
                         "Event/Pay.xml", "--frames", "50", "--dump", Out("fight.json"), "--load", "Save/File01.Dat",
                         "--input", Out("click.txt"), "--frames", "10", "--dump", Out("loaded.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string saved = Dump("saved.json");
    const std::string fight = Dump("fight.json");
    ASSERT_NE(fight.find("\"Count\": 1"), std::string::npos) << fight;
    ASSERT_NE(fight.find("\"blocking\": true"), std::string::npos) << "the balloon holds the payment back";
    const std::string loaded = Dump("loaded.json");
    EXPECT_EQ(loaded.find("\"blocking\": true"), std::string::npos) << "the click closed the balloon";
    EXPECT_EQ(Section(loaded, "money", "battle_time"), Section(saved, "money", "battle_time"));
    EXPECT_EQ(Section(loaded, "items", "stage"), Section(saved, "items", "stage"));
    EXPECT_EQ(Section(loaded, "roster", "hidden"), Section(saved, "roster", "hidden"));
    const std::string waiting = Section(loaded, "triggers", "none");
    EXPECT_EQ(tests::CountOf(waiting, "\": 0"), 9) << waiting;
}

// Through the Load list in the battle: what a mod's load script that changes
// no mode sets waiting stays, the battle's Count goes.
TEST_F(BattleTest, ALoadScriptKeepsWhatItSetsWaitingInTheDroppedBattle)
{
    folder.Write("game/Event/Pay.xml", FieldWith(R"(<Paty army="enemy" x="600" y="300"><Member pason="slime" job="slime" lev="1"/></Paty>
  <Count name="enemy" count="0"><UserData money="5000"/></Count>)"));
    folder.Write("game/Event/OpenLoad.xml", "<List><Command com=\"window/show/Load\"/></List>");
    folder.Write("game/Event/LoadGame.xml", "<List><Timer time=\"100000\"/></List>");
    const std::vector<std::string> toTheList = {
        "--frames", "30", "--save", "Save/File01.Dat", "--dump", Out("saved.json"), "--run", "Event/Pay.xml",
        "--frames", "5", "--run", "Event/OpenLoad.xml", "--frames", "2", "--dump", Out("list.json")};
    RunResult run = Run(toTheList);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::optional<tests::Part> row = tests::FindPart(tests::WindowParts(Dump("list.json"), "Load"), "row 1");
    ASSERT_TRUE(row) << Dump("list.json");
    folder.Write("click.txt", tests::ClickOn({row->x, row->y, row->w, row->h}));
    std::vector<std::string> loading = toTheList;
    loading.insert(loading.end(), {"--input", Out("click.txt"), "--frames", "4", "--dump", Out("loaded.json")});
    run = Run(loading);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string loaded = Dump("loaded.json");
    ASSERT_EQ(loaded.find("\"kind\": \"Load\""), std::string::npos) << "the list loaded the slot and closed";
    EXPECT_NE(loaded.find("\"Timer\": 1"), std::string::npos) << Section(loaded, "triggers", "none");
    EXPECT_NE(loaded.find("\"Count\": 0"), std::string::npos) << Section(loaded, "triggers", "none");
    EXPECT_EQ(Section(loaded, "money", "battle_time"), Section(Dump("saved.json"), "money", "battle_time"));
}

// The captain leads with military 1.2 over a member; the sturdy unit has
// hp_up 0.2 and hp_dwn 0.5; the soulful one grows with its four kills.
const char* const StatsScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
  <Paty army="enemy" x="300" y="200">
    <Member pason="slime" job="captain" lev="1"><Status atc="100" mov="80"/></Member>
    <Member pason="garde" job="fighter" lev="1"><Status atc="80" mov="10"/></Member>
  </Paty>
  <Paty army="enemy" x="500" y="200">
    <Member pason="toma" job="sturdy" lev="1"><Status hp="100"/></Member>
  </Paty>
  <Paty army="enemy" x="700" y="200">
    <Member pason="mira" job="soulful" lev="1"><Status atc="50" kill="4"/></Member>
  </Paty>
</List>
)";

TEST_F(BattleTest, StatsTakeTheLeaderBonusPassiveFactorsAndSoulGrowth)
{
    AddJobs();
    folder.Write("game/Event/Stats.xml", StatsScript);
    RunResult run = Run({"--frames", "30", "--run", "Event/Stats.xml", "--frames", "1", "--dump", Out("st.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string dump = Dump("st.json");
    struct Case {
        const char* name;
        const char* stat;
        double value;
    };
    const Case cases[] = {
        {"garde", "atc", 100}, // 80 + int((1.2 x 100 - 80) x 0.5)
        {"garde", "mov", 10},  // mov takes no bonus
        {"slime", "atc", 100}, // the leader keeps its own
        {"toma", "hp", 70},    // 100 x (1 + 0.2 - 0.5)
        {"mira", "atc", 70},   // 50 + 50 x pow(4, 1) x 0.1
    };
    for (const Case& c : cases) {
        const size_t unit = UnitAt(dump, c.name);
        ASSERT_NE(unit, std::string::npos) << c.name << "\n" << dump;
        const std::string value = ValueAfter(dump, dump.find("\"max\": {", unit), c.stat);
        ASSERT_FALSE(value.empty()) << c.name << " " << c.stat;
        EXPECT_NEAR(std::stod(value), c.value, 1e-3) << c.name << " " << c.stat;
    }
}

const char* const ResultScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Result ko="2" medical="3" bonus="500" item="21"/>
  <UserData><Get result="1"/></UserData>
  <UserData><Get result="1"/></UserData>
</List>
)";

TEST_F(BattleTest, TheResultIsPaidOnceAndAModeChangeDropsTheBattle)
{
    folder.Write("game/Event/Result.xml", ResultScript);
    folder.Write("game/Event/ToWorld.xml", WorldScript);
    RunResult run = Run({"--frames", "30", "--run", "Event/Field.xml", "--frames", "10", "--run",
                         "Event/Result.xml", "--frames", "1", "--dump", Out("r.json"), "--run", "Event/ToWorld.xml",
                         "--frames", "1", "--dump", Out("world.json"), "--run", "Event/Field.xml", "--frames", "1",
                         "--dump", Out("again.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string paid = Dump("r.json");
    EXPECT_NE(paid.find("\"money\": 2000,"), std::string::npos) << paid; // 1500 + bonus 500, once
    EXPECT_NE(paid.find("\"battle_time\": 200"), std::string::npos) << paid;
    EXPECT_EQ(ValueAfter(paid, paid.find("\"items\": {"), "21"), "1");
    EXPECT_EQ(ValueAfter(paid, paid.find("\"result\": {"), "applied"), "true");

    const std::string world = Dump("world.json");
    EXPECT_NE(world.find("\"battle\": null"), std::string::npos);
    const std::string again = Dump("again.json");
    const size_t result = again.find("\"result\": {");
    EXPECT_EQ(ValueAfter(again, result, "applied"), "false");
    EXPECT_EQ(ValueAfter(again, result, "bonus"), "0");
    EXPECT_EQ(ValueAfter(again, result, "ko_rate"), "1");
    EXPECT_EQ(ValueAfter(again, result, "medical_rate"), "-1");
}

// The second member names nobody the tables know: the party is not built.
const char* const BrokenPartyScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
  <Paty army="user" x="300" y="200">
    <Member pason="garde" job="fighter" lev="2"/>
    <Member pason="nobody" job="fighter" lev="2"/>
  </Paty>
</List>
)";

TEST_F(BattleTest, APartyWhoseMembersFailHalfWayLeavesNothingBehind)
{
    folder.Write("game/Event/Broken.xml", BrokenPartyScript);
    RunResult run = Run({"--frames", "30", "--run", "Event/Broken.xml", "--frames", "2", "--dump", Out("b.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string dump = Dump("b.json");
    EXPECT_EQ(BattleValue(dump, "current"), "null") << dump;
    EXPECT_NE(dump.find("\"units\": []"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"parties\": []"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("\"alive\": 1"), std::string::npos) << dump;
}

TEST_F(BattleTest, TheDumpShowsTheEffectRegistryAndTheDisplayShake)
{
    RunResult run = Run({"--frames", "30", "--run", "Event/Field.xml", "--frames", "1", "--dump", Out("a.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string dump = Dump("a.json");
    EXPECT_EQ(dump.substr(BattleList(dump, "effects"), 13), "\"effects\": []");
    const size_t names = BattleList(dump, "names");
    ASSERT_NE(names, std::string::npos);
    const size_t defined = BattleList(dump, "defined");
    for (const char* name : {"\"burst\"", "\"splash\"", "\"sickle\"", "\"crimson\"", "\"healmist\""}) {
        const size_t at = dump.find(name, names);
        EXPECT_LT(at, defined) << name;
    }
    EXPECT_EQ(ValueAfter(dump, dump.find("\"display\": {", names), "shake"), "0");
}

} // namespace
} // namespace vorn2
