// Benchmarks of behaviour programs: 200 units stepping a 20-node program, and Function elements calling a script.

#include "battle/LogicFakeUnit.h"
#include "battle/logic/Logic.h"
#include "xml/XmlNode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace vorn2 {
namespace {

// 20 elements, no script: what a fighter's program typically checks each step.
const char* const FighterProgram = R"(<Logic ver="1.0.0">
  <Trigger type="dead"><Event/></Trigger>
  <Hp p="30"><Action type="recover"/></Hp>
  <Job>
    <Choice>
      <State act="waza"><Action type="stop"/></State>
      <InBattle>
        <Range enemy="200"><ActOk><Action type="attack"/></ActOk></Range>
        <Mp p="20" rev="1"><Range hit="1"><ActOk><Action type="attack"/></ActOk></Range></Mp>
      </InBattle>
      <Choice><ActOk><Default/></ActOk><Default/></Choice>
    </Choice>
  </Job>
</Logic>)";

Logic Compile(const char* xml)
{
    XmlNode root;
    LogicContext context;
    Logic program;
    if (FAILED(root.LoadXml(xml)) || !program.LoadRoot(context, root))
        std::abort();
    return program;
}

// One battle step of 200 engaged units running the program: the cost the
// program adds over the built-in behaviour, which the fake unit leaves empty.
void BM_LogicStepOf200Units(benchmark::State& state)
{
    constexpr int Units = 200;
    const Logic compiled = Compile(FighterProgram);
    std::vector<std::unique_ptr<test::LogicFakeUnit>> units;
    for (int id = 1; id <= Units; ++id) {
        auto unit = std::make_unique<test::LogicFakeUnit>(id);
        unit->program.CopyProgram(compiled);
        unit->engaged = true;
        unit->hasEnemy = true;
        unit->enemyDistanceSq = static_cast<float>(id * 300);
        unit->gauge = id % 2 ? LogicUnit::GaugeFull : 0.0f;
        units.push_back(std::move(unit));
    }
    for (auto _ : state) {
        for (auto& unit : units) {
            unit->program.Run(*unit);
            unit->acts.clear();
        }
    }
    state.counters["time_per_unit"] = benchmark::Counter(static_cast<double>(state.iterations()) * Units,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LogicStepOf200Units)->Unit(benchmark::kMicrosecond);

// 10,000 Function elements with the unit's data, whose answer alternates
// between yes and a Logic text that is compiled once.
void BM_LogicFunctionCalls(benchmark::State& state)
{
    constexpr int Calls = 10000;
    test::LogicFakeUnit unit;
    unit.program = Compile(R"(<Logic><Script lang="JavaScript">
      function decide(id, name, time, army) { return time % 40 == 0 ? true : '&lt;Action type="stop"/&gt;'; }
      </Script><Job><Function name="decide" data="id/name/time/army"><Default/></Function></Job></Logic>)");
    unit.program.Run(unit);
    if (!unit.program.Script().HasEngine())
        std::abort();
    for (auto _ : state) {
        for (int call = 0; call < Calls; ++call) {
            unit.time = call * 20.0;
            unit.program.Run(unit);
            unit.acts.clear();
        }
    }
    state.counters["time_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * Calls,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LogicFunctionCalls)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorn2
