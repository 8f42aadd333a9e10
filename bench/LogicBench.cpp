// Benchmarks of behaviour programs: 200 units stepping a 20-node program, the same beside scripts that
// filled the script memory, and Function elements calling a script.

#include "battle/LogicFakeUnit.h"
#include "battle/ScriptHost.h"
#include "battle/logic/Logic.h"
#include "xml/XmlNode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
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

Logic Compile(const std::string& xml)
{
    XmlNode root;
    LogicContext context;
    Logic program;
    if (FAILED(root.LoadXml(xml)) || !program.LoadRoot(context, root))
        std::abort();
    return program;
}

// The fighter's program with a script before its elements.
std::string ScriptedFighterProgram(const std::string& code)
{
    std::string program = FighterProgram;
    const std::string root = "<Logic ver=\"1.0.0\">";
    return program.replace(0, root.size(), root + "<Script lang=\"JavaScript\">" + code + "</Script>");
}

// A script that holds a table of numbers in 1.5 MiB of code.
std::string TableScript()
{
    std::string code = "var ready = true, table = [";
    for (int n = 0; code.size() < (3u << 19); ++n)
        code += std::to_string(n) + ",";
    return code + "0];";
}

// Fills its engine, up to the engine's own cap, with 64 KiB strings that it keeps.
const char* const HoarderProgram = R"(<Logic><Script lang="JavaScript">var hoard = [], s = 'x';
while (s.length != 65536) s += s;
try { for (;;) hoard.push(s + hoard.length); } catch (e) {}</Script></Logic>)";

// Engaged units on the field of the benchmarks, stepping as a battle steps them.
class FakeField {
public:
    void Join(const Logic& compiled, int count)
    {
        for (int n = 0; n < count; ++n) {
            auto unit = std::make_unique<test::LogicFakeUnit>(static_cast<int32_t>(units.size()) + 1);
            unit->program.CopyProgram(compiled);
            unit->engaged = true;
            unit->hasEnemy = true;
            unit->enemyDistanceSq = static_cast<float>(unit->id * 300);
            unit->gauge = unit->id % 2 ? LogicUnit::GaugeFull : 0.0f;
            units.push_back(std::move(unit));
        }
    }

    // Each unit's program once; each script call has its own time limit.
    void Run()
    {
        for (auto& unit : units) {
            unit->program.Run(*unit);
            unit->acts.clear();
        }
    }

    // One battle step: the scripts of all units share its time.
    void Step()
    {
        const ScriptHost::StepBudget scripts;
        Run();
    }

    // The script of the unit that joined at that place evaluates the expression.
    void Evaluate(size_t place, std::string_view expression)
    {
        Value ignored;
        units[place]->program.Script().Eval(expression, ignored);
    }

    int EnginesMade() const
    {
        int made = 0;
        for (const auto& unit : units)
            made += unit->program.Script().HasEngine() ? 1 : 0;
        return made;
    }

private:
    std::vector<std::unique_ptr<test::LogicFakeUnit>> units;
};

// One battle step of 200 engaged units running the program: the cost the
// program adds over the built-in behaviour, which the fake unit leaves empty.
void BM_LogicStepOf200Units(benchmark::State& state)
{
    constexpr int Units = 200;
    FakeField field;
    field.Join(Compile(FighterProgram), Units);
    for (auto _ : state)
        field.Run();
    state.counters["time_per_unit"] = benchmark::Counter(static_cast<double>(state.iterations()) * Units,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LogicStepOf200Units)->Unit(benchmark::kMicrosecond);

// One battle step of 200 units that run the fighter's program after 30
// units' scripts filled the memory of all scripts (about 25 of them get an
// engine) and the first gave 1 MiB back, without a script (script:0), with a
// small script before it (script:1; the first few take the room given back)
// or with a script holding a 1.5 MiB table (script:2; an engine fits in the
// room, the table does not). The units left waiting cannot get an engine,
// and the step pays for each try. The 30 step no more: one of them still
// waiting for an engine would take the room.
void BM_LogicStepWhileScriptMemoryIsFull(benchmark::State& state)
{
    constexpr int Hoarders = 30;
    constexpr int Joining = 200;
    ScriptHost::SetMemoryTotal(ScriptMemoryTotal);
    {
        FakeField hoarders;
        hoarders.Join(Compile(HoarderProgram), Hoarders);
        // Outside a step: filling an engine takes a while in a slow build.
        hoarders.Run();
        if (hoarders.EnginesMade() == Hoarders) {
            state.SkipWithError("the hoarders' scripts did not fill the memory of all scripts");
            return;
        }
        hoarders.Evaluate(0, "hoard.length -= 16");
        const std::string scripts[] = {"", "var ready = true;", TableScript()};
        const std::string& script = scripts[static_cast<size_t>(state.range(0))];
        FakeField field;
        field.Join(Compile(script.empty() ? std::string(FighterProgram) : ScriptedFighterProgram(script)), Joining);
        field.Step();
        const int engines = field.EnginesMade();
        for (auto _ : state)
            field.Step();
        if (field.EnginesMade() != engines)
            state.SkipWithError("a waiting unit got an engine");
        state.counters["engines"] = engines;
    }
    ScriptHost::SetMemoryTotal(ScriptMemoryTotal);
}
BENCHMARK(BM_LogicStepWhileScriptMemoryIsFull)->ArgName("script")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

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
