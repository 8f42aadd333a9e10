// Tests of behaviour programs: versions, compiling, the step, triggers and every element.

#include "battle/logic/Logic.h"
#include "battle/logic/LogicCache.h"
#include "battle/logic/ScriptLogic.h"
#include "battle/LogicFakeUnit.h"
#include "support/SlowCubeRoots.h"
#include "support/TempFolder.h"
#include "platform/Clock.h"
#include "platform/DataPath.h"
#include "platform/GameClock.h"
#include "xml/XmlNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

namespace vorn2 {
namespace {

using test::LogicFakeUnit;
using namespace std::chrono_literals;

XmlNode Root(const std::string& xml)
{
    XmlNode root;
    EXPECT_EQ(root.LoadXml(xml), S_OK) << xml;
    return root;
}

// Loads the program into the unit's own holder.
bool Load(LogicFakeUnit& unit, const std::string& xml)
{
    LogicContext context;
    return unit.program.LoadRoot(context, Root(xml));
}

TEST(LogicVersionTest, MajorAndMinorUpToOneZeroLoadWholeNumbersOnly)
{
    const struct {
        const char* ver;
        const char* stored;  // null: refused
    } cases[] = {
        {"1.0.7", "1.0.7"},         {"1.0.3", "1.0.3"},     {"0.9.9", "0.9.9"},       {"1.0.65535", "1.0.65535"},
        {nullptr, "0.0.0"},         {"1.1", nullptr},       {"2", nullptr},           {"1.1.0", nullptr},
        {"256.0.0", nullptr},       {"0.256.0", nullptr},   {"1.0.65536", nullptr},   {"-1.0.0", nullptr},
        {"257", nullptr},
        // Each part is a decimal whole number, and parts after the third are not read.
        {"1.0.3.5", "1.0.3"},       {"0.0.65535.5", "0.0.65535"}, {"1.4e-1", nullptr}, {"1e0", nullptr},
        {"1.0x", nullptr},          {" 1 . 0 . 2 ", "1.0.2"},
    };
    for (const auto& test : cases) {
        const std::string ver = test.ver ? std::string(" ver=\"") + test.ver + "\"" : "";
        const bool loads = test.stored != nullptr;
        LogicFakeUnit unit;
        EXPECT_EQ(Load(unit, "<Logic" + ver + "><Default/></Logic>"), loads) << ver;
        EXPECT_EQ(unit.program.HasProgram(), loads) << ver;
        EXPECT_EQ(unit.program.OnceCount(), loads ? 1u : 0u) << ver;
        if (loads) {
            EXPECT_EQ(unit.program.Version().ToText(), test.stored) << ver;
        }
    }
}

TEST(LogicCompileTest, UnknownAndMisspelledElementsDropTheirSubtree)
{
    LogicFakeUnit unit;
    // Names are compared case-sensitively: a "logic" root is no program.
    EXPECT_FALSE(Load(unit, R"(<logic><Default/></logic>)"));
    EXPECT_FALSE(unit.program.HasProgram());

    ASSERT_TRUE(Load(unit, R"(<Logic>text<!-- note --><default/><Wait><Default/></Wait><Job><Default/></Job></Logic>)"));
    unit.program.Run(unit);
    // Only the Job reached the once-list; it moved its one child into the job-list.
    EXPECT_EQ(unit.program.OnceCount(), 0u);
    EXPECT_EQ(unit.program.JobCount(), 1u);
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"default"}));
}

TEST(LogicCompileTest, RefusedAttributesLeaveANodeWithoutChildren)
{
    const struct {
        const char* element;
        bool result;
    } cases[] = {
        {R"(<Action type="move"><Action type="attack"/></Action>)", true},
        {R"(<Action type="wait"><Action type="attack"/></Action>)", true},
        {R"(<Action type="damege"><Action type="attack"/></Action>)", true},
        {R"(<Action type="fly"><Action type="attack"/></Action>)", true},
        {R"(<Action type="waza" waza="unknown"><Action type="attack"/></Action>)", false},
        {R"(<Trigger type="sleep"><Action type="attack"/></Trigger>)", true},
        {R"(<ExtraAttack wep="0"><Action type="attack"/></ExtraAttack>)", false},
        {R"(<Eval><Action type="attack"/></Eval>)", true},
        {R"(<Script>var x = 1;</Script>)", false},
        {R"(<Script lang="JScript"/>)", false},
    };
    for (const auto& test : cases) {
        LogicFakeUnit unit;
        ASSERT_TRUE(Load(unit, std::string("<Once>") + test.element + "</Once>"));
        unit.program.Run(unit);
        EXPECT_EQ(unit.program.OnceCount(), test.result ? 0u : 1u) << test.element;
        for (const std::string& act : unit.acts)
            EXPECT_NE(act, "attack") << test.element;
        EXPECT_EQ(unit.program.HasTrigger(TriggerDead), false);
    }
}

TEST(LogicCompileTest, NestingDeeperThanTheLimitCompilesToNothing)
{
    std::string deep;
    for (int n = 0; n < LogicContext::MaxDepth + 5; ++n)
        deep += "<Choice>";
    for (int n = 0; n < LogicContext::MaxDepth + 5; ++n)
        deep += "</Choice>";
    LogicContext context;
    XmlNode root;
    // The XML layer may refuse such a document itself; either way no crash.
    if (SUCCEEDED(root.LoadXml(deep))) {
        EXPECT_TRUE(LogicNode::Create(context, root));
        EXPECT_EQ(context.depth, 0);
    }
    context.depth = LogicContext::MaxDepth;
    EXPECT_FALSE(LogicNode::Create(context, Root("<Choice/>")));
}

TEST(LogicRunTest, OnceNodesLeaveWhenTrueAndJobsStay)
{
    LogicFakeUnit unit;
    ASSERT_TRUE(Load(unit, R"(<Logic ver="1.0.0">
        <Hp p="50"><Action type="recover"/></Hp>
        <Once><Action type="stop"/></Once>
        <Job><Action type="attack"/></Job>
      </Logic>)"));
    unit.program.Run(unit);
    // The root and its Once and Job moved their children on; the Once's
    // Action ran in the same pass and left; the Hp waits for low HP.
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"idle", "attack"}));
    EXPECT_EQ(unit.program.OnceCount(), 1u);
    EXPECT_EQ(unit.program.JobCount(), 1u);

    unit.acts.clear();
    unit.hp = 50.0f;
    unit.program.Run(unit);
    unit.program.Run(unit);
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"rest", "attack", "attack"}));
    EXPECT_EQ(unit.program.OnceCount(), 0u);
}

TEST(LogicRunTest, AJobRootFillsTheJobListInTheFirstStep)
{
    LogicFakeUnit unit;
    ASSERT_TRUE(Load(unit, R"(<Job><Action type="attack"/><Default/></Job>)"));
    unit.program.Run(unit);
    EXPECT_EQ(unit.program.OnceCount(), 0u);
    EXPECT_EQ(unit.program.JobCount(), 2u);
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"attack", "default"}));
}

TEST(LogicRunTest, UnitsOfOneProgramShareNodesButNotLists)
{
    Logic compiled;
    LogicContext context;
    ASSERT_TRUE(compiled.LoadRoot(context, Root(R"(<Logic><Once><Action type="attack"/></Once></Logic>)")));
    LogicFakeUnit first(1);
    LogicFakeUnit second(2);
    first.program.CopyProgram(compiled);
    second.program.CopyProgram(compiled);
    first.program.Run(first);
    EXPECT_EQ(first.program.OnceCount(), 0u);
    EXPECT_EQ(compiled.OnceCount(), 1u);
    second.program.Run(second);
    EXPECT_EQ(second.acts, (std::vector<std::string>{"attack"}));
}

TEST(LogicRunTest, ChoiceStopsAtTheFirstTrueChildWhileOtherNodesRunAll)
{
    LogicFakeUnit unit;
    unit.gauge = LogicUnit::GaugeFull;
    ASSERT_TRUE(Load(unit, R"(<Job>
        <Choice><ActOk><Action type="attack"/></ActOk><Default/></Choice>
        <InBattle><ActOk/><Default/></InBattle>
      </Job>)"));
    unit.engaged = true;
    unit.program.Run(unit);
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"attack", "default"}));
    unit.acts.clear();
    unit.busy = true;
    unit.program.Run(unit);
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"default", "default"}));
}

// One condition element over a unit; its one child records whether it ran.
struct ConditionCase {
    const char* element;
    std::function<void(LogicFakeUnit&)> setUp;
    bool result;
    bool childRan;
};

void CheckConditions(const std::vector<ConditionCase>& cases)
{
    for (const ConditionCase& test : cases) {
        LogicFakeUnit unit;
        test.setUp(unit);
        const std::string element = test.element;
        const std::string name = element.substr(1, element.find(' ') - 1);
        const std::string xml = element.substr(0, element.rfind("/>")) + R"(><Event tag="child"/></)" + name + ">";
        LogicContext context;
        RefPtr<LogicNode> node = LogicNode::Create(context, Root(xml));
        ASSERT_TRUE(node) << xml;
        EXPECT_EQ(node->Evaluate(unit), test.result) << xml;
        EXPECT_EQ(!unit.acts.empty(), test.childRan) << xml;
    }
}

TEST(LogicConditionTest, HpMpStateRangeInBattleAndActOk)
{
    auto hp = [](float value) { return [value](LogicFakeUnit& u) { u.hp = value; }; };
    auto mp = [](float value) { return [value](LogicFakeUnit& u) { u.mp = value; }; };
    CheckConditions({
        {R"(<Hp p="50" />)", hp(50.0f), true, true},
        {R"(<Hp p="50" />)", hp(50.5f), false, false},
        {R"(<Hp p="50" rev="1" />)", hp(50.0f), false, false},
        {R"(<Hp p="50" rev="1" />)", hp(50.5f), true, true},
        {R"(<Hp p="30" />)", [](LogicFakeUnit& u) { u.hpMax = 0.0f; }, true, false},
        {R"(<Mp p="25" />)", mp(10.0f), true, true},
        {R"(<Mp p="25" />)", mp(10.5f), false, false},
        {R"(<State act="attack" />)", [](LogicFakeUnit& u) { u.state = 2; }, true, true},
        {R"(<State act="attack" />)", [](LogicFakeUnit& u) { u.state = 0; }, false, false},
        {R"(<State act="nothing" />)", [](LogicFakeUnit& u) { u.state = 6; }, true, true},
        // An unknown special tests only for the special state.
        {R"(<State act="attack" special="unknown" />)", [](LogicFakeUnit& u) { u.state = 5; }, true, true},
        {R"(<State act="attack" special="unknown" />)", [](LogicFakeUnit& u) { u.state = 2; }, false, false},
        {R"(<InBattle />)", [](LogicFakeUnit& u) { u.engaged = true; }, true, true},
        {R"(<InBattle />)", [](LogicFakeUnit&) {}, false, false},
        {R"(<ActOk />)", [](LogicFakeUnit& u) { u.gauge = 80000.0f; }, true, true},
        {R"(<ActOk />)", [](LogicFakeUnit& u) { u.gauge = 79999.0f; }, false, false},
        {R"(<ActOk />)", [](LogicFakeUnit& u) { u.gauge = 80000.0f; u.busy = true; }, false, false},
        {R"(<Range enemy="-10" />)", [](LogicFakeUnit& u) { u.hasEnemy = true; u.enemyDistanceSq = 100.0f; }, true, true},
        {R"(<Range enemy="10" />)", [](LogicFakeUnit& u) { u.hasEnemy = true; u.enemyDistanceSq = 100.5f; }, false, false},
        {R"(<Range enemy="10" />)", [](LogicFakeUnit&) {}, false, false},
        {R"(<Range hit="1" />)", [](LogicFakeUnit& u) { u.canReach = true; }, true, true},
        {R"(<Range hit="1" />)", [](LogicFakeUnit&) {}, false, false},
        {R"(<Range hit="1" />)", [](LogicFakeUnit& u) { u.hp = 0.0f; }, true, false},
    });
}

TEST(LogicActionTest, ActionsActUnlessBusyOrDead)
{
    const struct {
        const char* element;
        bool busy;
        float hp;
        bool result;
        std::vector<std::string> acts;
    } cases[] = {
        {R"(<Action type="attack"><Event tag="c"/></Action>)", false, 10.0f, true, {"attack", "event c"}},
        {R"(<Action type="attack"><Event tag="c"/></Action>)", true, 10.0f, false, {}},
        {R"(<Action type="attack"><Event tag="c"/></Action>)", false, 0.0f, true, {}},
        {R"(<Action type="stop"/>)", false, 10.0f, true, {"idle"}},
        {R"(<Action type="recover"/>)", true, 10.0f, false, {}},
        {R"(<Action type="dead"/>)", true, 10.0f, true, {"selfdestruct"}},
        {R"(<ExtraAttack wep="5"><Event tag="c"/></ExtraAttack>)", false, 10.0f, true, {"attack 5", "event c"}},
        {R"(<ExtraAttack wep="6"/>)", false, 10.0f, false, {}},
        {R"(<ExtraAttack wep="5"/>)", true, 10.0f, false, {}},
        {R"(<Default><Event tag="c"/></Default>)", false, 10.0f, true, {"default"}},
        {R"(<Event tag="none"><Nothing/></Event>)", false, 10.0f, false, {"event none"}},
    };
    for (const auto& test : cases) {
        LogicFakeUnit unit;
        unit.busy = test.busy;
        unit.hp = test.hp;
        LogicContext context;
        RefPtr<LogicNode> node = LogicNode::Create(context, Root(test.element));
        ASSERT_TRUE(node) << test.element;
        EXPECT_EQ(node->Evaluate(unit), test.result) << test.element;
        EXPECT_EQ(unit.acts, test.acts) << test.element;
    }
}

TEST(LogicTriggerTest, TriggersKeepTheirNodeAndFireAgain)
{
    LogicFakeUnit unit;
    EXPECT_FALSE(unit.program.Fire(TriggerDead, unit));
    EXPECT_FALSE(unit.program.SetTrigger(0, nullptr));
    ASSERT_TRUE(Load(unit, R"(<Logic><Trigger type="dead"><Event tag="fell"/></Trigger>
        <Trigger type="antimagic"><Event tag="resisted"/></Trigger></Logic>)"));
    unit.program.Run(unit);
    EXPECT_TRUE(unit.program.HasTrigger(TriggerDead));
    EXPECT_TRUE(unit.program.HasTrigger(TriggerAntimagic));
    EXPECT_FALSE(unit.program.HasTrigger(TriggerLevup));
    EXPECT_TRUE(unit.program.Fire(TriggerDead, unit));
    EXPECT_TRUE(unit.program.Fire(TriggerDead, unit));
    EXPECT_FALSE(unit.program.Fire(8, unit));
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"event fell", "event fell"}));
    EXPECT_EQ(LogicTriggerSlot("levup"), TriggerLevup);
    EXPECT_EQ(LogicTriggerSlot("Dead"), 0);
}

// A trigger whose children replace its own slot keeps running on the node it started with.
TEST(LogicTriggerTest, ATriggerReplacingItselfWhileFiringIsHeld)
{
    LogicFakeUnit unit;
    Logic compiled;
    LogicContext context;
    ASSERT_TRUE(compiled.LoadRoot(context, Root(R"(<Logic><Trigger type="dead"><Event tag="a"/></Trigger></Logic>)")));
    unit.program.CopyProgram(compiled);
    unit.program.Run(unit);
    RefPtr<LogicNode> other = LogicNode::Create(context, Root(R"(<Trigger type="dead"><Event tag="b"/></Trigger>)"));
    bool replaced = false;
    unit.onEvent = [&] {
        if (!std::exchange(replaced, true))
            other->Evaluate(unit);
    };
    // The only other holder of the first trigger goes: the slot holds the last reference.
    compiled = Logic();
    EXPECT_TRUE(unit.program.Fire(TriggerDead, unit));
    EXPECT_TRUE(unit.program.Fire(TriggerDead, unit));
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"event a", "event b"}));
}

class LogicScriptTest : public ::testing::Test {
protected:
    void TearDown() override { ScriptHost::SetTimeLimit(ScriptTimeout); }

    // The unit's program with a script of this code and the given element after it.
    void LoadWithScript(const std::string& code, const std::string& element)
    {
        ASSERT_TRUE(Load(unit, R"(<Logic><Script lang="JavaScript"><![CDATA[)" + code + "]]></Script><Job>" +
                                   element + "</Job></Logic>"));
    }

    LogicFakeUnit unit;
};

TEST_F(LogicScriptTest, FalseSuppressesTheChildrenAndOtherAnswersDoNot)
{
    const struct {
        const char* answer;
        bool children;
    } cases[] = {
        {"false", false}, {"0", true}, {"true", true}, {"null", true}, {"undefined", true},
        {"{}", true}, {"''", true}, {"nothing()", true}, {"'<broken'", true},
        {"'<Action type=\"stop\"/>'", true}, {"'<Hp p=\"10\"/>'", false},
    };
    for (const auto& test : cases) {
        unit.acts.clear();
        unit.program = Logic(7);
        LoadWithScript(std::string("function decide() { return ") + test.answer + "; }",
                       R"(<Function name="decide"><Event tag="child"/></Function>)");
        unit.program.Run(unit);
        const bool ran = !unit.acts.empty() && unit.acts.back() == "event child";
        EXPECT_EQ(ran, test.children) << test.answer;
    }
}

TEST_F(LogicScriptTest, ASameAnswerIsCompiledOnceAndAChangedOneAgain)
{
    LogicContext context;
    ScriptLogic answers(context);
    for (const char* text : {"<Action type=\"stop\"/>", "<Action type=\"stop\"/>", "<Default/>", "<Action type=\"stop\"/>"})
        EXPECT_TRUE(answers.Evaluate(unit, text));
    EXPECT_EQ(answers.CompileCount(), 3);
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"idle", "idle", "default", "idle"}));
    // Nothing or no program is no objection.
    EXPECT_TRUE(answers.Evaluate(unit, ""));
    EXPECT_TRUE(answers.Evaluate(unit, "<Unknown/>"));
}

TEST_F(LogicScriptTest, AnswersAreReadWithoutEntitiesOrTheirOwnEncoding)
{
    LogicContext context;
    ScriptLogic answers(context);
    // The text is the engine's own: a declared encoding does not change it.
    EXPECT_TRUE(answers.Evaluate(unit, "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Action type=\"stop\"/>"));
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"idle"}));
    // No file behind an entity is read into the program.
    answers.Evaluate(unit, "<!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Event tag=\"&x;\"/>");
    for (const std::string& act : unit.acts)
        EXPECT_EQ(act.find("root"), std::string::npos) << act;
}

TEST_F(LogicScriptTest, ArgumentsFollowTheDataKindsThenTheVariables)
{
    unit.variables["gold"] = Value(int32_t{250});
    LoadWithScript("var got = ''; function see() { got = Array.prototype.join.call(arguments, ','); return true; }"
                   "function info(a, b, c) { return a + '/' + b + '/' + c == 'archer/12/undefined'; }",
                   R"(<Function name="see" data="id/foo/time/army/name" params="gold/none"/>)"
                   R"(<CharaInfo func="info" base="name/level/unknown"><Event tag="info"/></CharaInfo>)");
    unit.program.Run(unit);
    Value got;
    ASSERT_EQ(unit.program.Script().Eval("got", got), S_OK);
    EXPECT_EQ(got.AsText(), "7,1234,user,archer,250,");
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"event info"}));
}

// Code in a CDATA section runs as it is written: its line breaks end
// comments and statements, and its runs of spaces stay.
TEST_F(LogicScriptTest, CodeInCdataRunsAsWritten)
{
    const struct {
        const char* what;
        const char* code;
        const char* answer;
    } cases[] = {
        {"a comment line before the function", "// the answer\nfunction answer() { return 'commented'; }",
         "commented"},
        {"statements ended by line breaks alone", "var a = 'line'\nvar b = 'breaks'\nfunction answer() { return a + b }",
         "linebreaks"},
        {"a text literal of three spaces", "function answer() {\n  return '[   ]'\n}", "[   ]"},
    };
    for (const auto& c : cases) {
        unit.program = Logic(7);
        LoadWithScript(c.code, R"x(<Eval func="answer()"/>)x");
        unit.program.Run(unit);
        Value answer;
        EXPECT_EQ(unit.program.Script().Eval("answer()", answer), S_OK) << c.what;
        EXPECT_EQ(answer.AsText(), c.answer) << c.what;
    }
}

TEST_F(LogicScriptTest, ARefusedLanguageKeepsTryingAndKeepsTheOldEngine)
{
    ASSERT_TRUE(Load(unit, R"(<Logic><Script lang="JScript">var v = 1;</Script>
        <Script lang="VBScript">Dim v</Script><Script lang="JScript">syntax error (</Script></Logic>)"));
    for (int step = 0; step < 3; ++step)
        unit.program.Run(unit);
    EXPECT_EQ(unit.program.OnceCount(), 2u);
    Value v;
    ASSERT_EQ(unit.program.Script().Eval("v", v), S_OK);
    EXPECT_EQ(v.AsDouble(), 1.0);
}

TEST_F(LogicScriptTest, AScriptAnsweringItselfForeverEndsAtTheDepthLimit)
{
    LoadWithScript("var calls = 0; function again() { ++calls; return '<Function name=\"again\"/>'; }",
                   R"(<Function name="again"><Event tag="never"/></Function>)");
    testing::internal::CaptureStderr();
    unit.program.Run(unit);
    unit.program.Run(unit);
    const std::string said = testing::internal::GetCapturedStderr();
    // Each answer is one level deeper; the one past the limit is false, and
    // so is every answer around it.
    Value calls;
    ASSERT_EQ(unit.program.Script().Eval("calls", calls), S_OK);
    EXPECT_EQ(calls.AsDouble(), 2.0 * LogicNode::MaxEvaluationDepth);
    EXPECT_TRUE(unit.acts.empty());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("deeper than"), std::string::npos) << said;
}

// Each answer nests elements of its own, so the depths multiply: elements
// and answers count together against one limit.
TEST_F(LogicScriptTest, AnswersNestingElementsAroundTheirCallerEndAtTheDepthLimit)
{
    const struct {
        const char* name;
        const char* attributes;
        int count;
    } wrappers[] = {{"Function", R"( name="yes")", 100}, {"Choice", "", 250}};
    for (const auto& wrapper : wrappers) {
        std::string answer;
        for (int n = 0; n < wrapper.count; ++n)
            answer += std::string("<") + wrapper.name + wrapper.attributes + ">";
        answer += R"x(<Eval func="again()"/>)x";
        for (int n = 0; n < wrapper.count; ++n)
            answer += std::string("</") + wrapper.name + ">";
        unit.program = Logic(7);
        LoadWithScript("var calls = 0; function yes() { return true; } function again() { ++calls; return '" + answer +
                           "'; }",
                       R"x(<Eval func="again()"><Event tag="never"/></Eval>)x");
        testing::internal::CaptureStderr();
        unit.program.Run(unit);
        const std::string said = testing::internal::GetCapturedStderr();
        Value calls;
        ASSERT_EQ(unit.program.Script().Eval("calls", calls), S_OK);
        EXPECT_EQ(calls.AsInt32(), (LogicNode::MaxEvaluationDepth - 1) / (wrapper.count + 1) + 1) << wrapper.name;
        EXPECT_TRUE(unit.acts.empty()) << wrapper.name;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

TEST_F(LogicScriptTest, ARunawayScriptEndsAtTheLimitAndItsChildrenRun)
{
    ScriptHost::SetTimeLimit(50ms);
    LoadWithScript("function spin() { while (true) {} }", R"(<Function name="spin"><Event tag="after"/></Function>)");
    const auto start = std::chrono::steady_clock::now();
    unit.program.Run(unit);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"event after"}));
}

// The answers of one call nest two calls each until the ninth level: 511
// calls, the last of which decides.
TEST_F(LogicScriptTest, ATreeOf511CallsGivesItsAnswer)
{
    LoadWithScript("var calls = 0; function t(d, last) { ++calls;"
                   "  if (d == 8) return last ? '<Action type=\"stop\"/>' : false;"
                   "  return '<Choice><Eval func=\"t(' + (d + 1) + ', false)\"/>"
                   "<Eval func=\"t(' + (d + 1) + ', ' + last + ')\"/></Choice>'; }",
                   R"x(<Eval func="t(0, true)"><Event tag="answer"/></Eval>)x");
    testing::internal::CaptureStderr();
    unit.program.Run(unit);
    const std::string said = testing::internal::GetCapturedStderr();
    Value calls;
    ASSERT_EQ(unit.program.Script().Eval("calls", calls), S_OK);
    EXPECT_EQ(calls.AsInt32(), 511);
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"idle", "event answer"}));
    EXPECT_EQ(said, "");
}

// A loop that the step's spent script time cuts short at every step would
// cost the whole step every time: its cut runs add up to a time-out, also
// when the loop is called by a new text at every step, whose cut runs add up
// over the texts; the third such time-out ends the program's scripts.
TEST_F(LogicScriptTest, ALoopCutShortAtEveryStepTimesOutOnceItsCutRunsAddUp)
{
    // The first unit spends 70 % of the limit in cube roots of a millisecond
    // each, so that the loop after it is cut short at every step after less
    // than half.
    const std::string busy = "function busy(n) { for (var i = 0; i < n; ++i) Math.cbrt(8); return true; }";
    const int loops = 70;
    const tests::SlowCubeRoots slow;
    ScriptHost::SetTimeLimit(100ms);

    const struct {
        const char* code;
        const char* element;
        const char* told;
        long lines;
    } cases[] = {
        {"var spun = 0; function spin() { ++spun; for (;;) {} }", R"(<Function name="spin"/>)",
         "function spin ran past the time limit", 1},
        {"var spun = 0, n = 0; function next() { return '<Eval func=\"h(' + ++n + ')\"/>'; }"
         "function h(k) { ++spun; for (;;) {} }",
         R"(<Function name="next"/>)", "3 of its script calls ran past the time limit", 4},
    };
    for (const auto& test : cases) {
        LogicFakeUnit first(1);
        ASSERT_TRUE(Load(first, R"(<Logic><Script lang="JavaScript"><![CDATA[)" + busy +
                                    R"(]]></Script><Job><Eval func="busy()" + std::to_string(loops) +
                                    R"x()"/></Job></Logic>)x"));
        unit.program = Logic(7);
        LoadWithScript(test.code, test.element);
        std::vector<int> spun;
        testing::internal::CaptureStderr();
        // Steps enough for the cut runs to add up also where a loaded
        // machine leaves the loop only a few milliseconds of each step.
        for (int step = 0; step < 20; ++step) {
            {
                const ScriptHost::StepBudget budget;
                first.program.Run(first);
                unit.program.Run(unit);
            }
            Value count;
            unit.program.Script().Eval("spun", count);
            spun.push_back(count.AsInt32());
        }
        const std::string said = testing::internal::GetCapturedStderr();
        // Called no more in the last steps.
        EXPECT_EQ(spun[spun.size() - 2], spun.back()) << test.code;
        const size_t at = said.find(test.told);
        EXPECT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(test.told, at + 1), std::string::npos) << said;
        // Lines about the unit's program: a busy loop slowed down by other work may time out too.
        std::istringstream lines(said);
        long count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.find("busy") == std::string::npos ? 1 : 0;
        EXPECT_EQ(count, test.lines) << said;
    }
}

uint32_t fakeNow = 0;

// Top-level code that times out would cost the time limit at every step: the
// unit's engine runs it once; code that fails otherwise is tried again, also
// when what it threw is larger than the engine could copy.
TEST_F(LogicScriptTest, TopLevelCodeThatTimedOutIsNotRunAgain)
{
    const struct {
        const char* firstStep;
        bool runsAgain;
        const char* told;
    } cases[] = {
        {"while (true) {}", false, "a Script ran past the time limit"},
        {"throw new Error('not yet');", true, "its Script was refused: Error: not yet (line 1)"},
        {"missing();", true, "its Script was refused: ReferenceError: identifier 'missing' undefined (line 1)"},
        {"throw new Error('y'.repeat(6 * 1024 * 1024));", true, "its Script was refused: Error: yyyyyyyyyy"},
        {"throw 'y'.repeat(6 * 1024 * 1024);", true, "its Script was refused: yyyyyyyyyy"},
    };
    SetTimerSource([] { return fakeNow; });
    for (const auto& test : cases) {
        // The endless row ends at a short limit; the others have room for a
        // slow build on a busy machine to copy megabytes.
        ScriptHost::SetTimeLimit(test.runsAgain ? 60000ms : 50ms);
        // Date.now() reads the game clock: 0 in the first step, then later.
        fakeNow = 0;
        GameClock clock;
        clock.Start();
        GameClock::SetCurrent(&clock);
        unit.program = Logic(7);
        unit.acts.clear();
        LoadWithScript(std::string("if (Date.now() == 0) { ") + test.firstStep + " } var ready = true;",
                       R"(<Eval func="ready"><Event tag="job"/></Eval>)");
        testing::internal::CaptureStderr();
        unit.program.Run(unit);
        fakeNow = 1000;
        clock.Advance();
        unit.program.Run(unit);
        unit.program.Run(unit);
        const std::string said = testing::internal::GetCapturedStderr();
        GameClock::SetCurrent(nullptr);
        // The other elements go on either way.
        EXPECT_EQ(unit.acts, (std::vector<std::string>(3, "event job"))) << test.firstStep;
        EXPECT_EQ(unit.program.Script().HasEngine(), test.runsAgain) << test.firstStep;
        EXPECT_EQ(unit.program.OnceCount(), test.runsAgain ? 0u : 1u) << test.firstStep;
        // One line: the time-out, or why the Script was refused in the first step.
        EXPECT_NE(said.find(test.told), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    SetTimerSource(nullptr);
}

// The lines that quote a timed-out call's expression or function name, both
// from the program's file, show its control characters as escapes.
TEST_F(LogicScriptTest, ATimedOutCallIsQuotedInert)
{
    ScriptHost::SetTimeLimit(50ms);
    LoadWithScript("var spin = function () { for (;;) {} }; this['s\\u007fpin'] = spin;",
                   R"x(<Eval func="spin(&#10;)"/><Function name="s&#x7F;pin"/>)x");
    testing::internal::CaptureStderr();
    unit.program.Run(unit);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the script expression \"spin(\\x0A)\" ran past the time limit"), std::string::npos) << said;
    EXPECT_NE(said.find("the script function s\\x7Fpin ran past the time limit"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

class LogicCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = GameFolder();
        folder.Write("Logic/Archer.xml", R"(<Logic ver="1.0.3"><Default/></Logic>)");
        folder.Write("Logic/old.xml", R"(<Logic ver="1.1"><Default/></Logic>)");
        folder.Write("System/System.xml", R"(<Logic><Default/></Logic>)");
        SetGameFolder(folder.Path());
    }
    void TearDown() override { SetGameFolder(previous); }

    tests::TempFolder folder;
    std::filesystem::path previous;
    LogicCache cache;
};

TEST_F(LogicCacheTest, NamesResolveInsideLogicOnlyAndCaseInsensitively)
{
    const Logic* archer = cache.Get("archer");
    ASSERT_TRUE(archer);
    EXPECT_EQ(archer->Version().ToText(), "1.0.3");
    EXPECT_EQ(cache.Get("archer"), archer);
    for (const char* refused : {"old", "missing", "", "../System/System", "..\\System\\System", "/etc/passwd",
                                "sub/../../System/System", "C:System"})
        EXPECT_FALSE(cache.Get(refused)) << refused;
    // A failed name is tried again.
    folder.Write("Logic/missing.xml", R"(<Logic/>)");
    EXPECT_TRUE(cache.Get("missing"));
}

TEST_F(LogicCacheTest, LinksLeadingOutOfLogicAreRefused)
{
    tests::TempFolder outside;
    const std::filesystem::path program = outside.Write("stolen.xml", R"(<Logic><Default/></Logic>)");
    namespace fs = std::filesystem;
    fs::create_symlink(program, folder.Path() / "Logic/file-link.xml");
    fs::create_directory_symlink(outside.Path(), folder.Path() / "Logic/folder-link");
    fs::create_symlink(folder.Path() / "System/System.xml", folder.Path() / "Logic/system-link.xml");
    fs::create_symlink(folder.Path() / "Logic/Archer.xml", folder.Path() / "Logic/inside-link.xml");
    for (const char* refused : {"file-link", "folder-link/stolen", "system-link"})
        EXPECT_FALSE(cache.Get(refused)) << refused;
    // A link that stays inside Logic/ is followed.
    EXPECT_TRUE(cache.Get("inside-link"));
}

// Programs nest up to the language's own limit before the XML reader's; a file
// past the reader's is refused with its name on stderr.
TEST_F(LogicCacheTest, ProgramsNestToTheirOwnLimitBeforeTheReadersAndARefusalIsSaid)
{
    struct Case {
        const char* name;
        int depth; // elements, the root included
        bool loads;
    };
    const Case cases[] = {{"deep", 300, true}, {"deepest", LogicContext::MaxDepth + 1, true},
                          {"toodeep", MaxXmlNesting + 1, false}};
    for (const Case& c : cases) {
        std::string text = R"(<Logic ver="1.0.0">)";
        for (int n = 0; n < c.depth - 2; ++n)
            text += "<Choice>";
        text += "<Default/>";
        for (int n = 0; n < c.depth - 2; ++n)
            text += "</Choice>";
        folder.Write("Logic/" + std::string(c.name) + ".xml", text + "</Logic>");
        testing::internal::CaptureStderr();
        EXPECT_EQ(cache.Get(c.name) != nullptr, c.loads) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("Logic/" + std::string(c.name) + ".xml: refused by the XML reader") != std::string::npos,
                  !c.loads)
            << said;
    }
}

// An answer that calls its script twice doubles the calls at every level, and
// the depth bound only turns them back: the run's work ends them, said once
// for all the program's units.
TEST_F(LogicCacheTest, AnAnswerCallingItsScriptTwiceEndsAtTheRunsWorkAndNamesTheFileOnce)
{
    // Stops doubling by itself only far past the bound.
    folder.Write("Logic/doubling.xml", R"x(<Logic><Script lang="JavaScript"><![CDATA[
        var calls = 0;
        function f() { ++calls; return calls > 40000 ? false : '<Choice><Eval func="f()"/><Eval func="f()"/></Choice>'; }
        ]]></Script><Job><Eval func="f()"><Event tag="after"/></Eval></Job></Logic>)x");
    const Logic* program = cache.Get("doubling");
    ASSERT_TRUE(program);
    LogicFakeUnit units[2] = {LogicFakeUnit(1), LogicFakeUnit(2)};
    testing::internal::CaptureStderr();
    for (int step = 0; step < 2; ++step) {
        for (LogicFakeUnit& unit : units) {
            if (step == 0)
                unit.program.CopyProgram(*program);
            unit.program.Run(unit);
        }
    }
    const std::string said = testing::internal::GetCapturedStderr();
    for (LogicFakeUnit& unit : units) {
        Value calls;
        ASSERT_EQ(unit.program.Script().Eval("calls", calls), S_OK);
        EXPECT_GT(calls.AsInt32(), 1000);
        EXPECT_LT(calls.AsInt32(), 2 * LogicNode::MaxRunWork);
        // The calls past the bound are empty answers: the first caller's children run.
        EXPECT_EQ(unit.acts, (std::vector<std::string>(2, "event after")));
    }
    // Once for the program: its run's work, and the depth its first calls reached.
    const std::string bound = "Logic/doubling.xml: one run of the program";
    const size_t told = said.find(bound);
    EXPECT_NE(told, std::string::npos) << said;
    EXPECT_EQ(said.find(bound, told + 1), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

} // namespace
} // namespace vorn2

namespace vorn2 {
namespace {

// The fixture program that uses every element of the language (also a seed of the reader's fuzz target).
TEST(LogicFixtureTest, TheProgramOfEveryElementRunsItsFirstStep)
{
    std::ifstream file(std::filesystem::path(VORN2_SOURCE_DIR) / "tests/fuzz/corpus/logic/all-elements.xml");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* name : {"State", "Hp", "Mp", "Choice", "Default", "Action", "Function", "Eval", "Event", "InBattle",
                             "ActOk", "Range", "Once", "ExtraAttack", "CharaInfo", "Trigger", "Job", "Logic", "Script"})
        EXPECT_TRUE(text.find(std::string("<") + name + " ") != std::string::npos ||
                    text.find(std::string("<") + name + ">") != std::string::npos ||
                    text.find(std::string("<") + name + "/>") != std::string::npos)
            << name;

    LogicFakeUnit unit;
    unit.gauge = LogicUnit::GaugeFull;
    unit.engaged = true;
    unit.hasEnemy = true;
    unit.enemyDistanceSq = 100.0f;
    unit.canReach = true;
    ASSERT_TRUE(Load(unit, text));
    EXPECT_EQ(unit.program.Version().ToText(), "1.0.9");
    unit.program.Run(unit);
    // Mp tries the unknown special; Eval's number lets its attack run; the
    // Choice reaches InBattle: the extra attack, the script's first answer
    // (a stop), CharaInfo's yes, and the veto that keeps the self-destruct.
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"special -1/0", "attack", "attack 5", "idle"}));
    EXPECT_EQ(unit.program.OnceCount(), 2u);
    EXPECT_EQ(unit.program.JobCount(), 1u);
    EXPECT_TRUE(unit.program.Script().HasEngine());
    EXPECT_TRUE(unit.program.HasTrigger(TriggerDead) && unit.program.HasTrigger(TriggerLevup));
    unit.acts.clear();
    EXPECT_TRUE(unit.program.Fire(TriggerDead, unit));
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"event fell"}));
}

// Steps whose script time another unit's script spent, where the Script
// cannot compile: the Once call waits for a step with time, its children
// with it, and then runs once; the Job call and the trigger's call give no
// answer and their children run at once, and the program says once that
// its trigger went without an answer.
TEST_F(LogicScriptTest, OnceCallsWaitForAStepWithScriptTimeWhileJobsAndTriggersGoOn)
{
    ScriptHost::SetTimeLimit(50ms);
    ScriptHost spinner;
    ASSERT_EQ(spinner.SetLanguage("JavaScript"), S_OK);
    ASSERT_EQ(spinner.AddCode("function spin() { for (;;) {} }"), S_OK);
    ASSERT_TRUE(Load(unit, R"(<Logic><Script lang="JavaScript">var calls = 0; function f() { ++calls; }</Script>
      <Once><Function name="f"><Event tag="once"/></Function></Once>
      <Job><Function name="f"><Event tag="job"/></Function></Job>
      <Trigger type="dead"><Function name="f"><Event tag="dead"/></Function></Trigger></Logic>)"));
    testing::internal::CaptureStderr();
    for (int step = 0; step < 2; ++step) {
        const ScriptHost::StepBudget budget;
        Value ignored;
        spinner.Run("spin", {}, ignored);
        ASSERT_TRUE(ScriptHost::IsStepSpent());
        unit.program.Run(unit);
        EXPECT_TRUE(unit.program.Fire(TriggerDead, unit));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"event job", "event dead", "event job", "event dead"}));
    EXPECT_EQ(unit.program.OnceCount(), 2u);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("a trigger's script call came when the battle step's script time was spent"),
              std::string::npos)
        << said;

    unit.acts.clear();
    {
        const ScriptHost::StepBudget budget;
        unit.program.Run(unit);
    }
    EXPECT_EQ(unit.acts, (std::vector<std::string>{"event once", "event job"}));
    EXPECT_EQ(unit.program.OnceCount(), 0u);
    Value calls;
    ASSERT_EQ(unit.program.Script().Eval("calls", calls), S_OK);
    EXPECT_EQ(calls.AsInt32(), 2);
}

} // namespace
} // namespace vorn2
