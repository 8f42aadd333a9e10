// Benchmarks of the battle: a step and a drawn frame of 200 units standing on the sample's field land.

#include "FieldParties.h"
#include "app/GameStartup.h"
#include "battle/Battle.h"
#include "battle/UnitMove.h"
#include "events/EventEngine.h"
#include "platform/Clock.h"
#include "platform/DataPath.h"
#include "platform/MouseEvent.h"
#include "platform/audio/Audio.h"
#include "platform/gfx/null/NullGfx.h"
#include "support/TempFolder.h"
#include "tools/harness/ScriptedWindow.h"
#include "xml/XmlNode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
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

// The path-finder benchmark's land: 100 x 100 cells of 48 with 200 turned
// square blocks of 20 to 80 across, placed by the same random sequence.
std::string BlockedScript()
{
    std::string script = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="blocked/100/100/48/48" x="2400" y="2400"/>
)";
    std::mt19937 random(20);
    std::uniform_real_distribution<float> place(200.0f, 4600.0f);
    std::uniform_real_distribution<float> scale(1.0f, 4.0f);
    std::uniform_real_distribution<float> dir(0.0f, 2.0f);
    for (int i = 0; i < 200; ++i) {
        const float x = place(random);
        const float y = place(random);
        const float s = scale(random);
        script += "  <Poly type=\"block\" name=\"square\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                  "\" scale=\"" + std::to_string(s) + "\" dir=\"" + std::to_string(dir(random)) + "\"/>\n";
    }
    return script + "</List>\n";
}

const char* const SquareModel = R"(<?xml version="1.0" encoding="UTF-8"?>
<Model tex=""><Poly type="fan"><V x="-10" y="-10" z="0"/><V x="10" y="-10" z="0"/><V x="10" y="10" z="0"/>)"
                                R"(<V x="-10" y="10" z="0"/></Poly></Model>
)";

// Where the parties stand: the field's walkable ground, or a block of
// 1,000 x 800 among the blocks in the middle of the blocked land.
enum class BattleGround { Field, Blocked };

// The sample game started headless on the null device as the harness starts
// it, in battle with 20 parties of 10 slimes in a 5 x 4 grid, friends and
// enemies alternating; neighbours stand within engaging distance, so they fight.
class FieldBattle {
public:
    static constexpr int Parties = FieldParties;
    static constexpr int PartySize = FieldPartySize;
    static constexpr uint32_t FrameMilliseconds = 20;

    explicit FieldBattle(BattleGround ground = BattleGround::Field)
    {
        // The game writes saves and the instance lock: both go to a copy.
        fs::copy(fs::path(VORN2_SOURCE_DIR) / "game", folder.Path() / "game", fs::copy_options::recursive);
        folder.Write("game/Event/BenchField.xml", ground == BattleGround::Field ? FieldScript : BlockedScript());
        folder.Write("game/Poly/square.xml", SquareModel);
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
        const RectF area = ground == BattleGround::Field ? battle.GetBattleLand().Grid().WalkRect()
                                                         : RectF{1900.0f, 2000.0f, 2900.0f, 2800.0f};
        AddFieldParties(battle, area);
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
    // The device keeps what was drawn since the last present; the draw
    // benchmark presents nothing, so it forgets each frame's calls itself.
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

// One iteration is one step of the fight, 3,000 steps from the start; the
// counters tell how many units still stand and the path searches a step.
void RunFight(benchmark::State& state, BattleGround ground)
{
    FieldBattle field(ground);
    if (!field.error.empty()) {
        state.SkipWithError(field.error.c_str());
        return;
    }
    Battle& battle = *GetBattle();
    const uint64_t searches = UnitMove::PathSearches();
    for (auto _ : state) {
        field.AdvanceClock();
        battle.Update();
    }
    int alive = 0;
    for (const auto& [name, side] : battle.Sides())
        alive += side.alive;
    state.counters["alive"] = alive;
    state.counters["searches_per_step"] = static_cast<double>(UnitMove::PathSearches() - searches) /
                                          static_cast<double>(state.iterations());
}

void BM_BattleFight200UnitsOnTheField(benchmark::State& state)
{
    RunFight(state, BattleGround::Field);
}
BENCHMARK(BM_BattleFight200UnitsOnTheField)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_BattleFight200UnitsAmong200Blocks(benchmark::State& state)
{
    RunFight(state, BattleGround::Blocked);
}
BENCHMARK(BM_BattleFight200UnitsAmong200Blocks)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace
} // namespace vorn2
