/*
 * Measures one 2D frame drawn on a null graphics device: 500 textured planes cut from one 256x256
 * sheet, then 50 lines of Japanese text in two fonts. Scene builds the device, the planes, the
 * fonts and the first texts once. Frame clears the device's records, draws the planes through a
 * Canvas between BeginBackBuffer and End, and draws the given texts through the FontManager. One
 * benchmark redraws the same texts every frame. The other rebuilds all 50 texts outside the timed
 * region, so each frame draws texts that differ from the previous frame's.
 */
#include "base/Text.h"
#include "graphics/Canvas.h"
#include "graphics/FontManager.h"
#include "platform/DataPath.h"
#include "platform/gfx/null/NullGfx.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

struct Scene {
    Scene()
    {
        SetGameFolder(std::filesystem::path(VORN2_SOURCE_DIR) / "game");
        GfxPresentParams params;
        params.backBufferWidth = 640;
        params.backBufferHeight = 480;
        GfxCaps caps;
        caps.maxTextureWidth = caps.maxTextureHeight = 4096;
        // Back buffer of 640x480, with a texture cap of 4096 on each side.
        device = std::make_unique<NullGfxDevice>(params, GfxDisplayMode{640, 480, 60, GfxFormat::Xrgb8888}, caps);
        device->CreateTexture(256, 256, GfxFormat::Argb8888, GfxUsage::Texture, sheet);
        for (int i = 0; i < 500; ++i) {
            TexPlane plane;
            // The sheet is an 8x8 grid of 32-pixel cells, and i/8%8 wraps after 64 planes. For
            // i=10: x=64, y=32, w=32, px=0, a=0. Every third plane (i=0, 3, 6...) gets width -32,
            // and every seventh gets a=0.25.
            plane.x = (i % 8) * 32;
            plane.y = (i / 8 % 8) * 32;
            plane.w = i % 3 == 0 ? -32 : 32;
            plane.h = 32;
            plane.px = i % 5;
            plane.a = i % 7 == 0 ? 0.25f : 0.0f;
            plane.texture = sheet;
            planes.push_back(plane);
        }
        fonts.Load(device.get());
        for (int i = 0; i < 50; ++i)
            lines.push_back(Line(i, 0));
    }

    static std::string Line(int i, int frame)
    {
        char text[96];
        std::snprintf(text, sizeof text, "第%02d行 ステータス HP %d/999 攻撃力 %d", i, (i * 37 + frame) % 1000, i * 3);
        // Texts are kept in code page 932, the form that Frame passes to DrawText.
        return Utf8ToCp932(text);
    }

    void Frame(const std::vector<std::string>& texts)
    {
        device->ClearRecords();
        Canvas canvas;
        canvas.BeginBackBuffer(device.get());
        for (size_t i = 0; i < planes.size(); ++i)
            canvas.DrawPlane(planes[i], float(i % 25) * 25.0f, float(i / 25) * 24.0f + 32.0f, 1.0f);
        for (size_t i = 0; i < texts.size(); ++i) {
            // Lines are 9 pixels apart but each rectangle is 20 high, so neighbouring lines
            // overlap; odd lines use the "msg" font and even lines use "default".
            int y = int(i) * 9;
            fonts.DrawText(i % 2 ? "msg" : "default", texts[i].c_str(), Rect{8, y, 632, y + 20}, 0, 0xFFFFFFFF);
        }
        canvas.End();
    }

    std::unique_ptr<NullGfxDevice> device;
    TextureRef sheet;
    std::vector<TexPlane> planes;
    std::vector<std::string> lines;
    FontManager fonts;
};

// A frame that repeats the last one's texts (windows and labels redrawn unchanged).
void FrameOf500PlanesAnd50Texts(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        scene.Frame(scene.lines);
}
BENCHMARK(FrameOf500PlanesAnd50Texts)->Unit(benchmark::kMicrosecond);

// A frame whose 50 texts all changed: laid out, outlined and uploaded anew.
void FrameOf500PlanesAnd50NewTexts(benchmark::State& state)
{
    Scene scene;
    int frame = 0;
    std::vector<std::string> texts(50);
    for (auto _ : state) {
        // Building the texts is kept out of the timing.
        state.PauseTiming();
        ++frame;
        for (int i = 0; i < 50; ++i)
            texts[i] = Scene::Line(i, frame * 50);
        state.ResumeTiming();
        scene.Frame(texts);
    }
}
BENCHMARK(FrameOf500PlanesAnd50NewTexts)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorn2
