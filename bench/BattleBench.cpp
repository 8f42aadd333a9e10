// Benchmarks of the battle: a step and a drawn frame of 200 units standing on the sample's field land.

#include "app/GameStartup.h"
#include "battle/Battle.h"
#include "events/EventEngine.h"
#include "platform/Clock.h"
#include "platform/DataPath.h"
#include "platform/MouseEvent.h"
#include "platform/audio/Audio.h"
#include "platform/gfx/null/NullGfx.h"
#include "support/TempFolder.h"
#include "tools/harness/ScriptedWindow.h"

#include "FieldParties.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace vorn2 {
namespace {

namespace fs = std::filesystem;

// The game clock reads this timer; only the benchmarks move it.
uint32_t benchNow = 1;

uint32_t BenchTimer()
{
    return benchNow;
}

// The sample game started headless on the null device as the harness starts
// it, in battle on the field land with the benchmarks' crowd. Nothing moves
// them, so they stand.
class FieldBattle {
public:
    static constexpr int Parties = FieldParties;
    static constexpr int PartySize = FieldPartySize;
    static constexpr uint32_t FrameMilliseconds = 20;

    FieldBattle()
    {
        // The game writes saves and the instance lock: both go to a copy.
        fs::copy(fs::path(VORN2_SOURCE_DIR) / "game", folder.Path() / "game", fs::copy_options::recursive);
        folder.Write("game/Event/BenchField.xml", FieldScript);
        fs::create_directories(folder.Path() / "run");
        fs::permissions(folder.Path() / "run", fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (folder.Path() / "run").c_str(), 1);
        silentAudio = audio::OpenSilentDevice();
        audio::ShareDevice(silentAudio);
        SetGameFolder(folder.Path() / "game");

        StartupOptions options;
        options.screenWindow = false;
        options.graphics = [] { return std::unique_ptr<GfxSystem>(std::make_unique<NullGfxSystem>()); };
        options.timer = BenchTimer;
        options.chooseWindow = [this](PlatformMainWindow* screen) {
            window = std::make_unique<ScriptedWindow>(screen);
            const Config& config = game.app->GetConfig();
            window->SetHeadlessRect(config.x, config.y, config.width, config.height);
            return window.get();
        };
        if (StartGame(options, game, error) != StartupOutcome::Started)
            return;
        AdvanceFrames(30);
        if (FAILED(GetEventEngine()->RunFile("Event/BenchField.xml"))) {
            error = "the field script cannot be run";
            return;
        }
        AdvanceFrames(2);
        Battle& battle = *GetBattle();
        AddFieldParties(battle);
        AdvanceFrames(1);
        if (battle.Units().size() != static_cast<size_t>(Parties * PartySize))
            error = std::to_string(battle.Units().size()) + " units joined instead of " +
                    std::to_string(Parties * PartySize);
    }

    ~FieldBattle()
    {
        game.app.reset();
        SetTimerSource(nullptr);
    }

    // Moves the game clock on by one frame without running the application's frame.
    void AdvanceClock()
    {
        benchNow += FrameMilliseconds;
        game.app->Clock().Advance();
    }

    NullGfxDevice& Device() { return *static_cast<NullGfxDevice*>(FieldDisplay().Device()); }
    // The device's record of calls grows with every frame drawn.
    void ForgetDrawnCalls() { Device().ClearRecords(); }

    Display& FieldDisplay() { return game.app->GetDisplayObject(); }

    std::string error;

private:
    void AdvanceFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            benchNow += FrameMilliseconds;
            game.app->Tick();
        }
        ForgetDrawnCalls();
    }

    tests::TempFolder folder;
    std::shared_ptr<audio::Device> silentAudio;
    std::unique_ptr<ScriptedWindow> window;
    RunningGame game;
};

void CountPerUnit(benchmark::State& state)
{
    state.counters["per_unit"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                        FieldBattle::Parties * FieldBattle::PartySize,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One iteration is one 20 ms step of the battle.
void BM_BattleUpdate200Units(benchmark::State& state)
{
    FieldBattle field;
    if (!field.error.empty()) {
        state.SkipWithError(field.error.c_str());
        return;
    }
    Battle& battle = *GetBattle();
    const double start = battle.Time();
    for (auto _ : state) {
        field.AdvanceClock();
        battle.Update();
    }
    if (battle.Time() - start != Battle::StepMilliseconds * static_cast<double>(state.iterations()))
        state.SkipWithError("the battle did not step once a frame");
    CountPerUnit(state);
}
BENCHMARK(BM_BattleUpdate200Units)->Unit(benchmark::kMicrosecond);

// One iteration is one frame of the field drawn on the null device.
void BM_BattleDraw200Units(benchmark::State& state)
{
    FieldBattle field;
    if (!field.error.empty()) {
        state.SkipWithError(field.error.c_str());
        return;
    }
    Battle& battle = *GetBattle();
    Display& display = field.FieldDisplay();
    MouseEvent mouse;
    for (auto _ : state) {
        field.ForgetDrawnCalls();
        display.BeginScene(true);
        benchmark::DoNotOptimize(battle.Draw(display, mouse));
        display.EndScene();
    }
    state.counters["draws"] = static_cast<double>(field.Device().Draws().size());
    CountPerUnit(state);
}
BENCHMARK(BM_BattleDraw200Units)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorn2
