#include "platform/MouseEvent.h"
#include "base/Text.h"
#include "data/ItemTable.h"
#include "data/SkillTable.h"
#include "events/EventEngine.h"
#include "graphics/Canvas.h"
#include "graphics/ImageCache.h"
#include "graphics/PlaneSetCache.h"
#include "platform/DataPath.h"
#include "platform/gfx/null/NullGfx.h"
#include "state/GameData.h"
#include "ui/GameWindowManager.h"
#include "ui/WindowHost.h"
#include "xml/XmlNode.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

class BenchHost : public WindowHost {
public:
    BenchHost()
    {
        GfxPresentParams params;
        params.backBufferWidth = 640;
        params.backBufferHeight = 480;
        GfxCaps caps;
        caps.maxTextureWidth = caps.maxTextureHeight = 4096;
        device = std::make_unique<NullGfxDevice>(params, GfxDisplayMode{640, 480, 60, GfxFormat::Xrgb8888}, caps);
    }
    GfxDevice* Device() override { return device.get(); }
    void ScreenSize(int& width, int& height) override
    {
        width = 640;
        height = 480;
    }
    double Now() override { return 0.0; }
    const MouseEvent& Mouse() override { return mouse; }
    void PlaySound(std::string_view) override {}
    bool PostInputRefresh() override { return true; }
    EventEngine& Events() override { return engine; }
    GameData& Game() override { return game; }
    const ItemTable& Items() override { return items; }
    const SkillTable& Skills() override { return skills; }
    PlaneSources& PlaneFiles() override { return planeFiles; }
    TexRect FindSystemPlane(std::string_view) override { return TexRect(); }
    BattleService& Battle() override { return battle; }
    WorldMapService& WorldMap() override { return world; }

    std::unique_ptr<NullGfxDevice> device;
    ImageCache images;
    PlaneSetCache planeFiles{images};
    MouseEvent mouse;
    EventEngine engine{nullptr};
    GameData game;
    ItemTable items;
    SkillTable skills;
    NoBattle battle;
    NoWorldMap world;
};

// A framed window with a caption and three lines of text.
class TextPanel : public BaseWindow {
public:
    const char* ClassName() const override { return "Panel"; }
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override
    {
        if (!renderTexture.IsEmpty())
            return S_OK;
        TextureCanvas canvas;
        HRESULT result = PaintBackground(device, canvas, manager);
        if (FAILED(result))
            return result;
        DrawTagText(manager, "Panel", 8, 1);
        return manager.Fonts().DrawText("default", text.c_str(), clientRect, 0, 0xFFFFFFFF);
    }
    std::string text;
};

// One frame of 20 open windows over the scene; 5 of them paint themselves
// again every frame (their content changed), the rest draw their textures.
void BM_WindowFrame(benchmark::State& state)
{
    SetGameFolder(std::filesystem::path(VORN2_SOURCE_DIR) / "game");
    BenchHost host;
    GameWindowManager manager(host);
    XmlNode system, windowElement;
    system.Load("System/System.xml");
    system.SelectNode("Window", windowElement);
    manager.ReadConfig(windowElement);
    manager.Skin().Load(host.Device(), 0);
    manager.Fonts().Load(host.Device());
    manager.Definitions().Load();
    std::vector<RefPtr<TextPanel>> panels;
    for (int i = 0; i < 20; ++i) {
        RefPtr<TextPanel> panel(new TextPanel());
        panel->width = 200;
        panel->height = 90;
        panel->SetPosition((i % 4) * 150, (i / 4) * 90);
        char line[128];
        std::snprintf(line, sizeof line, "第%02d窓 ステータス\nHP %d/999 MP %d\n攻撃力 %d", i, i * 37, i * 11, i * 3);
        panel->text = Utf8ToCp932(line);
        manager.AddWindow(panel.Get());
        panels.push_back(panel);
    }
    MouseEvent cursor;
    cursor.x = 320;
    cursor.y = 240;
    int frame = 0;
    for (auto _ : state) {
        host.device->ClearRecords();
        for (int i = 0; i < 5; ++i)
            panels[static_cast<size_t>((frame + i * 4) % 20)]->renderTexture.Release();
        benchmark::DoNotOptimize(manager.DrawAll(host.Device(), cursor));
        ++frame;
    }
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorn2
