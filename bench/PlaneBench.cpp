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

} // namespace
} // namespace vorn2
