#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "terrain/PathFinder.h"
#include "tests/support/FakePathLand.h"

namespace vorn2 {
namespace {

// A battle land of 100 x 100 cells of 48 with 200 turned blocks of 20 to 80
// units across, and 1,000 start and goal pairs on free ground.
struct BlockedLand {
    static constexpr float UnitSize = 12.0f;
    static constexpr int Searches = 1000;

    BlockedLand() : land({24, 24, 4800, 4776})
    {
        std::mt19937 random(20);
        std::uniform_real_distribution<float> place(200.0f, 4600.0f);
        std::uniform_real_distribution<float> half(10.0f, 40.0f);
        std::uniform_real_distribution<float> dir(0.0f, 2.0f);
        for (int i = 0; i < 200; ++i)
            land.AddBlock(place(random), place(random), half(random), 1.0f, dir(random));
        std::uniform_real_distribution<float> anywhere(100.0f, 4700.0f);
        auto freePoint = [&] {
            for (;;) {
                const Vec3 p{anywhere(random), anywhere(random), 0.0f};
                if (!land.HitObstacle(p, UnitSize))
                    return p;
            }
        };
        for (int i = 0; i < Searches; ++i)
            pairs.push_back({freePoint(), freePoint()});
    }

    struct Pair {
        Vec3 start;
        Vec3 goal;
    };

    tests::FakePathLand land;
    std::vector<Pair> pairs;
};

// One iteration is all 1,000 searches, each on a fresh finder as unit
// movement makes them.
void BM_PathFinder1000SearchesAmong200Blocks(benchmark::State& state)
{
    const BlockedLand scene;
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
