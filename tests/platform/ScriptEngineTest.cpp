// Tests of the JavaScript engine: results, arguments, time limit, memory cap, sandbox and determinism.

#include "base/Text.h"
#include "platform/Clock.h"
#include "platform/GameClock.h"
#include "platform/script/ScriptEngine.h"
#include "support/DeepScripts.h"
#include "support/LargeAllocations.h"
#include "support/SlowCubeRoots.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <malloc.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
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

// How much processor time past its limit a call may spend where one
// instruction does much work: a sort or a collection reads the clock only
// between its steps, and the thread sanitizer makes each step many times
// dearer.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VORN2_TEST_THREAD_SANITIZER
#endif
#endif
#if defined(VORN2_TEST_THREAD_SANITIZER) || defined(__SANITIZE_THREAD__)
constexpr auto HeavyWorkMargin = 2000ms;
#else
constexpr auto HeavyWorkMargin = 500ms;
#endif

std::chrono::nanoseconds ProcessorTime(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Watches the processor time the thread that made it spends once a time
// limit has passed: what a call costs past its limit. A busy machine gives
// the call only part of a core, so the wall time past the limit says more of
// the machine than of the engine.
class TimePastTheLimit {
public:
    explicit TimePastTheLimit(std::chrono::milliseconds limit)
    {
        pthread_getcpuclockid(pthread_self(), &caller);
        watcher = std::thread([this, deadline = std::chrono::steady_clock::now() + limit] {
            std::unique_lock lock(mutex);
            if (!ended.wait_until(lock, deadline, [this] { return done; }))
                atLimit = ProcessorTime(caller);
        });
    }
    ~TimePastTheLimit()
    {
        if (watcher.joinable())
            End();
    }
    TimePastTheLimit(const TimePastTheLimit&) = delete;
    TimePastTheLimit& operator=(const TimePastTheLimit&) = delete;

    // Ends the watch: the processor time spent since the limit passed; none
    // when it had not passed.
    std::chrono::nanoseconds End()
    {
        const std::chrono::nanoseconds now = ProcessorTime(caller);
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_one();
        watcher.join();
        return atLimit ? std::max(now - *atLimit, std::chrono::nanoseconds(0)) : std::chrono::nanoseconds(0);
    }

private:
    clockid_t caller{};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::optional<std::chrono::nanoseconds> atLimit;
    std::thread watcher;
};

// Runs each code in an engine of its own under the limit: the call ends in
// one of the results expected, spending at most the margin past the limit,
// and the engine answers the next call. The codes run without end, or for
// longer than any machine could make up, so that none ends by itself in
// time. Data the code works on is made first by the setup, under a limit
// that even a slow, busy machine stays far within.
void ExpectEachEndsInTime(std::span<const std::string> codes, std::initializer_list<HRESULT> endings,
                          std::chrono::milliseconds limit = 200ms, const std::string& setup = "")
{
    EngineSettings settings;
    settings.timeLimit = 60s;
    for (const std::string& code : codes) {
        auto engine = MakeEngine(settings);
        if (!setup.empty()) {
            ASSERT_EQ(engine->AddCode(setup), S_OK) << setup;
        }
        engine->SetTimeLimit(limit);
        Value result(true);
        TimePastTheLimit pastTheLimit(limit);
        const HRESULT ended = engine->Eval(code, result);
        EXPECT_LT(pastTheLimit.End(), HeavyWorkMargin) << code;
        EXPECT_THAT(endings, ::testing::Contains(ended)) << code;
        EXPECT_TRUE(result.IsEmpty()) << code;
        EXPECT_EQ(engine->Eval("[3, 1, 2].sort().join()", result), S_OK) << code;
        EXPECT_EQ(result.AsText(), "1,2,3") << code;
    }
}

// A built-in that walks a length runs inside one instruction, over up to
// 2^32-1 indices of an object that only claims that length: it steps under
// the time limit like the code around it.
TEST(ScriptEngine, BuiltInsWalkingALengthEndAtTheTimeLimit)
{
    const std::string calls[] = {
        "Array.prototype.reverse.call({length: 4294967295})",
        "Array.prototype.join.call({length: 4294967295})",
        "Array.prototype.lastIndexOf.call({length: 2147483647}, 1)",
        "Array.prototype.sort.call({length: 2147483647})",
        "Array.prototype.indexOf.call({length: 2147483647}, 1)",
        "Array.prototype.splice.call({length: 2147483647}, 0, 1)",
        "Array.prototype.toLocaleString.call({length: 4294967295})",
        "Array.prototype.every.call({length: 4294967295}, function () { return true; })",
        "Array.prototype.some.call({length: 4294967295}, function () { return false; })",
        "Array.prototype.forEach.call({length: 4294967295}, function () {})",
        "Array.prototype.map.call({length: 4294967295}, function () {})",
        "Array.prototype.filter.call({length: 4294967295}, function () {})",
        "Array.prototype.reduce.call({length: 4294967295, 0: 0}, function (a) { return a; })",
        "Array.prototype.reduceRight.call({length: 4294967295, 0: 0}, function (a) { return a; })",
        "Array.prototype.shift.call({length: 4294967295})",
        "Array.prototype.unshift.call({length: 4294967294}, 1)",
        "Array.prototype.slice.call({length: 2147483647})",
        "var a = []; a.length = 4294967295; [].concat(a)",
        "var a = []; a.length = 4294967295; JSON.stringify(a)",
        // Catching the time-out does not buy another walk.
        "for (;;) { try { Array.prototype.lastIndexOf.call({length: 2147483647}, 1); } catch (e) {} }",
    };
    ExpectEachEndsInTime(calls, {E_SCRIPT_TIMEOUT});
}

// Loops whose every instruction is a built-in that copies, compares or scans
// much: the work counts toward the time checks as the instructions do.
TEST(ScriptEngine, LoopsOfHeavyBuiltInsEndAtTheTimeLimit)
{
    const std::string longText = "var s = 'x'; while (s.length < 4e6) s += s; ";
    const std::string nearMatch = "var s = 'a'; while (s.length < 2e6) s += s; var q = s.slice(0, 1e5) + 'b'; ";
    const std::string calls[] = {
        // Each bind copies the arguments bound so far, and names itself "bound " and its target's name.
        "for (;;) { var f = function () { return 1; }; for (var i = 0; i < 50000; ++i) f = f.bind(null, i); }",
        "for (;;) { var f = function () { return 1; }; for (var i = 0; i < 100000; ++i) f = f.bind(null); }",
        longText + "for (;;) s.indexOf('z');",
        longText + "for (;;) s.lastIndexOf('z');",
        longText + "var t = s + 'y'; for (;;) s < t;",
        nearMatch + "s.indexOf(q + q);",
        nearMatch + "s.split(q);",
        nearMatch + "s.replace(q, 'c');",
        "var s = '\\u00e9'; while (s.length < 2e6) s += s; for (var i = 0;; i = (i + 999331) % 2e6) s.charCodeAt(i);",
        "var s = '\\u4e00'.repeat(1e6); for (;;) s.toUpperCase();",
        "var a = new Uint8Array(8e6), b = new Uint8Array(8e6); for (;;) a.set(b);",
        "var a = []; for (var i = 0; i < 200000; ++i) a.push(i); for (;;) Math.max.apply(null, a);",
    };
    ExpectEachEndsInTime(calls, {E_SCRIPT_TIMEOUT});
}

// Loops over built-ins that walk white space, digits, source text or chains
// of objects, copying and comparing nothing: every character or object they
// pass counts.
TEST(ScriptEngine, LoopsOfBuiltInsWalkingWithoutCopyingEndAtTheTimeLimit)
{
    const std::string spaces = "var s = ' '.repeat(1 << 20); ";
    const std::string quarterSpaces = "var s = ' '.repeat(1 << 18); ";
    const std::string zeros = "var s = '0'.repeat(1 << 20); ";
    const std::string calls[] = {
        spaces + "for (;;) s.trim();",
        spaces + "for (;;) Number(s);",
        spaces + "for (;;) parseFloat(s);",
        quarterSpaces + "for (;;) +s;",
        quarterSpaces + "for (;;) s == 0;",
        quarterSpaces + "for (;;) parseInt(s);",
        quarterSpaces + "for (;;) isNaN(s);",
        "var s = '\\u3000'.repeat(1 << 18); for (;;) s.trim();",
        "var s = ' '.repeat(1 << 17) + 'x' + ' '.repeat(1 << 17); for (;;) s.trim();",
        zeros + "for (;;) Number(s);",
        zeros + "for (;;) parseInt(s, 36);",
        "var s = '0x' + '0'.repeat(1 << 18) + '1'; for (;;) Number(s);",
        "var s = ' '.repeat(4 << 20) + '1'; for (;;) JSON.parse(s);",
        "var s = ';'.repeat(6 << 20); for (;;) eval(s);",
        // A name looked up through 100 scopes, each an object with a prototype chain 9,990 long.
        "var chain = {}; for (var i = 0; i < 9990; ++i) chain = Object.create(chain); var o = {}, x = 1, depth = 0;"
        "var s = 'with (o) { if (++depth < 100) eval(s); else { Object.setPrototypeOf(o, chain); for (;;) x; } }';"
        "eval(s);",
    };
    ExpectEachEndsInTime(calls, {E_SCRIPT_TIMEOUT});
}

// Enumerations and patterns whose work grows faster than the steps that show
// it: a for-in that checks every key left after the array lost them, a class
// of many ranges, a back reference compared at every length, a class that
// ignores case turning each range into canonical ones, and a buffer filled
// with a text byte by byte; and the sort of integer keys into order, which
// costs the square of their number (the table is made first, so that only
// the sort runs under the limit).
TEST(ScriptEngine, EnumerationsPatternsAndFillsEndAtTheTimeLimit)
{
    const std::string calls[] = {
        "var d = {}; for (var i = 0; i < 9000; ++i) d = Object.create(d);"
        "for (;;) { var a = []; for (var i = 0; i < 5e4; ++i) a[i * 100 + 1e6] = i; Object.setPrototypeOf(a, d);"
        "  for (var k in a) a.length = 0; }",
        "var r = ''; for (var i = 0; i < 20000; ++i) r += String.fromCharCode(0x1000 + 2 * i);"
        "var p = new RegExp('[' + r + ']x'), s = 'b'.repeat(1e4); for (;;) p.test(s);",
        "var s = 'a'.repeat(40000); for (;;) /(a*)\\1b/.test(s);",
        "var p = '[\\\\u0000-\\\\uffff]'.repeat(1000); for (;;) new RegExp(p, 'i');",
        "var b = new Buffer(12 << 20); for (;;) b.fill('ab');",
    };
    ExpectEachEndsInTime(calls, {E_SCRIPT_TIMEOUT});
    const std::string enumerations[] = {"for (;;) for (var k in keys) break;"};
    ExpectEachEndsInTime(enumerations, {E_SCRIPT_TIMEOUT}, 200ms,
                         "var a = []; for (var i = 6e4; i > 0; --i) a.push(i);"
                         "var keys = JSON.parse('{\"' + a.join('\":1,\"') + '\":1}'); a = null;");
}

// The executor reads the clock every few hundred instructions, whatever work
// the counts see: here every call of Math.cbrt spends a millisecond that
// nothing in the engine counts.
TEST(ScriptEngine, InstructionsWhoseWorkNoCountSeesEndAtTheTimeLimit)
{
    const tests::SlowCubeRoots slow;
    const std::string calls[] = {"for (;;) Math.cbrt(8);"};
    ExpectEachEndsInTime(calls, {E_SCRIPT_TIMEOUT});
}

// Loops of single calls that each do much work inside one instruction: the
// binary decoder, an extension of the engine that walks a map of 6 M
// entries, all of the empty key, or 14 M tags without counting, is out of
// the scripts' reach, and JSON.parse counts each value it puts in an array
// or an object, 70,000 small objects or one key a million times.
TEST(ScriptEngine, DecodingAndParsingEndAtTheTimeLimit)
{
    const std::string decodes[] = {
        "var c = CBOR.decode, n = 6e6, b = new Uint8Array(5 + 2 * n); b[0] = 0xba; b[1] = n >>> 24;"
        "b[2] = (n >>> 16) & 255; b[3] = (n >>> 8) & 255; b[4] = n & 255; b[5] = b[6] = 0x60;"
        "for (var k = 2; k < 2 * n; k *= 2) b.set(b.subarray(5, 5 + Math.min(k, 2 * n - k)), 5 + k);"
        "for (;;) c(b);",
        "var c = CBOR.decode, n = 14e6, b = new Uint8Array(n + 1); b[0] = 0xc0;"
        "for (var k = 1; k < n; k *= 2) b.set(b.subarray(0, Math.min(k, n - k)), k); for (;;) c(b);",
    };
    ExpectEachEndsInTime(decodes, {E_FAIL, E_SCRIPT_TIMEOUT});
    const std::string parses[] = {
        // In a function: a loop of the script itself keeps each result as the script's while it parses the next.
        "var t = '[' + '{\"a\":1,\"b\":2,\"c\":3},'.repeat(69999) + '{}]';"
        "(function () { for (;;) JSON.parse(t); })();",
        "var t = '{' + '\"\":0,'.repeat(999999) + '\"\":0}'; for (;;) JSON.parse(t);",
    };
    ExpectEachEndsInTime(parses, {E_SCRIPT_TIMEOUT});
}

// MurmurHash2's mix of a block of four bytes, read as a little-endian word.
constexpr uint32_t MurmurMix(uint32_t block)
{
    constexpr uint32_t factor = 0x5bd1e995u;
    block *= factor;
    return (block ^ (block >> 24)) * factor;
}

// The blocks of U+3013 and a space (E3 80 93 20) and of "c_ n" (63 5F 20 6E)
// mix into words that differ only in the top bit, which the hash's next
// multiplication keeps where it is: after two of either, the hash is the
// same whichever it read, whatever its seed.
static_assert((MurmurMix(0x209380E3u) ^ MurmurMix(0x6E205F63u)) == 0x80000000u);

// 16,384 keys of 116 bytes, each "/abc" and 14 pieces of two blocks, all of
// the first or all of the second kind above: a hash no script can foresee
// keeps them from sharing one place in the string table and in the object's
// table, where one JSON.parse of them would cost the square of their number.
// The script writes the slash as JSON's escape "\/": one byte longer, the
// keys it makes share no hash before the parse reads them. They are made
// before the limit starts.
TEST(ScriptEngine, KeysMadeToShareOneMurmurHashFillATableInTime)
{
    const std::string parses[] = {"for (;;) JSON.parse(t);"};
    ExpectEachEndsInTime(parses, {E_SCRIPT_TIMEOUT}, 200ms,
                         "var p = '\\u3013 \\u3013 ', q = 'c_ nc_ n', keys = ['\\\\/abc'];"
                         "for (var j = 0; j < 14; ++j) for (var i = keys.length - 1; i >= 0; --i) {"
                         " keys.push(keys[i] + q); keys[i] += p; }"
                         "var t = '{\"' + keys.join('\":0,\"') + '\":0}'; keys = null;");
}

// Structures of many small objects built until the engine's memory is full,
// then dropped with the error: the collections the failing allocations start
// and the freeing cost in proportion to what the engine holds, whatever the
// shape, and end within the limit and the margin.
TEST(ScriptEngine, StructuresFillingTheMemoryEndWithinTheTimeLimit)
{
    const std::string shapes[] = {
        // A list whose every new node leads to the last.
        "(function () { var l = null; for (;;) l = {next: l}; })()",
        // A list grown at its tail, whose marking runs against the order of the heap.
        "(function () { var head = {}, tail = head; for (;;) tail = tail.next = {}; })()",
        "(function () { var p = {}; for (;;) p = Object.create(p); })()",
        // Getters that read the next object.
        "(function () { var o = {v: 1}; for (;;) o = {next: o, get v() { return this.next.v; }}; })()",
        "(function () { var a = []; for (;;) a = [a]; })()",
    };
    ExpectEachEndsInTime(shapes, {E_OUTOFMEMORY, E_SCRIPT_TIMEOUT});
}

// A call that ran past its limit has timed out, however it ended: this loop
// of a few dozen instructions, five cube roots of a millisecond each, ends by
// itself before the executor's next time check.
TEST(ScriptEngine, ACallThatRanPastItsLimitTimedOutHoweverItEnded)
{
    const std::string pastTheLimit = "var x = 0; for (var i = 0; i < 5; ++i) x += Math.cbrt(8); ";
    const char* endings[] = {"x", "throw new Error('late')", "null.late"};
    EngineSettings settings;
    settings.timeLimit = 1ms;
    const tests::SlowCubeRoots slow;
    for (const char* ending : endings) {
        auto engine = MakeEngine(settings);
        Value result(true);
        EXPECT_EQ(engine->Eval(pastTheLimit + ending, result), E_SCRIPT_TIMEOUT) << ending;
        EXPECT_TRUE(result.IsEmpty()) << ending;
    }
}

// Runs the work on a thread of its own whose stack holds this many bytes.
void RunOnStack(size_t bytes, std::function<void()> work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    auto run = [](void* function) -> void* {
        (*static_cast<std::function<void()>*>(function))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Deep input ends in an error the script catches, or in its result, within
// the stack a call may take: on a thread with little more than that.
TEST(ScriptEngine, DeepInputEndsInsideTheScriptWithinTheStackACallTakes)
{
    // Room for a slow build on a busy machine to go deep.
    EngineSettings settings;
    settings.timeLimit = 60s;
    auto engine = MakeEngine(settings);
    ASSERT_EQ(engine->AddCode(tests::DeepScriptCode()), S_OK);
    std::vector<std::string> answers;
    RunOnStack(CallStackNeed + (256u << 10), [&] {
        for (size_t k = 0; k < std::size(tests::DeepScripts); ++k) {
            Value answer;
            engine->Eval("tryDeep(" + std::to_string(k) + ")", answer);
            answers.push_back(answer.AsText());
        }
    });
    ASSERT_EQ(answers.size(), std::size(tests::DeepScripts));
    for (size_t k = 0; k < answers.size(); ++k)
        EXPECT_EQ(answers[k], tests::DeepScripts[k].answer) << tests::DeepScripts[k].kind;
}

TEST(ScriptEngine, MemoryCapRefusesAndTheEngineSurvives)
{
    EngineSettings settings;
    settings.memoryCap = 2u << 20;
    // Room for a slow build on a busy machine to fill the cap.
    settings.timeLimit = 60s;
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

TEST(ScriptEngine, EnginesSharingAPoolStayWithinItsLimitTogether)
{
    EngineSettings settings;
    settings.pool = std::make_shared<MemoryPool>(4u << 20);
    // Room for a slow build on a busy machine to fill the pool.
    settings.timeLimit = 60s;
    auto first = MakeEngine(settings);
    auto second = MakeEngine(settings);
    const char* greedy = "var s = []; for (;;) s.push('x' + s.length);";
    Value result;
    EXPECT_EQ(first->Eval(greedy, result), E_OUTOFMEMORY);
    // The first took most of the pool, far below its own cap; the second
    // fails as soon as the pool is spent.
    EXPECT_GT(first->MemoryUsed(), 2u << 20);
    EXPECT_EQ(second->Eval(greedy, result), E_OUTOFMEMORY);
    EXPECT_LE(first->MemoryUsed() + second->MemoryUsed(), 4u << 20);
    EXPECT_EQ(settings.pool->Used(), first->MemoryUsed() + second->MemoryUsed());
    // What an engine frees, or holds when it goes, returns to the pool.
    EXPECT_EQ(first->Eval("s = null; 1+2", result), S_OK);
    first.reset();
    EXPECT_EQ(settings.pool->Used(), second->MemoryUsed());
    EXPECT_EQ(second->Eval("s = null; s = new Array(1000).join('xy'); s.length", result), S_OK);
    EXPECT_EQ(result.AsInt32(), 1998);
    second.reset();
    EXPECT_EQ(settings.pool->Used(), 0u);
}

// Code the engine refuses says why: the error's name and message with the
// line the engine names, or the thrown text, each cut after 1024 characters.
// Turning what the code threw into text runs under the call's time limit,
// and copies no more of it than it keeps: a thrown message the engine has
// room for only once still reads as the code's refusal, not a lack of memory.
TEST(ScriptEngine, RefusedCodeSaysWhyWithItsLine)
{
    const std::string kept(1024, 'y');
    const struct {
        const char* code;
        HRESULT added;
        std::string error;
    } cases[] = {
        {"var a = 1\nvar b = (\n", E_FAIL, "SyntaxError: parse error (line 3, end of input)"},
        {"var a = 1\nthrow new TypeError('no table')", E_FAIL, "TypeError: no table (line 2)"},
        {"var a = 1\nvar b = 2\nthrow new Error('see (line 7)')", E_FAIL, "Error: see (line 7) (line 3)"},
        {"var a = 1\nvar b = 2\nthrow new SyntaxError('see (line 9)')", E_FAIL, "SyntaxError: see (line 9) (line 3)"},
        {"var a = 1\nvar b = 2\nthrow new SyntaxError('mine')", E_FAIL, "SyntaxError: mine (line 3)"},
        // The compiler's line of code given to eval or Function is said once.
        {"var a = 1\neval('\\n\\n\\n\\nvar = ;')", E_FAIL, "SyntaxError: invalid variable declaration (line 5)"},
        {"var a = 1\nFunction('\\n\\n\\n\\nvar = ;')", E_FAIL,
         "SyntaxError: invalid variable declaration (line 5)"},
        {"var a = 1\neval('\\n\\nvar b = (')", E_FAIL, "SyntaxError: parse error (line 3, end of input)"},
        {"throw new RangeError()", E_FAIL, "RangeError (line 1)"},
        {"var e = new Error('no name'); e.name = ''; throw e", E_FAIL, "no name (line 1)"},
        {"throw 'plain words'", E_FAIL, "plain words"},
        {"throw new Array(5000).join('x')", E_FAIL, std::string(1024, 'x')},
        {"throw new Error('y'.repeat(6 * 1024 * 1024))", E_FAIL, "Error: " + kept + " (line 1)"},
        {"var e = new Error('m'); e.name = 'y'.repeat(6 * 1024 * 1024); throw e", E_FAIL, kept + ": m (line 1)"},
        {"throw 'y'.repeat(6 * 1024 * 1024)", E_FAIL, kept},
        // Making its text meets the cap: the code is refused all the same,
        // with no text.
        {"throw {toString: function () { return 'y'.repeat(32 * 1024 * 1024); }}", E_FAIL, ""},
        // The code's own lack of memory stays one.
        {"var s = 'y'.repeat(32 * 1024 * 1024)", E_OUTOFMEMORY, ""},
        {"var e = new Error('far'); Object.defineProperty(e, 'lineNumber', {value: 1e300}); throw e", E_FAIL,
         "Error: far (line 2147483647)"},
        {"throw {toString: function () { for (;;) {} }}", E_SCRIPT_TIMEOUT, ""},
        {"var fine = 1", S_OK, ""},
    };
    for (const auto& c : cases) {
        EngineSettings settings;
        // Room for a slow build on a busy machine to copy megabytes; the
        // endless row ends at a short limit.
        settings.timeLimit = c.added == E_SCRIPT_TIMEOUT ? 200ms : 60s;
        auto engine = MakeEngine(settings);
        EXPECT_EQ(engine->AddCode(c.code), c.added) << c.code;
        EXPECT_EQ(engine->CodeError(), c.error) << c.code;
    }
}

// A request beyond the room that the engine's cap or its pool leaves is
// refused before the allocator is asked: the script's catch comes at once,
// and no block of that size is ever made. One that fits is made.
TEST(ScriptEngine, RequestsBeyondTheRoomLeftAreRefusedBeforeTheyAreMade)
{
    const struct {
        const char* what;
        size_t bytes;
        size_t poolLimit;
        bool refused;
    } cases[] = {
        {"a gigabyte", 1000000000, 0, true},
        {"two gigabytes", 2000000000, 0, true},
        {"within the engine's cap, past the pool's room", 12u << 20, 8u << 20, true},
        {"within both", 1u << 20, 8u << 20, false},
    };
    for (const auto& c : cases) {
        EngineSettings settings;
        if (c.poolLimit > 0)
            settings.pool = std::make_shared<MemoryPool>(c.poolLimit);
        auto engine = MakeEngine(settings);
        const tests::LargeAllocations large(c.bytes);
        Value caught;
        EXPECT_EQ(engine->Eval("var caught = 0; for (var i = 0; i < 3; ++i) { try { new ArrayBuffer(" +
                                   std::to_string(c.bytes) + "); } catch (e) { ++caught; } } caught",
                               caught),
                  S_OK)
            << c.what;
        EXPECT_EQ(caught.AsInt32(), c.refused ? 3 : 0) << c.what;
        if (c.refused) {
            EXPECT_EQ(large.Count(), 0u) << c.what;
        } else {
            EXPECT_GE(large.Count(), 3u) << c.what;
        }
    }
}

// Requests far beyond the engine's memory, refused and caught without end,
// cost no more than other work past the limit.
TEST(ScriptEngine, LoopsOfRefusedRequestsEndAtTheTimeLimit)
{
    const std::string loops[] = {
        "for (;;) { try { new ArrayBuffer(1e9); } catch (e) {} }",
        "for (;;) { try { new ArrayBuffer(2e9); } catch (e) {} }",
    };
    ExpectEachEndsInTime(loops, {E_SCRIPT_TIMEOUT});
}

// Limits from nothing up to what an empty heap needs stop its making at every
// stage: each engine is made whole or not at all, and what a refused one took
// goes back.
TEST(ScriptEngine, AnEngineThatDoesNotFitIsNotMadeAndTakesNothing)
{
    const size_t emptyHeap = MakeEngine()->MemoryUsed();
    for (size_t limit = 0; limit <= emptyHeap + 1024; limit += 1024) {
        EngineSettings pooled;
        pooled.pool = std::make_shared<MemoryPool>(limit);
        EngineSettings capped;
        capped.memoryCap = limit;
        for (const EngineSettings& settings : {pooled, capped}) {
            auto engine = CreateScriptEngine(settings);
            EXPECT_EQ(engine != nullptr, limit >= emptyHeap) << limit;
            if (settings.pool) {
                EXPECT_EQ(settings.pool->Used(), engine ? engine->MemoryUsed() : 0u) << limit;
            }
        }
        EXPECT_EQ(pooled.pool->Used(), 0u) << limit;
    }
}

// Many short strings: what the pool counts covers what the allocator holds
// for them, its rounding and bookkeeping included.
TEST(ScriptEngine, ThePoolCountsSmallBlocksAsTheAllocatorHoldsThem)
{
    EngineSettings settings;
    settings.pool = std::make_shared<MemoryPool>(64u << 20);
    // Room for a slow build on a busy machine.
    settings.timeLimit = 60s;
    auto engine = MakeEngine(settings);
    const size_t countedBefore = settings.pool->Used();
    const struct mallinfo2 before = mallinfo2();
    Value result;
    ASSERT_EQ(engine->Eval("var hoard = []; for (var i = 0; i != 40000; ++i) hoard.push('s' + i); hoard.length",
                           result),
              S_OK);
    const struct mallinfo2 after = mallinfo2();
    const size_t held = (after.uordblks + after.hblkhd) - (before.uordblks + before.hblkhd);
    if (held == 0)
        GTEST_SKIP() << "the allocator in use does not report what it holds";
    const size_t counted = settings.pool->Used() - countedBefore;
    EXPECT_GE(counted, held);
    // Not far beyond it either: the strings are a few megabytes.
    EXPECT_LT(counted, held + held / 2);
    EXPECT_EQ(engine->MemoryUsed(), settings.pool->Used());
}

TEST(ScriptEngine, NothingOutsideTheLanguageIsReachable)
{
    auto engine = MakeEngine();
    const char* names[] = {"require", "print", "alert", "Duktape", "performance", "ActiveXObject", "process",
                           "console", "module", "XMLHttpRequest", "fetch", "WScript", "CBOR", "TextEncoder",
                           "TextDecoder", "Uint8Array.allocPlain", "Uint8Array.plainOf"};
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
