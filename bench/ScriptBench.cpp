// Benchmarks of the script host: engines made for many units, and function calls as the Logic elements make them.

#include "battle/ScriptHost.h"
#include "platform/script/ScriptEngine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

// About 1 KB of the code a behaviour program carries: a few decisions over
// the unit's data that answer with a yes/no or a Logic fragment.
std::string UnitScript()
{
    std::string code = "var healed = 0;\n"
                       "var thresholds = {archer: 30, mage: 50, knight: 20, thief: 40};\n"
                       "function threshold(job) { return thresholds[job] === undefined ? 25 : thresholds[job]; }\n"
                       "function needsHeal(hp, maxHp, job) {\n"
                       "  if (maxHp <= 0) return false;\n"
                       "  return hp * 100 / maxHp < threshold(job);\n"
                       "}\n"
                       "function decide(id, name, time, army, hp, maxHp) {\n"
                       "  if (army == 'ene' && time < 1000) return false;\n"
                       "  if (needsHeal(hp, maxHp, name)) {\n"
                       "    healed++;\n"
                       "    return '<Action type=\"recover\"/>';\n"
                       "  }\n"
                       "  if ((id + Math.floor(time / 500)) % 7 == 0) return '<Action type=\"attack\"/>';\n"
                       "  return true;\n"
                       "}\n"
                       "function pick(list) {\n"
                       "  var best = null, bestScore = -1;\n"
                       "  for (var i = 0; i < list.length; ++i) {\n"
                       "    var score = list[i].hp > 0 ? 1000 - list[i].hp : -1;\n"
                       "    if (score > bestScore) { best = list[i]; bestScore = score; }\n"
                       "  }\n"
                       "  return best;\n"
                       "}\n";
    while (code.size() < 1024)
        code += "// padding to the size of a typical unit script\n";
    return code;
}

// 200 units each get an engine holding the script: time and heap bytes per engine.
void BM_ScriptEnginesForUnits(benchmark::State& state)
{
    constexpr int Units = 200;
    const std::string code = UnitScript();
    size_t heapBytes = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<script::ScriptEngine>> engines;
        engines.reserve(Units);
        heapBytes = 0;
        for (int unit = 0; unit < Units; ++unit) {
            script::EngineSettings settings;
            settings.seed = static_cast<uint64_t>(unit);
            auto engine = script::CreateScriptEngine(settings);
            if (!engine || FAILED(engine->AddCode(code)))
                std::abort();
            heapBytes += engine->MemoryUsed();
            engines.push_back(std::move(engine));
        }
        benchmark::DoNotOptimize(engines.data());
    }
    state.counters["script_bytes"] = static_cast<double>(code.size());
    state.counters["heap_bytes_per_engine"] = static_cast<double>(heapBytes) / Units;
    state.counters["time_per_engine"] = benchmark::Counter(static_cast<double>(state.iterations()) * Units,
                                                           benchmark::Counter::kIsRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptEnginesForUnits)->Unit(benchmark::kMillisecond);

// 10,000 calls of a script function with a Function element's arguments
// (id, name, time, army) and two game variables, through the host.
void BM_ScriptFunctionCalls(benchmark::State& state)
{
    constexpr int Calls = 10000;
    ScriptHost host(1);
    if (FAILED(host.SetLanguage("JavaScript")) || FAILED(host.AddCode(UnitScript())))
        std::abort();
    std::vector<Value> arguments = {Value(int32_t{1}), Value("archer"), Value(0.0), Value("user"),
                                    Value(int32_t{80}), Value(int32_t{100})};
    Value result;
    for (auto _ : state) {
        for (int call = 0; call < Calls; ++call) {
            arguments[2] = Value(call * 20.0);
            if (FAILED(host.Run("decide", arguments, result)))
                std::abort();
        }
        benchmark::DoNotOptimize(result);
    }
    state.counters["time_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * Calls,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptFunctionCalls)->Unit(benchmark::kMillisecond);

// One call that builds 200,000 small objects, more than an engine's memory
// holds, as a linked list (list:1) or a flat array (list:0), and catches the
// error: what running out of memory costs a call, by the shape it fills.
void BM_ScriptFillingTheMemory(benchmark::State& state)
{
    const char* build =
        state.range(0)
            ? "function build() { try { var l = null; for (var i = 0; i < 200000; i++) l = {n: l}; } catch (e) {} }"
            : "function build() { try { var a = []; for (var i = 0; i < 200000; i++) a.push({n: null}); } catch (e) {} }";
    auto engine = script::CreateScriptEngine({});
    if (!engine || FAILED(engine->AddCode(build)))
        std::abort();
    Value result;
    for (auto _ : state)
        engine->Call("build", {}, result);
}
BENCHMARK(BM_ScriptFillingTheMemory)->ArgName("list")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One call that makes texts of this many bytes, each new (a long text joined
// with an eight-digit number): 1000 of them, each dropped as the next is made
// (kept:0), or as many as the engine's memory holds, all kept and dropped
// with the error (kept:1). What making a text costs, its copies and its hash.
void BM_ScriptMakingTexts(benchmark::State& state)
{
    const std::string code = "var part = 'x'.repeat(" + std::to_string(state.range(0) - 8) +
                             ");\n"
                             "function make() { var t; for (var i = 0; i < 1000; ++i) t = part + (10000000 + i);"
                             " return i; }\n"
                             "function fill() { var texts = [];"
                             " try { for (;;) texts.push(part + (10000000 + texts.length)); } catch (e) {}"
                             " return texts.length; }";
    auto engine = script::CreateScriptEngine({});
    if (!engine || FAILED(engine->AddCode(code)))
        std::abort();
    Value made;
    int64_t texts = 0;
    for (auto _ : state) {
        engine->Call(state.range(1) ? "fill" : "make", {}, made);
        texts += made.AsInt32();
    }
    state.counters["time_per_text"] =
        benchmark::Counter(static_cast<double>(texts), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptMakingTexts)
    ->ArgNames({"bytes", "kept"})
    ->ArgsProduct({{16, 65536}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorn2
