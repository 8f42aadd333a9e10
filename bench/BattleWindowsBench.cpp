// Benchmark of a whole frame drawn with OpenGL (under Xvfb without a display):
// a battle of 200 units with 20 windows open, the four battle windows among them.

#include "battle/Battle.h"
#include "support/TempFolder.h"
#include "tools/harness/Harness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

namespace fs = std::filesystem;

constexpr size_t UnitCount = 200;
constexpr int SlimesPerParty = 10;

// The battle with the player's parties and the windows: the four battle windows and sixteen others.
const char* const OpeningStart = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd" x="420" y="300"/>
)";
const char* const OpeningWindows = R"(  <Command com="window/show/PatyHp"/>
  <Command com="window/show/BattleCommand"/>
  <Command com="window/show/SelectCharactor"/>
  <Command com="window/show/SpecialAttack"/>
  <Command com="window/show/Money"/>
  <Command com="window/show/Infomation"/>
  <Command com="window/show/LandMap"/>
  <Command com="window/show/Status/leon"/>
  <Command com="window/show/Status/mira"/>
  <Command com="window/show/Status/sera"/>
  <Command com="window/new/Timer/30"/><Command com="window/new/Timer/31"/><Command com="window/new/Timer/32"/>
  <Command com="window/new/Timer/33"/><Command com="window/new/Timer/34"/><Command com="window/new/Timer/35"/>
  <Command com="window/new/Timer/36"/><Command com="window/new/Timer/37"/><Command com="window/new/Timer/38"/>
  <Command com="window/new/Timer/39"/>
)";
const char* const OpeningEnd = R"(  <Paty user="line" x="250" y="300" dir="0.5"/>
</List>
)";

// Slime parties over the field, friends and enemies in turn, up to count units in all.
std::string SlimeScript(size_t count)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<List>\n";
    for (size_t party = 0; count > 0; ++party) {
        const size_t members = std::min<size_t>(count, SlimesPerParty);
        count -= members;
        text += "<Paty army=\"" + std::string(party % 2 ? "enemy" : "friend") + "\" x=\"" +
                std::to_string(200 + 100 * (party % 5)) + "\" y=\"" + std::to_string(150 + 100 * (party / 5)) +
                "\" dir=\"0.5\">";
        for (size_t member = 0; member < members; ++member)
            text += "<Member pason=\"slime\" job=\"slime\" lev=\"1\"/>";
        text += "</Paty>\n";
    }
    return text + "</List>\n";
}

// One iteration is one frame of the game (step, scene, windows, present);
// p50 and p99 of the frame times in milliseconds are reported. Argument 0
// opens no window, for comparison.
void BM_BattleFrameGl200Units20Windows(benchmark::State& state)
{
    tests::TempFolder folder;
    fs::copy(fs::path(VORN2_SOURCE_DIR) / "game", folder.Path() / "game", fs::copy_options::recursive);
    folder.Write("game/Event/BenchOpening.xml",
                 std::string(OpeningStart) + (state.range(0) ? OpeningWindows : "") + OpeningEnd);
    fs::create_directories(folder.Path() / "run");
    fs::permissions(folder.Path() / "run", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (folder.Path() / "run").c_str(), 1);

    Harness harness;
    Harness::Settings settings;
    settings.gameFolder = (folder.Path() / "game").string();
    settings.openGl = true;
    std::string error;
    if (!harness.Start(settings, error) || !harness.AdvanceFrames(30, error) ||
        !harness.RunScript("Event/BenchOpening.xml", error) || !harness.AdvanceFrames(2, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Battle& battle = *GetBattle();
    const size_t players = battle.Units().size();
    folder.Write("game/Event/BenchSlimes.xml", SlimeScript(UnitCount - std::min(players, UnitCount)));
    if (!harness.RunScript("Event/BenchSlimes.xml", error) || !harness.AdvanceFrames(2, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (battle.Units().size() != UnitCount || players == 0) {
        state.SkipWithError("the battle does not hold 200 units with the player's among them");
        return;
    }
    // The player's first unit is selected, so each battle window has something to show.
    for (const RefPtr<BattleUnit>& unit : battle.Units())
        if (unit->IsPlayer() && !battle.Current())
            battle.SetCurrent(unit.Get());

    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        harness.AdvanceFrames(1, error);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    auto percentile = [&frames](double share) {
        return frames[std::min(frames.size() - 1, static_cast<size_t>(share * static_cast<double>(frames.size())))];
    };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
}
BENCHMARK(BM_BattleFrameGl200Units20Windows)->Unit(benchmark::kMillisecond)->Iterations(500)->Arg(1)->Arg(0);

} // namespace
} // namespace vorn2
