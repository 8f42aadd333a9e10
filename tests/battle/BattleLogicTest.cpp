// Battle units with behaviour programs: taking the program at the first join,
// running it in the step, its triggers and event commands, and bad names.

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/ScriptHost.h"
#include "data/SkillTable.h"
#include "data/TableTestSupport.h"
#include "events/EventEngine.h"
#include "events/EventHost.h"
#include "state/GameData.h"
#include "support/SlowCubeRoots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace vorn2 {
namespace {

using namespace std::chrono_literals;

// The bytes of a program of the sample game.
std::vector<uint8_t> SampleLogic(const char* name)
{
    std::ifstream file(std::filesystem::path(VORN2_SOURCE_DIR) / "game/Logic" / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Script code that holds a table of 256 KiB of texts.
std::string TableCode()
{
    std::string table = "var table = [";
    while (table.size() < (256u << 10))
        table += "'abcdefghij',";
    return table + "''];";
}

// A battle over a small game whose event commands really run.
class ProgramHost : public BattleHost, public EventHost {
public:
    ProgramHost(test::TableWorld& world, SkillTable& skills) : world(world), skills(skills) {}

    double Now() override { return now; }
    void UpdateTriggers() override {}
    GameData& Game() override { return *world.game; }
    StateServices& Services() override { return world.services; }
    const SkillTable& Skills() override { return skills; }
    bool FindCharaDef(const std::string&, RefPtr<CharaDef>&) override { return false; }
    bool HasBlockingWindow() override { return false; }
    void SendToPatyHp(int) override {}
    bool ShowUnitStatus(WindowUnit&) override { return false; }
    void PlaySound(std::string_view) override {}
    int RunEventChildren(const XmlNode& element) override
    {
        if (onEvent)
            onEvent();
        return events.RunChildren(element);
    }

    EventEngine& Events() override { return events; }
    XmlNode GetDocument(std::string_view) override { return XmlNode(); }
    void ResyncClock() override {}
    int BlockingWindowCount() override { return 0; }
    bool SetMode(int) override { return false; }
    bool IsRollBelow(int) override { return false; }

    double now = 0.0;
    std::function<void()> onEvent;
    test::TableWorld& world;
    SkillTable& skills;
    EventEngine events{this};
};

class BattleLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::WriteText(world.folder, "Data/Skill.xml", R"(<Skill><File path="Tex/Skill.png"/>
  <BasePlane name="p" w="32" h="32"/><Skill name="heal" type="a"><Level lev="1" pow="1"/></Skill></Skill>)");
        ASSERT_EQ(skills.Load(world.pictures), S_OK);
        test::WriteText(world.folder, "Data/Pason/Logic.xml", R"(<Pason>
  <Pason name="archer"><Ex job="fighter" logic="archer"/></Pason>
  <Pason name="mage"><Ex job="mage" logic="mage"/></Pason>
  <Pason name="newer"><Ex job="fighter" logic="newer"/></Pason>
  <Pason name="climber"><Ex job="fighter" logic="../System/System"/></Pason>
  <Pason name="switcher"><Ex job="fighter" logic="switcher"/></Pason>
  <Pason name="hoarder"><Ex job="fighter" logic="hoarder"/></Pason>
  <Pason name="spinner"><Ex job="fighter" logic="spinner"/></Pason>
  <Pason name="endless"><Ex job="fighter" logic="endless"/></Pason>
  <Pason name="steady"><Ex job="fighter" logic="steady"/></Pason>
  <Pason name="waiter"><Ex job="fighter" logic="waiter"/></Pason>
  <Pason name="tabler"><Ex job="fighter" logic="tabler"/></Pason>
  <Pason name="late_answer"><Ex job="fighter" logic="late_answer"/></Pason>
  <Pason name="late_throw"><Ex job="fighter" logic="late_throw"/></Pason>
  <Pason name="late_memory"><Ex job="fighter" logic="late_memory"/></Pason>
  <Pason name="syntax"><Ex job="fighter" logic="syntax"/></Pason>
  <Pason name="thrower"><Ex job="fighter" logic="thrower"/></Pason>
  <Pason name="vbscript"><Ex job="fighter" logic="vbscript"/></Pason>
</Pason>)");
        ASSERT_EQ(world.pasons.LoadFile("Data/Pason/Logic.xml"), S_OK);
        world.folder.Write("Logic/archer.xml", SampleLogic("archer.xml"));
        world.folder.Write("Logic/mage.xml", SampleLogic("mage.xml"));
        test::WriteText(world.folder, "Logic/newer.xml", R"(<Logic ver="1.1"><Default/></Logic>)");
        test::WriteText(world.folder, "System/System.xml", R"(<Logic><Default/></Logic>)");
        test::WriteText(world.folder, "Logic/switcher.xml", R"(<Logic><Job><Event/></Job></Logic>)");
        // Fills its engine with 64 KiB strings until an allocation fails, then
        // with 1 KiB ones, and keeps them but 16 of the small ones: room is
        // left for its own small calls, never for another engine.
        test::WriteText(world.folder, "Logic/hoarder.xml", R"(<Logic><Script lang="JScript">
var hoard = [], crumbs = [], s = 'x';
while (s.length != 65536) s += s;
try { for (;;) hoard.push(s + hoard.length); } catch (e) {}
try { for (;;) crumbs.push(s.slice(0, 1024) + crumbs.length); } catch (e) {}
crumbs.length = Math.max(0, crumbs.length - 16);</Script></Logic>)");
        test::WriteText(world.folder, "Logic/spinner.xml", R"(<Logic><Script lang="JavaScript">
  var spun = 0, counted = 0; function spin() { ++spun; for (;;) {} } function count() { ++counted; return true; }
  </Script><Job><Function name="spin"/><Function name="count"/></Job></Logic>)");
        // Answers with a call of an endless function by a new text at every step: h(1), h(2), ...
        test::WriteText(world.folder, "Logic/endless.xml", R"x(<Logic><Script lang="JavaScript"><![CDATA[
  var n = 0, spun = 0; function next() { return '<Eval func="h(' + ++n + ')"/>'; } function h(k) { ++spun; for (;;) {} }
  ]]></Script><Job><Function name="next"/></Job></Logic>)x");
        test::WriteText(world.folder, "Logic/steady.xml", R"(<Logic><Script lang="JavaScript">
  var runs = 0; function run() { ++runs; return true; }</Script><Job><Function name="run"/></Job></Logic>)");
        test::WriteText(world.folder, "Logic/waiter.xml",
                        R"(<Logic><Script lang="JavaScript">var ready = true;</Script></Logic>)");
        FieldUnit::ResetIdCounterForTests();
        BattlePaty::ResetIdCounterForTests();
        NewPaty();
    }
    void TearDown() override
    {
        ScriptHost::SetTimeLimit(ScriptTimeout);
        ScriptHost::SetMemoryTotal(ScriptMemoryTotal);
    }

    void NewPaty()
    {
        paty = new BattlePaty(battle);
        battle.RegisterPaty(paty);
    }

    // The battle ends, and a new one begins with one party and the clock at its start.
    void NewBattle()
    {
        battle.Clear();
        host.now = 0.0;
        NewPaty();
    }

    BattleUnit* Join(const char* pason) { return paty->AddMember(world.Make(pason, "fighter", 5), 0.0f, 0.0f); }

    // A new battle whose hoarder fills the memory of all scripts in its first
    // step and then gives back what the expression does; the units that join
    // next are of a party of their own.
    BattleUnit* FillScriptMemory(const char* giveBack)
    {
        NewBattle();
        BattleUnit* hoarder = Join("hoarder");
        Step();
        Value ignored;
        EXPECT_TRUE(hoarder && hoarder->Program().Script().Eval(giveBack, ignored) == S_OK) << giveBack;
        NewPaty();
        return hoarder;
    }

    // A number of the script of each unit with an engine, added up.
    int SumOf(const char* variable)
    {
        int sum = 0;
        for (const RefPtr<BattleUnit>& unit : battle.Units()) {
            Value value;
            if (SUCCEEDED(unit->Program().Script().Eval(variable, value)))
                sum += value.AsInt32();
        }
        return sum;
    }

    // One more battle step.
    void Step()
    {
        host.now += Battle::StepMilliseconds;
        battle.Update();
    }

    static long Lines(const std::string& said) { return std::count(said.begin(), said.end(), '\n'); }

    test::TableWorld world;
    SkillTable skills;
    ProgramHost host{world, skills};
    Battle battle{host};
    RefPtr<BattlePaty> paty;
};

TEST_F(BattleLogicTest, TheArcherRunsItsProgramAndMarksItsFall)
{
    BattleUnit* archer = Join("archer");
    ASSERT_NE(archer, nullptr);

    EXPECT_EQ(archer->ProgramName(), "archer");
    EXPECT_EQ(archer->Program().Version().ToText(), "1.0.3");
    Step();
    // The Hp element waits in the once-list; the Choice runs every step.
    EXPECT_EQ(archer->Program().OnceCount(), 1u);
    EXPECT_EQ(archer->Program().JobCount(), 1u);
    EXPECT_TRUE(archer->Program().HasTrigger(TriggerDead));
    EXPECT_FALSE(archer->Program().Script().HasEngine());
    // Joining again keeps the program and its state.
    EXPECT_EQ(archer->Reload(), S_OK);
    EXPECT_EQ(archer->Program().OnceCount(), 1u);

    EXPECT_FALSE(world.game->TestFlag("archer_fell"));
    EXPECT_TRUE(archer->TakeDamage(2.0f * archer->MaxHp(), 0.0f, Vec3()));
    EXPECT_TRUE(world.game->TestFlag("archer_fell"));
    EXPECT_FALSE(archer->Program().Fire(TriggerLevup, *archer));
}

// A Script the engine refuses is tried again at every step, and the program
// says why once a battle, with the line the engine names; one that compiles
// says nothing.
TEST_F(BattleLogicTest, ARefusedScriptSaysWhyOnceABattle)
{
    test::WriteText(world.folder, "Logic/syntax.xml", "<Logic><Script lang=\"JavaScript\"><![CDATA[\nvar a = 1\n"
                                                      "var b = (\n]]></Script><Job><Eval func=\"a\"/></Job></Logic>");
    test::WriteText(world.folder, "Logic/thrower.xml", "<Logic><Script lang=\"JavaScript\"><![CDATA[\nvar a = 1\n"
                                                       "throw new Error('no table')\n]]></Script></Logic>");
    test::WriteText(world.folder, "Logic/vbscript.xml", R"(<Logic><Script lang="VBScript">Dim a</Script></Logic>)");
    const struct {
        const char* pason;
        const char* said;
    } cases[] = {
        {"syntax", "vorn2: Logic/syntax.xml: its Script was refused: SyntaxError: parse error (line 4, end of "
                   "input); its units try it again at every step, and their script calls give no answer until it "
                   "is taken\n"},
        {"thrower", "vorn2: Logic/thrower.xml: its Script was refused: Error: no table (line 3); its units try it "
                    "again at every step, and their script calls give no answer until it is taken\n"},
        {"vbscript", "vorn2: Logic/vbscript.xml: its Script was refused: its language \"VBScript\" is not offered "
                     "(only JavaScript is); its units try it again at every step, and their script calls give no "
                     "answer until it is taken\n"},
        {"mage", ""},
    };
    for (const auto& c : cases) {
        for (int battles = 0; battles < 2; ++battles) {
            NewBattle();
            std::vector<BattleUnit*> units;
            for (int n = 0; n < 3; ++n)
                units.push_back(Join(c.pason));
            testing::internal::CaptureStderr();
            for (int step = 0; step < 20; ++step)
                Step();
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.pason;
            for (BattleUnit* unit : units) {
                ASSERT_NE(unit, nullptr) << c.pason;
                EXPECT_EQ(unit->Program().Script().HasEngine(), !*c.said) << c.pason;
            }
        }
    }
}

// What a refused Script threw reaches stderr inert: its control characters
// are escapes, and the text after them and the engine's line stay on the
// one line a battle.
TEST_F(BattleLogicTest, ARefusedScriptsControlCharactersAreEscaped)
{
    const struct {
        const char* pason;
        const char* thrown;
        const char* reason;
    } cases[] = {
        {"clear", R"(new Error('\u001b[2J\u001b[Hcleared'))", R"(Error: \x1B[2J\x1B[Hcleared (line 2))"},
        {"title", R"(new Error('\u001b]0;title\u0007after'))", R"(Error: \x1B]0;title\x07after (line 2))"},
        {"bells", R"(new Error('a\u0007b\u000bc\u000cd\u007fe'))", R"(Error: a\x07b\x0Bc\x0Cd\x7Fe (line 2))"},
        {"nul", R"(new Error('head\u0000tail'))", R"(Error: head\x00tail (line 2))"},
        // The code page has no C1 characters.
        {"c1", R"(new Error('c1\u009bnext'))", R"(Error: c1?next (line 2))"},
        {"text", R"('esc\u001b[31mred\u0000nul')", R"(esc\x1B[31mred\x00nul)"},
        {"plain", R"(new Error('plain words'))", R"(Error: plain words (line 2))"},
    };
    std::string pasons = "<Pason>";
    for (const auto& c : cases) {
        pasons += std::string("<Pason name=\"") + c.pason + "\"><Ex job=\"fighter\" logic=\"" + c.pason + "\"/></Pason>";
        test::WriteText(world.folder, std::string("Logic/") + c.pason + ".xml",
                        std::string("<Logic><Script lang=\"JavaScript\"><![CDATA[\nthrow ") + c.thrown +
                            "\n]]></Script></Logic>");
    }
    test::WriteText(world.folder, "Data/Pason/Thrown.xml", pasons + "</Pason>");
    ASSERT_EQ(world.pasons.LoadFile("Data/Pason/Thrown.xml"), S_OK);
    for (const auto& c : cases) {
        for (int battles = 0; battles < 2; ++battles) {
            NewBattle();
            for (int n = 0; n < 3; ++n)
                ASSERT_NE(Join(c.pason), nullptr) << c.pason;
            testing::internal::CaptureStderr();
            for (int step = 0; step < 5; ++step)
                Step();
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(said, std::string("vorn2: Logic/") + c.pason + ".xml: its Script was refused: " + c.reason +
                                "; its units try it again at every step, and their script calls give no answer "
                                "until it is taken\n")
                << c.pason;
            // The line's own end is its one control character.
            EXPECT_EQ(std::count_if(said.begin(), said.end(),
                                    [](char byte) { return static_cast<unsigned char>(byte) < 0x20 || byte == '\x7F'; }),
                      1)
                << c.pason;
        }
    }
}

TEST_F(BattleLogicTest, TheMageGetsAScriptEngineOfItsOwn)
{
    BattleUnit* mage = Join("mage");
    BattleUnit* other = Join("mage");
    ASSERT_TRUE(mage && other);
    Step();
    EXPECT_TRUE(mage->Program().Script().HasEngine());
    // One mage's engine drops the script's function; the other keeps it.
    Value kind;
    ASSERT_EQ(mage->Program().Script().Eval("heal = 0; typeof heal", kind), S_OK);
    EXPECT_EQ(kind.AsText(), "number");
    ASSERT_EQ(other->Program().Script().Eval("typeof heal", kind), S_OK);
    EXPECT_EQ(kind.AsText(), "function");
}

TEST_F(BattleLogicTest, RefusedProgramsLeaveTheBuiltInBehaviour)
{
    // Rival's person and job name no program.
    for (const char* pason : {"newer", "climber", "rival"}) {
        BattleUnit* unit = Join(pason);
        ASSERT_NE(unit, nullptr) << pason;
        EXPECT_FALSE(unit->Program().HasProgram()) << pason;
        EXPECT_EQ(unit->ProgramName(), "") << pason;
    }
}

// An event of a program that clears the battle inside a unit's step.
TEST_F(BattleLogicTest, AProgramEventThatClearsTheBattleEndsTheStep)
{
    Join("switcher");
    Join("switcher");
    int events = 0;
    host.onEvent = [&] {
        ++events;
        battle.Clear();
    };
    host.now = 3 * Battle::StepMilliseconds;
    battle.Update();
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(battle.Units().empty());
    EXPECT_EQ(battle.Time(), 0.0);
}

// Engines that fill the memory of all scripts: the units past the total get
// none and keep trying, and a battle that ends gives the whole total back.
TEST_F(BattleLogicTest, EnginesThatFillTheScriptMemoryGiveItAllBackWhenTheBattleEnds)
{
    // A smaller total fills sooner; each engine's own cap stays 16 MiB.
    constexpr size_t total = 50u << 20;
    ScriptHost::SetMemoryTotal(total);
    // Filling an engine may take a second in a slow build on a busy machine:
    // no step may cut the fills short here, or a round would fill fewer.
    ScriptHost::SetTimeLimit(std::chrono::minutes(1));
    for (const int count : {30, 200}) {
        std::vector<size_t> engines;
        for (int round = 0; round < 3; ++round) {
            RefPtr<BattlePaty> party = new BattlePaty(battle);
            battle.RegisterPaty(party);
            for (int n = 0; n < count; ++n)
                ASSERT_NE(party->AddMember(world.Make("hoarder", "fighter", 5), 0.0f, 0.0f), nullptr);
            Step();
            Step();
            size_t made = 0;
            size_t held = 0;
            for (const RefPtr<BattleUnit>& unit : battle.Units()) {
                const ScriptHost& script = unit->Program().Script();
                made += script.HasEngine() ? 1 : 0;
                held += script.MemoryUsed();
                // A unit without an engine keeps its Script to try again.
                EXPECT_EQ(unit->Program().OnceCount(), script.HasEngine() ? 0u : 1u) << count << " " << round;
            }
            EXPECT_LE(held, total) << count << " " << round;
            EXPECT_GE(made, total / (16u << 20)) << count << " " << round;
            EXPECT_LT(made, static_cast<size_t>(count)) << count << " " << round;
            engines.push_back(made);
            battle.Clear();
        }
        EXPECT_EQ(engines[1], engines[0]) << count;
        EXPECT_EQ(engines[2], engines[0]) << count;
    }
}

// Ten units of a program whose function never ends: the first call runs out
// the limit, and with it the step's script time; no unit calls the function
// again in the battle, while the calls the step cut short come again.
TEST_F(BattleLogicTest, AnEndlessFunctionCostsOneLimitInTheBattleNotOnePerUnitOrStep)
{
    constexpr auto limit = 400ms;
    ScriptHost::SetTimeLimit(limit);
    constexpr int Units = 10;
    for (int n = 0; n < Units; ++n)
        ASSERT_NE(Join("spinner"), nullptr);
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    Step();
    // The rest of the step's calls ended at once: none counted.
    EXPECT_EQ(SumOf("counted"), 0);
    Step();
    Step();
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string said = testing::internal::GetCapturedStderr();
    // Ten units for three steps were thirty limits.
    EXPECT_LT(took, 5 * limit);
    EXPECT_EQ(SumOf("spun"), 1);
    EXPECT_EQ(SumOf("counted"), 2 * Units);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("Logic/spinner.xml: the script function spin ran past the time limit"), std::string::npos)
        << said;

    // The next battle calls it again, once.
    battle.Clear();
    NewPaty();
    for (int n = 0; n < 2; ++n)
        ASSERT_NE(Join("spinner"), nullptr);
    testing::internal::CaptureStderr();
    Step();
    Step();
    const std::string next = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SumOf("spun"), 1);
    EXPECT_EQ(std::count(next.begin(), next.end(), '\n'), 1) << next;
}

// A program whose endless function is called by a new text at every step:
// after its third time-out none of its scripts runs in the battle (neither
// the function that answers nor the endless one), so the steps cost what
// they did before and the script of the unit after it runs at every step.
// The next battle gives it its scripts back.
TEST_F(BattleLogicTest, AProgramWhoseCallsTimedOutThreeTimesRunsNoScriptInTheBattle)
{
    constexpr auto limit = 200ms;
    ScriptHost::SetTimeLimit(limit);
    // The unit placed second steps first.
    BattleUnit* steady = Join("steady");
    ASSERT_NE(steady, nullptr);
    BattleUnit* endless = Join("endless");
    ASSERT_NE(endless, nullptr);
    struct Counts {
        int answers;
        int spun;
        int runs;
    };
    std::vector<Counts> counts;
    auto countOf = [](BattleUnit& unit, const char* variable) {
        Value value;
        unit.Program().Script().Eval(variable, value);
        return value.AsInt32();
    };
    testing::internal::CaptureStderr();
    for (int step = 0; step < 10; ++step) {
        Step();
        counts.push_back({countOf(*endless, "n"), countOf(*endless, "spun"), countOf(*steady, "runs")});
    }
    const std::string said = testing::internal::GetCapturedStderr();
    for (size_t step = 3; step < counts.size(); ++step) {
        EXPECT_EQ(counts[step].answers, 3) << step;
        EXPECT_EQ(counts[step].spun, 3) << step;
        EXPECT_EQ(counts[step].runs, counts[step - 1].runs + 1) << step;
    }
    EXPECT_LE(Lines(said), 4) << said;
    EXPECT_NE(said.find("Logic/endless.xml: 3 of its script calls ran past the time limit; no unit running the "
                        "program runs its scripts again in this battle"),
              std::string::npos)
        << said;

    NewBattle();
    endless = Join("endless");
    ASSERT_NE(endless, nullptr);
    testing::internal::CaptureStderr();
    Step();
    const std::string next = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(*endless, "spun"), 1);
    EXPECT_EQ(Lines(next), 1) << next;
}

// Calls that end by themselves after the limit, with an answer, an error the
// script throws or the engine's out-of-memory error, are time-outs like calls
// the limit stopped: each says its line, and the third stops the program's
// scripts for the battle. Each call has a new text, h1, h2, ..., and spends
// five cube roots of 20 ms in a loop of fewer instructions than the engine
// runs between its time checks, which may end before any other work of the
// call asks the clock. After a first step under the whole limit, in which
// the Script runs, the limit is cut to 50 ms (long enough that no busy
// machine keeps a call from its first statement that long): a step then runs
// one such call.
TEST_F(BattleLogicTest, CallsThatEndByThemselvesPastTheLimitAreTimeOuts)
{
    const std::pair<std::string, std::string> rows[] = {
        {"late_answer", "return 1;"},
        {"late_throw", "throw new Error('late');"},
        // More than the engine's 16 MiB in one allocation.
        {"late_memory", "return 'x'.repeat(1 << 25);"},
    };
    for (const auto& [name, end] : rows) {
        test::WriteText(world.folder, "Logic/" + name + ".xml", R"(<Logic><Script lang="JavaScript"><![CDATA[
  var calls = 0;
  function late() { ++calls; for (var i = 0, x = 0; i < 5; ++i) x += Math.cbrt(8); )" + end + R"( }
  var h1 = late, h2 = late, h3 = late, h4 = late;
  ]]></Script><Job><Function name="h1"/><Function name="h2"/><Function name="h3"/><Function name="h4"/></Job>
</Logic>)");
        NewBattle();
        ScriptHost::SetTimeLimit(ScriptTimeout);
        ASSERT_NE(Join(name.c_str()), nullptr) << name;
        Step();
        const int first = SumOf("calls");
        ScriptHost::SetTimeLimit(50ms);
        const tests::SlowCubeRoots slow(20ms);
        testing::internal::CaptureStderr();
        for (int step = 0; step < 5; ++step)
            Step();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(SumOf("calls") - first, 3) << name;
        EXPECT_EQ(Lines(said), 4) << said;
        const std::string file = "Logic/" + name + ".xml: ";
        EXPECT_NE(said.find(file + "the script function h1 ran past the time limit"), std::string::npos) << said;
        EXPECT_NE(said.find(file + "3 of its script calls ran past the time limit"), std::string::npos) << said;
    }
}

// One unit's script fills the memory of all scripts and gives some of it
// back: no room for the engine of the waiter's small Script, or room for an
// engine but not for the table the tabler's Script holds in its code. The
// units of that program wait for room, which a line says once, try their
// Script no more while the room stays as it was (a waiter joining then gets
// an engine where one fits), and get their engines in the steps
// after room returns: when the script gives its memory back, when its party
// is dissolved, and in the next battle.
TEST_F(BattleLogicTest, UnitsWaitingForScriptMemoryGetTheirEnginesOnceRoomReturns)
{
    ScriptHost::SetMemoryTotal(8u << 20);
    // Ten tablers compiling at once may take seconds in a slow build: no step
    // may cut them short here.
    ScriptHost::SetTimeLimit(std::chrono::minutes(1));
    test::WriteText(world.folder, "Logic/tabler.xml",
                    R"(<Logic><Script lang="JavaScript">)" + TableCode() + "</Script></Logic>");
    const struct {
        std::string program;
        const char* giveBack;
        bool engineFits;
    } programs[] = {{"waiter", "0", false}, {"tabler", "hoard.length -= 3", true}};
    constexpr int Waiting = 10;
    enum class Room { GivenBack, PartyDissolved, NextBattle };
    for (const auto& [program, giveBack, engineFits] : programs) {
        for (const Room way : {Room::GivenBack, Room::PartyDissolved, Room::NextBattle}) {
            const std::string row = program + " " + std::to_string(static_cast<int>(way));
            BattleUnit* hoarder = FillScriptMemory(giveBack);
            ASSERT_NE(hoarder, nullptr) << row;
            const RefPtr<BattlePaty> hoarders = hoarder->Paty();
            std::vector<BattleUnit*> waiting;
            for (int n = 0; n < Waiting; ++n)
                waiting.push_back(Join(program.c_str()));
            testing::internal::CaptureStderr();
            Step();
            Step();
            const std::string said = testing::internal::GetCapturedStderr();
            // No unit tried its Script in the last step: no script ran.
            EXPECT_EQ(ScriptHost::StepTimeSpent(), 0ns) << row;
            ASSERT_TRUE(hoarder->Program().Script().HasEngine()) << row;
            for (BattleUnit* unit : waiting) {
                ASSERT_NE(unit, nullptr) << row;
                EXPECT_FALSE(unit->Program().Script().HasEngine()) << row;
                EXPECT_EQ(unit->Program().OnceCount(), 1u) << row;
            }
            EXPECT_EQ(Lines(said), 1) << said;
            EXPECT_NE(said.find("Logic/" + program + ".xml: the memory of all scripts has no room for"),
                      std::string::npos)
                << said;
            BattleUnit* other = Join("waiter");
            ASSERT_NE(other, nullptr) << row;
            Step();
            EXPECT_EQ(other->Program().Script().HasEngine(), engineFits) << row;

            Value ignored;
            switch (way) {
            case Room::GivenBack:
                ASSERT_EQ(hoarder->Program().Script().Eval("hoard = null; 0", ignored), S_OK);
                break;
            case Room::PartyDissolved:
                hoarders->Dissolve();
                break;
            case Room::NextBattle:
                NewBattle();
                for (BattleUnit*& unit : waiting)
                    unit = Join(program.c_str());
                break;
            }
            Step();
            Step();
            for (BattleUnit* unit : waiting) {
                EXPECT_TRUE(unit->Program().Script().HasEngine()) << row;
                EXPECT_EQ(unit->Program().OnceCount(), 0u) << row;
            }
        }
    }
}

// Writes the program and a person of its name that runs it.
HRESULT WriteProgram(test::TableWorld& world, const std::string& name, const std::string& program)
{
    test::WriteText(world.folder, "Logic/" + name + ".xml", program);
    const std::string persons = "Data/Pason/" + name + ".xml";
    test::WriteText(world.folder, persons,
                    "<Pason><Pason name=\"" + name + "\"><Ex job=\"fighter\" logic=\"" + name + "\"/></Pason></Pason>");
    return world.pasons.LoadFile(persons);
}

// More units than one step's script time can serve, each with a heavy Once
// call and one that throws: a call the step cut short or kept from starting
// stays in the once-list and runs at a later step, once; the call that threw
// failed by itself and is not called again. Each init spends at least 20 ms
// in four cube roots of 5 ms, so a step of 300 ms serves at most 15 of them. The loops
// between the cube roots make the executor read the clock, so the init the
// step's time ends in is stopped before it counts its run, and comes again;
// one that ended past the step's time all the same counted it and is done.
// Its cut run counts toward a time-out until an init ends by itself, which
// the first of every later step does with the whole step's time: the cut
// runs never add up to the 150 ms of a time-out unless a busy machine kept
// each cube root of 5 ms from its end for another 32 ms, nor does an init run
// into the 300 ms limit.
TEST_F(BattleLogicTest, OnceCallsTheStepHadNoTimeForRunAtALaterStepOnce)
{
    ScriptHost::SetTimeLimit(300ms);
    const tests::SlowCubeRoots slow(5ms);
    ASSERT_EQ(WriteProgram(world, "starter", R"x(<Logic><Script lang="JavaScript"><![CDATA[
  var ran = 0, threw = 0;
  function init() { for (var i = 0; i < 4; ++i) { Math.cbrt(8); for (var j = 0; j < 100; ++j) {} } ++ran; }
  function fail() { ++threw; throw new Error('not yet'); }
  ]]></Script><Once><Eval func="init()"/><Function name="fail"/></Once></Logic>)x"),
              S_OK);
    constexpr int Units = 24;
    for (int n = 0; n < Units; ++n)
        ASSERT_NE(Join("starter"), nullptr);
    Step();
    ASSERT_LT(SumOf("ran"), Units);
    for (int step = 0; step < 200 && SumOf("ran") < Units; ++step)
        Step();
    Step();
    Step();
    for (const RefPtr<BattleUnit>& unit : battle.Units()) {
        Value ran;
        Value threw;
        ASSERT_EQ(unit->Program().Script().Eval("ran", ran), S_OK);
        ASSERT_EQ(unit->Program().Script().Eval("threw", threw), S_OK);
        EXPECT_EQ(ran.AsInt32(), 1) << unit->Id();
        EXPECT_EQ(threw.AsInt32(), 1) << unit->Id();
        EXPECT_EQ(unit->Program().OnceCount(), 0u) << unit->Id();
    }
}

// Units whose Script waits for room in the memory of all scripts, with no
// room for an engine or room for one but not for the table its code holds:
// their Once calls wait with the Script, and once room returns each runs
// once after the Script compiled.
TEST_F(BattleLogicTest, OnceCallsOfUnitsWaitingForScriptMemoryRunOnceRoomReturns)
{
    ScriptHost::SetMemoryTotal(8u << 20);
    // Ten tables compiling at once may take seconds in a slow build.
    ScriptHost::SetTimeLimit(std::chrono::minutes(1));
    const struct {
        const char* name;
        std::string code;
        const char* giveBack;
    } rows[] = {{"small_starter", "", "0"}, {"table_starter", TableCode(), "hoard.length -= 3"}};
    constexpr int Waiting = 10;
    for (const auto& [name, code, giveBack] : rows) {
        ASSERT_EQ(WriteProgram(world, name, R"(<Logic><Script lang="JavaScript">
  var ran = 0; function init() { ++ran; } )" + code + R"x(</Script><Once><Eval func="init()"/></Once></Logic>)x"),
                  S_OK);
        BattleUnit* hoarder = FillScriptMemory(giveBack);
        ASSERT_NE(hoarder, nullptr) << name;
        std::vector<BattleUnit*> waiting;
        for (int n = 0; n < Waiting; ++n)
            waiting.push_back(Join(name));
        testing::internal::CaptureStderr();
        Step();
        Step();
        testing::internal::GetCapturedStderr();
        for (BattleUnit* unit : waiting) {
            ASSERT_NE(unit, nullptr) << name;
            ASSERT_FALSE(unit->Program().Script().HasEngine()) << name;
        }
        Value ignored;
        ASSERT_EQ(hoarder->Program().Script().Eval("hoard = null; 0", ignored), S_OK) << name;
        for (int step = 0; step < 4; ++step)
            Step();
        for (BattleUnit* unit : waiting) {
            Value ran;
            ASSERT_EQ(unit->Program().Script().Eval("ran", ran), S_OK) << name;
            EXPECT_EQ(ran.AsInt32(), 1) << name;
            EXPECT_EQ(unit->Program().OnceCount(), 0u) << name;
        }
    }
}

} // namespace
} // namespace vorn2
