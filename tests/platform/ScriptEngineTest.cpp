// Tests of the JavaScript engine: results, arguments, time limit, memory cap, sandbox and determinism.

#include "base/Text.h"
#include "platform/Clock.h"
#include "platform/GameClock.h"
#include "platform/script/ScriptEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorn2::script {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<ScriptEngine> MakeEngine(EngineSettings settings = {})
{
    auto engine = CreateScriptEngine(settings);
    EXPECT_NE(engine, nullptr);
    return engine;
}

std::string Describe(const Value& value)
{
    switch (value.GetKind()) {
    case Value::Kind::Empty:
        return "empty";
    case Value::Kind::Bool:
        return value.AsInt32() ? "bool true" : "bool false";
    case Value::Kind::Double:
        return "number " + value.AsText();
    case Value::Kind::Text:
        return "text " + value.AsText();
    default:
        return "other";
    }
}

// One call into an engine; code added yields no result.
struct Attempt {
    const char* name;
    bool addsCode;
    std::function<HRESULT(ScriptEngine&, Value&)> call;
};

TEST(ScriptEngine, ResultsAreBoolNumberTextOrEmpty)
{
    const std::string japanese = Utf8ToCp932("弓兵");
    const struct {
        std::string expression;
        std::string expected;
    } cases[] = {
        {"1+2", "number 3"},
        {"0", "number 0"},
        {"0.5", "number 0.5"},
        {"1 < 2", "bool true"},
        {"false", "bool false"},
        {"'<Action type=\"attack\"/>'", "text <Action type=\"attack\"/>"},
        {"''", "text "},
        {"'" + japanese + "'", "text " + japanese},
        {"null", "empty"},
        {"undefined", "empty"},
        {"({a: 1})", "empty"},
        {"[1, 2]", "empty"},
    };
    auto engine = MakeEngine();
    for (const auto& test : cases) {
        Value result;
        EXPECT_EQ(engine->Eval(test.expression, result), S_OK) << test.expression;
        EXPECT_EQ(Describe(result), test.expected) << test.expression;
    }
}

TEST(ScriptEngine, ArgumentsArriveAsTheirScriptTypes)
{
    auto engine = MakeEngine();
    ASSERT_EQ(engine->AddCode("function show(x) { return typeof x + ' ' + x; }"), S_OK);
    const std::string japanese = Utf8ToCp932("魔導士");
    const struct {
        Value argument;
        std::string expected;
    } cases[] = {
        {Value(int32_t{-7}), "number -7"},
        {Value(1.5f), "number 1.5"},
        {Value(1234.25), "number 1234.25"},
        {Value(true), "boolean true"},
        {Value(japanese), "string " + japanese},
        {Value(), "undefined undefined"},
    };
    for (const auto& test : cases) {
        Value result;
        EXPECT_EQ(engine->Call("show", std::span(&test.argument, 1), result), S_OK);
        EXPECT_EQ(result.AsText(), test.expected);
    }
    const std::vector<Value> several = {Value(int32_t{2}), Value(3.0), Value("x")};
    ASSERT_EQ(engine->AddCode("function join(a, b, c) { return [a, b, c, arguments.length].join('/'); }"), S_OK);
    Value result;
    EXPECT_EQ(engine->Call("join", several, result), S_OK);
    EXPECT_EQ(result.AsText(), "2/3/x/3");
}

TEST(ScriptEngine, FailedCallsGiveEmptyAndTheEngineGoesOn)
{
    auto engine = MakeEngine();
    ASSERT_EQ(engine->AddCode("var calls = 0; function count() { return ++calls; }"), S_OK);
    const Attempt cases[] = {
        {"code with a syntax error", true, [](ScriptEngine& e, Value&) { return e.AddCode("function ("); }},
        {"code that throws", true, [](ScriptEngine& e, Value&) { return e.AddCode("calls = 100; throw 1;"); }},
        {"an expression with a syntax error", false, [](ScriptEngine& e, Value& r) { return e.Eval("1 +", r); }},
        {"an expression that throws", false, [](ScriptEngine& e, Value& r) { return e.Eval("undefinedName.x", r); }},
        {"a missing function", false, [](ScriptEngine& e, Value& r) { return e.Call("missing", {}, r); }},
        {"a global that is no function", false, [](ScriptEngine& e, Value& r) { return e.Call("calls", {}, r); }},
    };
    for (const auto& test : cases) {
        Value result(true);
        EXPECT_EQ(test.call(*engine, result), E_FAIL) << test.name;
        EXPECT_TRUE(result.IsEmpty() || test.addsCode) << test.name;
        Value after;
        EXPECT_EQ(engine->Call("count", {}, after), S_OK) << test.name;
    }
    // The throwing code ran up to its throw: globals it set stay.
    Value calls;
    EXPECT_EQ(engine->Eval("calls", calls), S_OK);
    EXPECT_EQ(calls.AsInt32(), 100 + 5);
}

TEST(ScriptEngine, GlobalsStayInTheirOwnEngine)
{
    auto first = MakeEngine();
    auto second = MakeEngine();
    ASSERT_EQ(first->AddCode("var hp = 10;"), S_OK);
    Value result;
    ASSERT_EQ(first->Eval("hp += 5", result), S_OK);
    EXPECT_EQ(first->Eval("hp", result), S_OK);
    EXPECT_EQ(result.AsInt32(), 15);
    EXPECT_EQ(second->Eval("typeof hp", result), S_OK);
    EXPECT_EQ(result.AsText(), "undefined");
}

TEST(ScriptEngine, RunawayCodeEndsAtTheTimeLimit)
{
    const Attempt cases[] = {
        {"adding code", true, [](ScriptEngine& e, Value&) { return e.AddCode("while (true) {}"); }},
        {"evaluating", false, [](ScriptEngine& e, Value& r) { return e.Eval("while (true) {}", r); }},
        {"a caught loop", false, [](ScriptEngine& e, Value& r) { return e.Eval("try { while (true) {} } catch (e) {} 7", r); }},
        {"calling", false, [](ScriptEngine& e, Value& r) { return e.Call("spin", {}, r); }},
        {"a pattern that backtracks", false,
         [](ScriptEngine& e, Value& r) { return e.Eval("/(a+)+b/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa')", r); }},
    };
    for (const auto& test : cases) {
        EngineSettings settings;
        settings.timeLimit = 50ms;
        auto engine = MakeEngine(settings);
        ASSERT_EQ(engine->AddCode("function spin() { for (;;) {} }"), S_OK);
        Value result(true);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(test.call(*engine, result), E_SCRIPT_TIMEOUT) << test.name;
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(result.IsEmpty() || test.addsCode) << test.name;
        EXPECT_GE(took, 50ms) << test.name;
        EXPECT_LT(took, 1500ms) << test.name;
        // The next call has a limit of its own.
        EXPECT_EQ(engine->Eval("1+2", result), S_OK) << test.name;
        EXPECT_EQ(result.AsInt32(), 3) << test.name;
    }
}

TEST(ScriptEngine, MemoryCapRefusesAndTheEngineSurvives)
{
    EngineSettings settings;
    settings.memoryCap = 2u << 20;
    auto engine = MakeEngine(settings);
    const char* greedy[] = {
        "var s = 'x'; while (true) s += s;",
        "var a = []; while (true) a.push({n: a.length});",
    };
    for (const char* code : greedy) {
        Value result(true);
        EXPECT_EQ(engine->Eval(code, result), E_OUTOFMEMORY) << code;
        EXPECT_TRUE(result.IsEmpty()) << code;
        EXPECT_LE(engine->MemoryUsed(), settings.memoryCap) << code;
        EXPECT_EQ(engine->Eval("s = a = null; 1+2", result), S_OK) << code;
        EXPECT_EQ(result.AsInt32(), 3) << code;
    }
    // A cap too small for the heap itself makes no engine.
    settings.memoryCap = 4096;
    EXPECT_EQ(CreateScriptEngine(settings), nullptr);
}

TEST(ScriptEngine, NothingOutsideTheLanguageIsReachable)
{
    auto engine = MakeEngine();
    const char* names[] = {"require", "print",   "alert",   "Duktape",        "performance", "ActiveXObject",
                           "process", "console", "module", "XMLHttpRequest", "fetch",       "WScript"};
    for (const char* name : names) {
        Value result;
        EXPECT_EQ(engine->Eval(std::string("typeof ") + name, result), S_OK);
        EXPECT_EQ(result.AsText(), "undefined") << name;
    }
}

TEST(ScriptEngine, MathRandomFollowsTheSeed)
{
    auto draws = [](uint64_t seed) {
        EngineSettings settings;
        settings.seed = seed;
        auto engine = MakeEngine(settings);
        Value result;
        EXPECT_EQ(engine->Eval("var d = []; for (var i = 0; i < 8; ++i) d.push(Math.random()); d.join(',')", result),
                  S_OK);
        return result.AsText();
    };
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(42), draws(43));
    auto engine = MakeEngine();
    Value inRange;
    EXPECT_EQ(engine->Eval("var ok = true; for (var i = 0; i < 1000; ++i) { var r = Math.random();"
                           " ok = ok && r >= 0 && r < 1; } ok",
                           inRange),
              S_OK);
    EXPECT_EQ(Describe(inRange), "bool true");
}

uint32_t fakeNow = 0;

TEST(ScriptEngine, DateReadsTheGameClockInUtc)
{
    SetTimerSource([] { return fakeNow; });
    GameClock clock;
    fakeNow = 5000;
    clock.Start();
    fakeNow = 5000 + 86400000 + 1234;
    clock.Advance();
    GameClock::SetCurrent(&clock);

    auto engine = MakeEngine();
    Value now;
    EXPECT_EQ(engine->Eval("Date.now()", now), S_OK);
    EXPECT_EQ(now.AsDouble(), 86401234.0);
    Value text;
    EXPECT_EQ(engine->Eval("var d = new Date(); d.getTimezoneOffset() + ' ' + d.getHours() + ' ' + d.toISOString()",
                           text),
              S_OK);
    EXPECT_EQ(text.AsText(), "0 0 1970-01-02T00:00:01.234Z");

    GameClock::SetCurrent(nullptr);
    SetTimerSource(nullptr);
}

} // namespace
} // namespace vorn2::script
