// Benchmarks of the effect manager: one battle step and one drawn frame of
// 300 live effects (100 blasts, 100 shots, 50 repeaters, 50 owner-bound)
// among 200 units, and a storm of spawners launched by name, hits recorded
// by the tests' fake field.

#include "effects/BlastBases.h"
#include "effects/Blasts.h"
#include "effects/EffectTestSupport.h"
#include "effects/OwnerBoundBlasts.h"
#include "effects/ShotBases.h"
#include "graphics/D3DObject.h"
#include "graphics/Display.h"
#include "platform/DataPath.h"
#include "support/NullGraphics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace vorn2 {
namespace {

// Fires a burst at a random enemy every 100 ms.
class BurstRepeater : public RepeatEffect {
public:
    explicit BurstRepeater(EffectManager& manager) : RepeatEffect(manager) { interval = elapsed = 100.0; }
    bool Step() override { return FireAtRandomEnemy(RefPtr<Effect>(new BurstEffect(manager)), 200.0f); }
};

class EffectCrowd : public test::EffectFixture {
public:
    static constexpr int Units = 200;

    EffectCrowd()
    {
        // Ten parties a side in two lines 200 apart, ten units a party.
        for (int i = 0; i < Units; ++i) {
            const int side = i < Units / 2 ? 1 : 2;
            const float x = static_cast<float>(i % (Units / 2)) * 24.0f;
            Place(side, {x, side == 1 ? 0.0f : 200.0f, 0.0f}, 1.0e9f);
        }
    }

    // 100 blasts in the enemy line, 100 shots about to land there, 50
    // repeaters and 50 owner-bound blasts, each launched by a unit of its
    // own, all a few steps old so that they hit.
    void Fill()
    {
        manager.Clear();
        for (int i = 0; i < 100; ++i) {
            Launch(RefPtr<Effect>(new BurstEffect(manager)), i, {0, 200, 0}, {0, 200, 0});
            Launch(RefPtr<Effect>(new ShotEffect(manager)), i, {0, 170, 0}, {0, 200, 0});
        }
        for (int i = 0; i < 50; ++i) {
            RefPtr<Effect> repeater(new BurstRepeater(manager));
            repeater->SetParam({1.0f, 0.0f, 100});
            Launch(repeater, i + 100, {}, {});
            RefPtr<Effect> mist(new HealMistEffect(manager));
            mist->SetParam({1.0f, 0.0f, 100});
            Launch(mist, i + 150, {}, {});
        }
        for (int step = 0; step < 3; ++step)
            manager.Step();
        field.hits.clear();
    }

    void Launch(const RefPtr<Effect>& effect, int unit, const Vec3& from, const Vec3& to)
    {
        BattleUnit& owner = *placed[static_cast<size_t>(unit)];
        effect->Launch(&owner, owner.Position() + from, owner.Position() + to);
        manager.Add(effect);
    }
};

void BM_EffectManagerTick(benchmark::State& state)
{
    EffectCrowd crowd;
    double live = 0.0;
    double hits = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        crowd.Fill();
        live += static_cast<double>(crowd.manager.Live().size());
        state.ResumeTiming();
        crowd.manager.Step();
        state.PauseTiming();
        hits += static_cast<double>(crowd.field.hits.size());
        state.ResumeTiming();
    }
    state.counters["live"] = benchmark::Counter(live, benchmark::Counter::kAvgIterations);
    state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EffectManagerTick)->Unit(benchmark::kMicrosecond);

void BM_EffectManagerDraw(benchmark::State& state)
{
    D3DObject d3d;
    tests::UseNullSystem(d3d);
    Display display;
    if (FAILED(d3d.Create()) || FAILED(display.CreateDevice(d3d, nullptr)) ||
        FAILED(display.Init(d3d.GetCaps(GfxDeviceKind::Hardware)))) {
        state.SkipWithError("no null device");
        return;
    }
    EffectCrowd crowd;
    crowd.Fill();
    for (auto _ : state)
        crowd.manager.Draw(display);
    state.counters["live"] = static_cast<double>(crowd.manager.Live().size());
}
BENCHMARK(BM_EffectManagerDraw)->Unit(benchmark::kMicrosecond);

// The sample's attack definitions give the "around" attack its follow-up.
class SpawnerStorm {
public:
    static constexpr int Casters = 30;
    static constexpr int Enemies = 100;

    SpawnerStorm()
    {
        FieldUnit::ResetIdCounterForTests();
        SetGameFolder(VORN2_SOURCE_DIR "/game");
        manager.RegisterAll();
        // The casters stand together; the enemies in a ring of radius 120
        // around them, inside every spawner's range.
        for (int i = 0; i < Casters; ++i)
            Place(1, {static_cast<float>(i % 6) * 8.0f, static_cast<float>(i / 6) * 8.0f, 0.0f});
        for (int i = 0; i < Enemies; ++i) {
            Vec3 at{0.0f, -120.0f, 0.0f};
            at.RotateXY(static_cast<float>(i) * 2.0f / Enemies);
            Place(2, at);
        }
    }

    // Ten of each spawner, each cast by a unit of its own; false when a
    // name is not registered or a launch fails.
    bool Launch()
    {
        struct Spawner {
            const char* name;
            SkillLevel level;
        };
        const Spawner spawners[] = {
            {"lightning", {1.0f, 220.0f, 1}}, {"meteor", {1.0f, 220.0f, 10}}, {"starfall", {1.0f, 220.0f, 1}}};
        int caster = 0;
        for (const Spawner& spawner : spawners) {
            const EffectCreator* creator = manager.FindCreator(spawner.name);
            if (!creator)
                return false;
            for (int i = 0; i < 10; ++i)
                if (!manager.FireSpecial(*creator, spawner.level, *placed[static_cast<size_t>(caster++)], 0.0f))
                    return false;
        }
        return true;
    }

    test::EffectBattleHost host;
    Battle battle{host};
    test::FakeEffectField field;
    EffectManager manager{field, AttackObjTable::DefaultPath};
    std::vector<RefPtr<test::PlacedUnit>> placed;

private:
    void Place(int side, const Vec3& at)
    {
        placed.push_back(RefPtr<test::PlacedUnit>(new test::PlacedUnit(battle, side, at, 1.0e9f)));
        field.units.push_back(placed.back().Get());
    }
};

// One storm from launch until its last effect ends: the peak live count
// (never above the cap) and the slowest EffectManager::Tick.
void BM_SpawnerStorm(benchmark::State& state)
{
    SpawnerStorm storm;
    double peakTickMs = 0.0;
    size_t peakLive = 0;
    double steps = 0.0;
    // The first storm grows the fake field's records; the peak is taken
    // over the storms after it.
    bool warm = false;
    for (auto _ : state) {
        state.PauseTiming();
        storm.manager.Clear();
        storm.field.time = 0.0;
        storm.field.hits.clear();
        storm.field.playedSounds.clear();
        storm.field.areaOffsets.clear();
        if (!storm.Launch()) {
            state.SkipWithError("a spawner is not registered or did not start");
            return;
        }
        state.ResumeTiming();
        for (int step = 0; step < 5000 && !storm.manager.Live().empty(); ++step) {
            const auto start = std::chrono::steady_clock::now();
            storm.manager.Tick(storm.battle);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            if (warm)
                peakTickMs = std::max(peakTickMs, took.count());
            peakLive = std::max(peakLive, storm.manager.Live().size());
            storm.field.time += 20.0;
            steps += 1.0;
        }
        warm = true;
    }
    if (peakLive > EffectManager::MaxLiveEffects)
        state.SkipWithError("more live effects than the cap");
    state.counters["peak_tick_ms"] = peakTickMs;
    state.counters["peak_live"] = static_cast<double>(peakLive);
    state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpawnerStorm)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorn2
