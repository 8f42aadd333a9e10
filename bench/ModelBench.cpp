/*
 * Measures loading 100 generated polygon models, once with their .poly files deleted before each
 * timed pass and once after an untimed first load. ModelFolder writes the XML sources into a fresh
 * temporary folder, makes it the game folder for its own lifetime and can delete the .poly files
 * by name. LoadAll loads every model by name against IdleDevice, whose calls do nothing and whose
 * create calls fail. Each benchmark builds its own folder and device, so neither sees files left
 * by the other.
 */
#include "base/RefCounted.h"
#include "graphics/PolyModel.h"
#include "platform/DataPath.h"
#include "platform/gfx/GfxDevice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

namespace fs = std::filesystem;

// Sets the number of source files written, models loaded per pass and items counted per iteration.
constexpr int ModelCount = 100;

// Models load on loader threads without touching the device, so a device
// that is never called is enough.
class IdleDevice : public GfxDevice {
public:
    GfxDeviceState CheckState() override { return GfxDeviceState::Ok; }
    GfxStatus Reset(const GfxPresentParams&) override { return GfxStatus::Ok; }
    void DiscardManagedResources() override {}
    GfxDisplayMode GetDisplayMode() override { return {}; }
    GfxCaps GetCaps() override { return {}; }
    GfxPresentParams GetPresentParams() override { return {}; }
    GfxStatus Clear(uint32_t, uint32_t, float, uint32_t) override { return GfxStatus::Ok; }
    GfxStatus BeginScene() override { return GfxStatus::Ok; }
    GfxStatus EndScene() override { return GfxStatus::Ok; }
    GfxStatus Present() override { return GfxStatus::Ok; }
    GfxViewport GetViewport() override { return {}; }
    GfxStatus SetViewport(const GfxViewport&) override { return GfxStatus::Ok; }
    void SetTransform(GfxTransform, const GfxMatrix&) override {}
    GfxMatrix GetTransform(GfxTransform) override { return {}; }
    void MultiplyTransform(GfxTransform, const GfxMatrix&) override {}
    void SetRenderState(GfxRenderState, uint32_t) override {}
    uint32_t GetRenderState(GfxRenderState) override { return 0; }
    void SetStageState(uint32_t, GfxStageState, uint32_t) override {}
    uint32_t GetStageState(uint32_t, GfxStageState) override { return 0; }
    GfxStatus SetLight(uint32_t, const GfxLight&) override { return GfxStatus::Ok; }
    bool GetLight(uint32_t, GfxLight&) override { return false; }
    GfxStatus EnableLight(uint32_t, bool) override { return GfxStatus::Ok; }
    bool IsLightEnabled(uint32_t) override { return false; }
    void SetMaterial(const GfxMaterial&) override {}
    GfxMaterial GetMaterial() override { return {}; }
    // Each create call returns Failed without filling its out pointer, so only loading work that
    // needs no texture or buffer from this device can succeed.
    GfxStatus CreateTexture(uint32_t, uint32_t, GfxFormat, GfxUsage, std::shared_ptr<GfxTexture>&) override
    {
        return GfxStatus::Failed;
    }
    GfxStatus CreateVertexBuffer(GfxVertexLayout, uint32_t, std::shared_ptr<GfxVertexBuffer>&) override
    {
        return GfxStatus::Failed;
    }
    GfxStatus CreateIndexBuffer(uint32_t, std::shared_ptr<GfxIndexBuffer>&) override { return GfxStatus::Failed; }
    void SetTexture(uint32_t, const std::shared_ptr<GfxTexture>&) override {}
    std::shared_ptr<GfxTexture> GetTexture(uint32_t) override { return nullptr; }
    GfxStatus SetRenderTarget(const std::shared_ptr<GfxTexture>&, GfxFormat) override { return GfxStatus::Ok; }
    std::shared_ptr<GfxTexture> GetRenderTarget() override { return nullptr; }
    GfxStatus DrawPrimitive(GfxPrimitive, const GfxVertexBuffer&, uint32_t, uint32_t) override
    {
        return GfxStatus::Ok;
    }
    GfxStatus DrawIndexedPrimitive(GfxPrimitive, const GfxVertexBuffer&, const GfxIndexBuffer&, uint32_t, uint32_t,
                                   uint32_t, uint32_t) override
    {
        return GfxStatus::Ok;
    }
    GfxStatus DrawPrimitiveUp(GfxPrimitive, GfxVertexLayout, const void*, uint32_t) override
    {
        return GfxStatus::Ok;
    }
    GfxStatus ReadPixels(const std::shared_ptr<GfxTexture>&, GfxImage&) override { return GfxStatus::Failed; }
};

// A model of the size the sample houses have: a textured strip of walls and
// a smooth indexed roof.
std::string ModelSource(int n)
{
    // Every model has a white diffuse colour, a ten-vertex strip and a sixteen-vertex indexed
    // polygon, and n shifts only the strip's x values.
    std::string xml = "<Model><Diffuse r=\"1\" g=\"1\" b=\"1\" a=\"1\"/><Poly type=\"strip\">";
    for (int i = 0; i < 10; ++i) {
        // For n = 3 and i = 1, x is 1*3 + 3%7 = 6, y is 7%5 = 2 and z is 20; z alternates between
        // 0 and 20.
        xml += "<V x=\"" + std::to_string(i * 3 + n % 7) + "\" y=\"" + std::to_string((i * 7) % 5) +
               "\" z=\"" + std::to_string(i % 2 * 20) + "\" u=\"0.5\" v=\"0.5\"/>";
    }
    xml += "</Poly><Poly type=\"index\" glow=\"1\">";
    // The sixteen vertices form a 4 x 4 grid ten apart at height 36.
    for (int i = 0; i < 16; ++i)
        xml += "<V x=\"" + std::to_string(i % 4 * 10) + "\" y=\"" + std::to_string(i / 4 * 10) + "\" z=\"36\"/>";
    // One triangle per grid cell: i = 4 gives a = 1*4 + 1 = 5 and the triangle 5, 6, 9; the
    // largest index, from i = 8, is 14, inside the 16 vertices.
    for (int i = 0; i < 9; ++i) {
        int a = i / 3 * 4 + i % 3;
        xml += "<I a=\"" + std::to_string(a) + "\" b=\"" + std::to_string(a + 1) + "\" c=\"" +
               std::to_string(a + 4) + "\"/>";
    }
    return xml + "</Poly></Model>";
}

class ModelFolder {
public:
    ModelFolder()
    {
        // mkdtemp replaces the trailing XXXXXX in the buffer and creates that directory, and path
        // is set only when it succeeds.
        std::string pattern = (fs::temp_directory_path() / "vorn2-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
        fs::create_directories(path / "Poly");
        for (int i = 0; i < ModelCount; ++i)
            std::ofstream(path / "Poly" / ("m" + std::to_string(i) + ".xml")) << ModelSource(i);
        // The previous game folder is kept so the destructor can restore it for the benchmarks
        // that run afterwards.
        saved = GameFolder();
        SetGameFolder(path);
    }
    ~ModelFolder()
    {
        SetGameFolder(saved);
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(path, error);
    }
    void RemoveCompiled()
    {
        // std::filesystem::remove returns false rather than throwing when the file does not exist,
        // so this also works before any .poly file has been written.
        for (int i = 0; i < ModelCount; ++i)
            fs::remove(path / "Poly" / ("m" + std::to_string(i) + ".poly"));
    }

private:
    fs::path path;
    fs::path saved;
};

void LoadAll(benchmark::State& state, IdleDevice& device)
{
    for (int i = 0; i < ModelCount; ++i) {
        RefPtr<PolyModel> model(new PolyModel);
        // A failed load marks the benchmark as errored, but the loop still goes on to the
        // remaining models.
        if (FAILED(model->Load(&device, nullptr, ("m" + std::to_string(i)).c_str())))
            state.SkipWithError("a model failed to load");
    }
}

void CompileHundredModels(benchmark::State& state)
{
    ModelFolder folder;
    IdleDevice device;
    for (auto _ : state) {
        // Deleting the files is kept out of the timing, so only the loads are measured.
        state.PauseTiming();
        folder.RemoveCompiled();
        state.ResumeTiming();
        LoadAll(state, device);
    }
    state.SetItemsProcessed(state.iterations() * ModelCount);
}
BENCHMARK(CompileHundredModels)->Unit(benchmark::kMillisecond);

void LoadHundredCompiledModels(benchmark::State& state)
{
    ModelFolder folder;
    IdleDevice device;
    // This untimed first load runs before the timed passes, which the previous benchmark instead
    // starts without .poly files.
    LoadAll(state, device);
    for (auto _ : state)
        LoadAll(state, device);
    state.SetItemsProcessed(state.iterations() * ModelCount);
}
BENCHMARK(LoadHundredCompiledModels)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorn2
