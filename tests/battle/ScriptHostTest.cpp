// Tests of the script host: languages, calls without an engine, results the Logic elements act on, time limit, seeds.

#include "battle/ScriptHost.h"
#include "platform/Random.h"
#include "platform/script/ScriptEngine.h"
#include "support/SlowCubeRoots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn2 {
namespace {

using namespace std::chrono_literals;

class ScriptHostTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ScriptHost::SetTimeLimit(ScriptTimeout);
        ScriptHost::SetMemoryTotal(ScriptMemoryTotal);
    }
};

TEST_F(ScriptHostTest, OffersJavaScriptUnderItsNamesInAnyCase)
{
    const struct {
        const char* language;
        HRESULT expected;
    } cases[] = {
        {"JavaScript", S_OK}, {"javascript", S_OK},         {"JScript", S_OK},           {"JSCRIPT", S_OK},
        {"ECMAScript", S_OK}, {"js", S_OK},                 {"VBScript", E_INVALIDARG},  {"", E_INVALIDARG},
        {"Java", E_INVALIDARG}, {"JavaScript ", E_INVALIDARG}, {"JScript.Encode", E_INVALIDARG},
    };
    for (const auto& test : cases) {
        ScriptHost host;
        EXPECT_EQ(host.SetLanguage(test.language), test.expected) << test.language;
        // A refused language makes no engine: the code has nowhere to go.
        EXPECT_EQ(host.AddCode("var x = 1;"), SUCCEEDED(test.expected) ? S_OK : E_PENDING) << test.language;
    }
}

TEST_F(ScriptHostTest, WithoutAnEngineEveryCallIsPendingAndEmpty)
{
    ScriptHost host;
    Value result(true);
    EXPECT_EQ(host.AddCode("var x = 1;"), E_PENDING);
    EXPECT_EQ(host.Eval("1+2", result), E_PENDING);
    EXPECT_TRUE(result.IsEmpty());
    result = Value(true);
    EXPECT_EQ(host.Run("f", {}, result), E_PENDING);
    EXPECT_TRUE(result.IsEmpty());
}

// What a Logic element tells apart: false, a text, and anything else.
TEST_F(ScriptHostTest, RunAnswersBoolTextOrOther)
{
    ScriptHost host;
    ASSERT_EQ(host.SetLanguage("JScript"), S_OK);
    ASSERT_EQ(host.AddCode("function decide(kind, hp) {"
                           "  if (kind == 'no') return false;"
                           "  if (kind == 'zero') return 0;"
                           "  if (kind == 'heal') return hp < 50 ? '<Action type=\"recover\"/>' : true;"
                           "  if (kind == 'fail') return missing();"
                           "}"),
              S_OK);
    const struct {
        const char* kind;
        int32_t hp;
        HRESULT expectedResult;
        Value::Kind expectedKind;
        std::string expectedText;
    } cases[] = {
        {"no", 0, S_OK, Value::Kind::Bool, "0"},
        {"zero", 0, S_OK, Value::Kind::Double, "0"},
        {"heal", 30, S_OK, Value::Kind::Text, "<Action type=\"recover\"/>"},
        {"heal", 80, S_OK, Value::Kind::Bool, "-1"},
        {"other", 0, S_OK, Value::Kind::Empty, ""},
        {"fail", 0, E_FAIL, Value::Kind::Empty, ""},
    };
    for (const auto& test : cases) {
        const std::vector<Value> arguments = {Value(test.kind), Value(test.hp)};
        Value result;
        EXPECT_EQ(host.Run("decide", arguments, result), test.expectedResult) << test.kind << test.hp;
        EXPECT_EQ(result.GetKind(), test.expectedKind) << test.kind << test.hp;
        EXPECT_EQ(result.AsText(), test.expectedText) << test.kind << test.hp;
    }
}

TEST_F(ScriptHostTest, TheTimeLimitEndsRunawayCodeAndTheEngineStillAnswers)
{
    ScriptHost::SetTimeLimit(50ms);
    ScriptHost host;
    ASSERT_EQ(host.SetLanguage("JavaScript"), S_OK);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host.AddCode("function spin() { while (true) {} } spin();"), script::E_SCRIPT_TIMEOUT);
    Value result(true);
    EXPECT_EQ(host.Eval("while(true){}", result), script::E_SCRIPT_TIMEOUT);
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_EQ(host.Run("spin", {}, result), script::E_SCRIPT_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_EQ(host.Eval("1+2", result), S_OK);
    EXPECT_EQ(result.AsInt32(), 3);
}

// A battle step gives the scripts of all units the time limit together: the
// first call of a step may use all of it as its own, the calls after it end
// at once, and the next step starts afresh.
TEST_F(ScriptHostTest, TheCallsOfAStepRunAtMostTheLimitTogether)
{
    ScriptHost::SetTimeLimit(100ms);
    ScriptHost spinner;
    ScriptHost other;
    for (ScriptHost* host : {&spinner, &other}) {
        ASSERT_EQ(host->SetLanguage("JavaScript"), S_OK);
        ASSERT_EQ(host->AddCode("function spin() { for (;;) {} } function answer() { return 7; }"), S_OK);
    }
    Value result;
    {
        const ScriptHost::StepBudget step;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(spinner.Run("spin", {}, result), script::E_SCRIPT_TIMEOUT);
        result = Value(true);
        EXPECT_EQ(other.Run("answer", {}, result), E_SCRIPT_STEP_SPENT);
        EXPECT_TRUE(result.IsEmpty());
        EXPECT_EQ(other.AddCode("var late = 1;"), E_SCRIPT_STEP_SPENT);
        EXPECT_EQ(spinner.Eval("1+2", result), E_SCRIPT_STEP_SPENT);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
        EXPECT_GE(ScriptHost::StepTimeSpent(), 100ms);
    }
    {
        const ScriptHost::StepBudget step;
        EXPECT_EQ(other.Run("answer", {}, result), S_OK);
        EXPECT_EQ(result.AsInt32(), 7);
    }
    // Outside a step each call has its own limit only.
    EXPECT_EQ(spinner.Run("spin", {}, result), script::E_SCRIPT_TIMEOUT);
    EXPECT_EQ(other.Run("answer", {}, result), S_OK);
}

TEST_F(ScriptHostTest, TheEnginesOfAllUnitsShareOneMemoryTotal)
{
    ScriptHost::SetMemoryTotal(6u << 20);
    // Room for a slow sanitizer build to fill the total.
    ScriptHost::SetTimeLimit(60s);
    std::vector<ScriptHost> units(3);
    for (ScriptHost& unit : units)
        ASSERT_EQ(unit.SetLanguage("JavaScript"), S_OK);
    size_t held = 0;
    for (ScriptHost& unit : units) {
        Value result;
        EXPECT_EQ(unit.Eval("var s = []; for (;;) s.push('x' + s.length);", result), E_OUTOFMEMORY);
        held += unit.MemoryUsed();
    }
    // The first unit's script filled the total long before its engine's own cap.
    EXPECT_LE(held, 6u << 20);
    EXPECT_GT(units[0].MemoryUsed(), 3u << 20);
    // A unit whose engine is replaced gives its memory back.
    ASSERT_EQ(units[0].Create(), S_OK);
    Value result;
    EXPECT_EQ(units[1].Eval("s = null; s = new Array(100000).join('x'); s.length", result), S_OK);
    EXPECT_EQ(result.AsInt32(), 99999);
}

TEST_F(ScriptHostTest, MathRandomFollowsTheGameSeedAndTheUnitWithoutTouchingTheBattleStream)
{
    auto draws = [](uint32_t gameSeed, int32_t unitId) {
        SeedRandom(gameSeed);
        ScriptHost host(unitId);
        EXPECT_EQ(host.SetLanguage("JavaScript"), S_OK);
        Value result;
        EXPECT_EQ(host.Eval("[Math.random(), Math.random(), Math.random()].join(',')", result), S_OK);
        return result.AsText();
    };
    EXPECT_EQ(draws(7, 1), draws(7, 1));
    EXPECT_NE(draws(7, 1), draws(7, 2));
    EXPECT_NE(draws(7, 1), draws(8, 1));

    SeedRandom(99);
    const int battleDraws[] = {Random(), Random()};
    SeedRandom(99);
    EXPECT_EQ(Random(), battleDraws[0]);
    {
        ScriptHost host(1);
        ASSERT_EQ(host.SetLanguage("JavaScript"), S_OK);
        Value ignored;
        ASSERT_EQ(host.Eval("for (var i = 0; i < 100; ++i) Math.random();", ignored), S_OK);
    }
    EXPECT_EQ(Random(), battleDraws[1]);
}

TEST_F(ScriptHostTest, CopiesShareTheEngineAndCreateMakesAFreshOne)
{
    ScriptHost host;
    ASSERT_EQ(host.SetLanguage("JavaScript"), S_OK);
    ASSERT_EQ(host.AddCode("var kills = 3;"), S_OK);
    ScriptHost copy = host;
    Value result;
    EXPECT_EQ(copy.Eval("++kills", result), S_OK);
    EXPECT_EQ(host.Eval("kills", result), S_OK);
    EXPECT_EQ(result.AsInt32(), 4);
    ASSERT_EQ(host.Create(), S_OK);
    EXPECT_EQ(host.Eval("typeof kills", result), S_OK);
    EXPECT_EQ(result.AsText(), "undefined");
    EXPECT_EQ(copy.Eval("kills", result), S_OK);
    EXPECT_EQ(result.AsInt32(), 4);
}

// A call that the step's script time ran out under was stopped, and comes
// again, or ran on to its own end, its work done. The late call is the first
// of a fresh engine: five cube roots in a loop of a few dozen instructions,
// which ends before the executor's first time check (as in the engine's test
// of calls that ran past their limit).
TEST_F(ScriptHostTest, ACallTheStepsTimeRanOutUnderWasStoppedOrEndedByItself)
{
    ScriptHost::SetTimeLimit(100ms);
    const tests::SlowCubeRoots slow(25ms);
    ScriptHost first;
    ScriptHost late;
    ASSERT_EQ(first.SetLanguage("JavaScript"), S_OK);
    ASSERT_EQ(first.AddCode("function spin() { for (;;) {} }"), S_OK);
    ASSERT_EQ(late.SetLanguage("JavaScript"), S_OK);
    Value result;
    {
        const ScriptHost::StepBudget step;
        ASSERT_EQ(first.Eval("Math.cbrt(8)", result), S_OK);
        result = Value(true);
        EXPECT_EQ(late.Eval("var x = 0; for (var i = 0; i < 5; ++i) x += Math.cbrt(8); var ended = 1; x", result),
                  E_SCRIPT_ENDED_PAST_STEP);
        EXPECT_TRUE(result.IsEmpty());
    }
    EXPECT_EQ(late.Eval("ended", result), S_OK);
    EXPECT_EQ(result.AsInt32(), 1);
    {
        const ScriptHost::StepBudget step;
        ASSERT_EQ(first.Eval("Math.cbrt(8)", result), S_OK);
        EXPECT_EQ(first.Run("spin", {}, result), E_SCRIPT_STEP_SPENT);
    }
}

} // namespace
} // namespace vorn2
