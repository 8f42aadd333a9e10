#include "platform/DataPath.h"
#include "resources/ResourceHub.h"
#include "tests/support/FakeImages.h"

#include <benchmark/benchmark.h>

namespace vorn2 {
namespace {

// The plane files of the sample game: system planes, faces and characters.
const char* const SamplePlaneFiles[] = {
    "System/SystemPlane.xml", "Tex/Face/Face.xml",   "Tex/Chara/hero.xml",  "Tex/Chara/knight.xml",
    "Tex/Chara/archer.xml",   "Tex/Chara/mage.xml",  "Tex/Chara/slime.xml", "Tex/Chara/marker.xml",
};

// Images become blank null-backend textures of their PNG header's size and
// stay cached between runs, so the figures are the plane-file work alone:
// reading and parsing, planes, cache traffic.
class SampleGame {
public:
    SampleGame()
    {
        SetGameFolder(VORN2_SOURCE_DIR "/game");
        hub.SetDevice(device.get());
        hub.Images().SetLoader(images.Loader());
    }

    std::unique_ptr<NullGfxDevice> device = tests::MakeNullDevice();
    tests::FakeImages images;
    ResourceHub hub;
};

void BM_LoadSamplePlaneFiles(benchmark::State& state)
{
    SampleGame game;
    size_t planes = 0;
    for (auto _ : state) {
        game.hub.PlaneSets().Clear();
        planes = 0;
        for (const char* path : SamplePlaneFiles) {
            RefPtr<SharedPlaneSet> set = game.hub.PlaneSets().Get(path);
            if (!set)
                state.SkipWithError(path);
            else
                planes += set->Planes().size();
        }
    }
    state.counters["planes"] = static_cast<double>(planes);
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(state.iterations() * std::size(SamplePlaneFiles)),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadSamplePlaneFiles)->Unit(benchmark::kMicrosecond);

void BM_CachedPlaneSetAndFaceLookups(benchmark::State& state)
{
    SampleGame game;
    TexRect face;
    TexPlane plane;
    for (auto _ : state) {
        RefPtr<SharedPlaneSet> set = game.hub.PlaneSets().Get("Tex/Chara/hero.xml");
        set->Find(plane, "move1");
        game.hub.Faces().GetFace(face, "Face/leon");
        benchmark::DoNotOptimize(plane.texture.get());
        benchmark::DoNotOptimize(face.texture.get());
    }
}
BENCHMARK(BM_CachedPlaneSetAndFaceLookups);

// The same plane files with their images read and decoded by the image
// cache's own loader into null-backend textures: every run starts from empty
// caches, so the figure is what start-up and a cache clear pay.
void BM_LoadSamplePlaneFilesAndDecodeImages(benchmark::State& state)
{
    SetGameFolder(VORN2_SOURCE_DIR "/game");
    std::unique_ptr<NullGfxDevice> device = tests::MakeNullDevice();
    ResourceHub hub;
    hub.SetDevice(device.get());
    size_t planes = 0;
    size_t texels = 0;
    for (auto _ : state) {
        hub.PlaneSets().Clear();
        hub.Images().Clear();
        planes = 0;
        for (const char* path : SamplePlaneFiles) {
            RefPtr<SharedPlaneSet> set = hub.PlaneSets().Get(path);
            if (!set) {
                state.SkipWithError(path);
                return;
            }
            planes += set->Planes().size();
        }
    }
    for (const char* path : {"Tex/System/System.png", "Tex/Face/Face.png", "Tex/Chara/Chara.png"}) {
        TexRect image = hub.Images().Find(path);
        texels += static_cast<size_t>(image.w) * static_cast<size_t>(image.h);
    }
    state.counters["planes"] = static_cast<double>(planes);
    state.counters["texels"] = static_cast<double>(texels);
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(state.iterations() * std::size(SamplePlaneFiles)),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadSamplePlaneFilesAndDecodeImages)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorn2
