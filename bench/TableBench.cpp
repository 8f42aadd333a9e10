#include <benchmark/benchmark.h>

#include "platform/DataPath.h"
#include "resources/HubPictures.h"
#include "resources/ResourceHub.h"
#include "tests/support/FakeImages.h"

namespace vorn2 {
namespace {

// The four data tables of the sample game, read as the hub reads them at
// start-up; images come from a loader that reads only their headers, so the
// figure is the tables' own work (XML, planes, records).
void BM_LoadSampleTables(benchmark::State& state)
{
    SetGameFolder(VORN2_SOURCE_DIR "/game");
    std::unique_ptr<NullGfxDevice> device = tests::MakeNullDevice();
    tests::FakeImages images;
    ResourceHub hub;
    hub.SetDevice(device.get());
    hub.Images().SetLoader(images.Loader());
    HubPictures pictures(hub, device.get());
    for (auto _ : state) {
        hub.ClearAll();
        SkillTable skills;
        ItemTable items;
        JobTable jobs;
        PasonTable pasons;
        const bool loaded = SUCCEEDED(skills.Load(pictures)) && SUCCEEDED(items.Load(pictures))
            && SUCCEEDED(jobs.Load()) && SUCCEEDED(pasons.Load());
        if (!loaded) {
            state.SkipWithError("the sample tables did not load");
            break;
        }
        benchmark::DoNotOptimize(items.Items().size());
    }
    SetGameFolder(".");
}
BENCHMARK(BM_LoadSampleTables)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorn2
