/*
 * Measures loading a saved land of 255x255 cells and sampling its heights. LargeLand is built
 * once, on the first call to Shared. It makes a flat land of 48-unit cells, randomizes its heights
 * from a fixed seed, and saves it into a temporary folder of its own. The load benchmark reads
 * that file into a separate LandScape again and again. The height benchmark samples 100,000 points
 * on the shared land.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/DataPath.h"
#include "platform/Random.h"
#include "platform/gfx/null/NullGfx.h"
#include "terrain/BattleLand.h"

namespace vorn2 {
namespace {

// The largest land 16-bit indices allow: 255 x 255 cells (256 x 256
// vertices), with random heights, saved once in a folder of its own.
struct LargeLand {
    LargeLand()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn2-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        SetGameFolder(folder);
        land.Init(&device);
        land.CreateFlat(Cells, Cells, 48.0f, 48.0f);
        // A fixed seed gives the same heights on every run.
        SeedRandom(99);
        land.RandomHeights(20000, 20000);
        land.Save("Land/Large.lnd");
    }
    // Runs at program exit, since the only instance is a function-local static.
    ~LargeLand() { std::filesystem::remove_all(folder); }

    static constexpr int Cells = 255;
    std::filesystem::path folder;
    NullGfxDevice device{GfxPresentParams{}, GfxDisplayMode{}, GfxCaps{}};
    BattleLand land;
};

LargeLand& Shared()
{
    // Built on first use, so only benchmarks that call Shared pay for building and saving the
    // land.
    static LargeLand large;
    return large;
}

void BM_LoadLargeLand(benchmark::State& state)
{
    LargeLand& large = Shared();
    // The relative path "Land/Large.lnd" resolves against the game folder, which other benchmarks
    // may have changed since the land was saved.
    SetGameFolder(large.folder);
    LandScape land;
    land.Init(&large.device);
    for (auto _ : state) {
        if (FAILED(land.Load("Land/Large.lnd")))
            state.SkipWithError("the land did not load");
        benchmark::DoNotOptimize(land.TriangleCount());
    }
}
BENCHMARK(BM_LoadLargeLand)->Unit(benchmark::kMillisecond);

void BM_HeightAt100k(benchmark::State& state)
{
    const LandScape& land = Shared().land;
    // 255 cells of 48 give an extent of 12240 on each axis.
    const float extent = LargeLand::Cells * 48.0f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < 100000; ++i) {
            // x steps through 997 positions and y through 991. The two are coprime, so the 100,000
            // pairs do not repeat. For i=1000: x = 3*12240/997 ≈ 36.8, and y = 9*12240/991 ≈
            // 111.2.
            const float x = static_cast<float>(i % 997) * extent / 997.0f;
            const float y = static_cast<float>(i % 991) * extent / 991.0f;
            sum += land.HeightAt(x, y);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_HeightAt100k)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorn2
