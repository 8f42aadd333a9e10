// Benchmarks of whole frames on the OpenGL device (needs a display, e.g. Xvfb
// with Mesa): the empty scene against a bare clear-and-present loop, and a
// battle frame of 200 units with live effects of every family and rising numbers.

#include "app/Application.h"
#include "battle/Battle.h"
#include "battle/DamageNumbers.h"
#include "effects/EffectManager.h"
#include "events/EventEngine.h"
#include "graphics/Canvas.h"
#include "graphics/Display.h"
#include "support/TempFolder.h"
#include "tools/harness/Harness.h"
#include "ui/BaseWindow.h"
#include "ui/GameWindowManager.h"

#include "FieldParties.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vorn2 {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The frames of the game loop's rate.
constexpr auto FrameInterval = std::chrono::milliseconds(20);

// The sample game started as the harness starts it with --gl, on a copy of
// game/ (the game writes its instance lock and saves).
class GlGame {
public:
    GlGame()
    {
        if (!std::getenv("DISPLAY")) {
            error = "no display";
            return;
        }
        fs::copy(fs::path(VORN2_SOURCE_DIR) / "game", folder.Path() / "game", fs::copy_options::recursive);
        fs::create_directories(folder.Path() / "run");
        fs::permissions(folder.Path() / "run", fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (folder.Path() / "run").c_str(), 1);
        Harness::Settings settings;
        settings.gameFolder = (folder.Path() / "game").string();
        settings.openGl = true;
        if (harness.Start(settings, error))
            harness.AdvanceFrames(30, error);
    }

    // Runs an event script written here, then lets frames pass.
    bool Run(const char* name, const char* script)
    {
        folder.Write(std::string("game/Event/") + name, script);
        return harness.RunScript(std::string("Event/") + name, error) && harness.AdvanceFrames(2, error);
    }

    bool Frame() { return harness.AdvanceFrames(1, error); }
    GfxDevice& Device() { return *GetDisplay()->Device(); }

    std::string error;

private:
    tests::TempFolder folder;
    Harness harness;
};

// The CPU time of the whole process (llvmpipe draws on threads of its own)
// over frames at the game's rate, in milliseconds a frame.
double PacedCpuMilliseconds(int frames, const std::function<void()>& frame)
{
    const std::clock_t start = std::clock();
    Clock::time_point due = Clock::now();
    for (int i = 0; i < frames; ++i) {
        frame();
        due += FrameInterval;
        std::this_thread::sleep_until(due);
    }
    return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / frames;
}

// One iteration runs 25 frames of each loop in turn, on the same window and
// device, so that both see the same machine load.
void BM_GlEmptySceneAgainstBareLoop(benchmark::State& state)
{
    GlGame game;
    if (!game.error.empty() || !GetApplication()->SetMode(-1) ||
        FAILED(GetEventEngine()->RunSlashCommand("window/show/Money"))) {
        state.SkipWithError(game.error.empty() ? "the empty scene cannot be set up" : game.error.c_str());
        return;
    }
    constexpr int Frames = 25;
    GfxDevice& device = game.Device();
    double bare = 0.0;
    double scene = 0.0;
    for (auto _ : state) {
        bare += PacedCpuMilliseconds(Frames, [&device] {
            device.Clear(GfxClearTarget | GfxClearDepth, 0xFFDFFFDF, 1.0f, 0);
            device.BeginScene();
            device.EndScene();
            device.Present();
        });
        scene += PacedCpuMilliseconds(Frames, [&game] { game.Frame(); });
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["bare_cpu_ms"] = bare / iterations;
    state.counters["scene_cpu_ms"] = scene / iterations;
    state.counters["ratio"] = bare > 0.0 ? scene / bare : 0.0;
}
BENCHMARK(BM_GlEmptySceneAgainstBareLoop)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a battle frame draws beyond the units, each as a window behind every
// other so that the application's own frame draws it. Effects join here as
// their kinds are built.
class RisingNumbers : public BaseWindow {
public:
    static constexpr int Count = 300;

    explicit RisingNumbers(const Battle& battle) : battle(battle) { layer = -100; }

    // Keeps Count numbers up, spread over the units, rising a pixel a frame.
    void Tick()
    {
        numbers.Tick();
        const auto& units = battle.Units();
        while (!units.empty() && numbers.Entries().size() < static_cast<size_t>(Count)) {
            const Vec3& at = units[next % units.size()]->Position();
            numbers.Add(static_cast<int64_t>(next) * 7919 % 100000, at, static_cast<NumberColour>(next % 4), 0);
            ++next;
        }
    }

    HRESULT Draw(Canvas& canvas, WindowManager&) override
    {
        numbers.Draw(*GetDisplay(), canvas);
        return S_OK;
    }

private:
    const Battle& battle;
    DamageNumbers numbers;
    size_t next = 0;
};

// Every built-in name in the registry's order, which covers each effect
// family: shots, area shots, bomb shots, homings, trail shots, the phantom
// dash, blasts, owner-bound blasts, spirals, ring rains, spawners,
// area-status and direct effects. Names the registry does not hold yet are skipped.
constexpr const char* EffectNames[] = {
    "k", "a", "ray", "f", "w", "i", "b", "t", "s", "d", "hop", "blow", "rnd", "dshot", "blinkbit", "wind",
    "burst", "bwave", "punish", "fenix", "ball", "comet", "feather", "roket", "magswd", "w_thrust", "b_edge",
    "halfmoon", "a_rain", "b_flare", "wnoise", "splash", "shockwave", "lightning", "sickle", "dslash", "c_burst",
    "c_flare", "d_rain", "wblow", "crimson", "healmist", "soulburst", "noah", "hellfire", "fcircle", "dblaze",
    "waterbit", "beastshot", "hispirit", "iwasi", "slb", "sdance", "meteor", "rndball", "dblow", "adust",
    "flamebird", "runcher", "mdown", "blink", "genocide", "h_recover", "m_recover", "f_recover",
};

// Keeps at least Count effects live (what they spawn comes on top), launched
// in turn by the names the registry holds, each from a unit at another, as
// weapons launch them.
class LiveEffects {
public:
    static constexpr size_t Count = 300;

    explicit LiveEffects(Battle& battle) : battle(battle), manager(dynamic_cast<EffectManager*>(&battle.Effects()))
    {
        for (const char* name : EffectNames)
            if (const EffectCreator* creator = battle.Effects().FindCreator(name))
                creators.push_back(creator);
    }

    size_t Names() const { return creators.size(); }
    size_t Live() const { return manager ? manager->Live().size() : 0; }

    // Tops the live effects up; gives up for this frame after a round of
    // names none of which could start.
    void Tick()
    {
        const auto& units = battle.Units();
        if (!manager || creators.empty() || units.size() < 2)
            return;
        // No power and a small reach: the effects hit, but nobody falls, and few spawn more.
        const SkillLevel level{0.0f, 10.0f, 1};
        size_t failures = 0;
        while (Live() < Count && failures < creators.size()) {
            BattleUnit& unit = *units[next % units.size()];
            BattleUnit& target = *units[(next * 7 + 1) % units.size()];
            const EffectCreator& creator = *creators[next % creators.size()];
            ++next;
            failures = manager->LaunchEffect(creator, level, unit, target) ? 0 : failures + 1;
        }
    }

private:
    Battle& battle;
    EffectManager* manager;
    std::vector<const EffectCreator*> creators;
    size_t next = 0;
};

// One iteration is one frame of the game (battle step and drawing) with
// 200 units standing on the field land, 300 live effects and 300 rising numbers.
void BM_GlBattleFrame200Units(benchmark::State& state)
{
    GlGame game;
    if (!game.error.empty() || !game.Run("BenchField.xml", FieldScript)) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    Battle& battle = *GetBattle();
    // All friends, and effects without power: 200 units stand in every frame.
    AddFieldParties(battle, FieldArmies::AllFriends);
    if (battle.Units().size() != static_cast<size_t>(FieldParties * FieldPartySize)) {
        state.SkipWithError("the units did not all join");
        return;
    }
    LiveEffects effects(battle);
    RefPtr<RisingNumbers> numbers(new RisingNumbers(battle));
    GetWindowManager()->AddWindow(numbers.Get());
    effects.Tick();
    numbers->Tick();
    game.Frame();

    std::vector<double> milliseconds;
    const GfxCounters before = game.Device().Counters();
    double live = 0.0;
    for (auto _ : state) {
        effects.Tick();
        numbers->Tick();
        live += static_cast<double>(effects.Live());
        const Clock::time_point start = Clock::now();
        game.Frame();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const GfxCounters after = game.Device().Counters();
    std::sort(milliseconds.begin(), milliseconds.end());
    auto percentile = [&milliseconds](double p) {
        return milliseconds.empty() ? 0.0 : milliseconds[static_cast<size_t>(p * double(milliseconds.size() - 1))];
    };
    const double iterations = static_cast<double>(state.iterations());
    state.counters["p50_ms"] = percentile(0.5);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["draws"] = static_cast<double>(after.draws - before.draws) / iterations;
    state.counters["driver_draws"] = static_cast<double>(after.driverDraws - before.driverDraws) / iterations;
    state.counters["effects"] = live / iterations;
    state.counters["effect_names"] = static_cast<double>(effects.Names());
    state.counters["units_left"] = static_cast<double>(battle.Units().size());
}
BENCHMARK(BM_GlBattleFrame200Units)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vorn2
