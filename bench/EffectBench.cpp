// Benchmarks of the effect manager: one battle step and one drawn frame of
// 300 live effects (100 blasts, 100 shots, 50 repeaters, 50 owner-bound)
// among 200 units, hits recorded by the tests' fake field.

#include "effects/BlastBases.h"
#include "effects/Blasts.h"
#include "effects/EffectTestSupport.h"
#include "effects/OwnerBoundBlasts.h"
#include "effects/ShotBases.h"
#include "graphics/D3DObject.h"
#include "graphics/Display.h"
#include "support/NullGraphics.h"

#include <benchmark/benchmark.h>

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

} // namespace
} // namespace vorn2
