// Benchmark of the path finder: 1,000 searches on a land of 200 blocking objects.

#include <benchmark/benchmark.h>

#include <vector>

#include "support/BlockedLand.h"
#include "terrain/PathFinder.h"

namespace vorn2 {
namespace {

using tests::BlockedLand;

// One iteration is all 1,000 searches, each on a fresh finder as unit
// movement makes them.
void BM_PathFinder1000SearchesAmong200Blocks(benchmark::State& state)
{
    const BlockedLand scene;
    if (scene.land.BlockObjects().Count() != BlockedLand::Blocks) {
        state.SkipWithError("the blocks were not placed");
        return;
    }
    std::vector<Vec3> route;
    int reached = 0;
    size_t waypoints = 0;
    for (auto _ : state) {
        reached = 0;
        waypoints = 0;
        for (const BlockedLand::Pair& pair : scene.pairs) {
            PathFinder finder(scene.land, BlockedLand::UnitSize);
            if (finder.FindPath(route, pair.goal, pair.start))
                ++reached;
            waypoints += route.size();
        }
        benchmark::DoNotOptimize(route.data());
    }
    state.counters["reached"] = reached;
    state.counters["waypoints"] = static_cast<double>(waypoints);
}
BENCHMARK(BM_PathFinder1000SearchesAmong200Blocks)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorn2
