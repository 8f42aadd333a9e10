/*
 * Measures GameWindowManager::DrawAll over 20 text windows on a fake host. Setup reads the Window
 * element of System.xml as the manager's config, then loads the skin, fonts and window definitions
 * before any window is added. The timed loop releases some panels' render textures and then draws
 * every window with the cursor held fixed.
 */
#include "base/Text.h"
#include "platform/DataPath.h"
#include "support/WindowTestSupport.h"
#include "ui/GameWindowManager.h"
#include "xml/XmlNode.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

// One frame of 20 open windows over the scene; 5 of them paint themselves
// again every frame (their content changed), the rest draw their textures.
void BM_WindowFrame(benchmark::State& state)
{
    SetGameFolder(std::filesystem::path(VORN2_SOURCE_DIR) / "game");
    tests::FakeWindowHost host;
    GameWindowManager manager(host);
    XmlNode system, windowElement;
    system.Load("System/System.xml");
    system.SelectNode("Window", windowElement);
    manager.ReadConfig(windowElement);
    manager.Skin().Load(host.Device(), 0);
    manager.Fonts().Load(host.Device());
    manager.Definitions().Load();
    std::vector<RefPtr<tests::TextPanel>> panels;
    for (int i = 0; i < 20; ++i) {
        RefPtr<tests::TextPanel> panel(new tests::TextPanel());
        panel->width = 200;
        panel->height = 90;
        panel->textRect = Rect{16, 24, 184, 80};
        // Four columns 150 pixels apart and rows 90 apart: panel 5 sits at (150, 90), and panel 19
        // at (450, 360).
        panel->SetPosition((i % 4) * 150, (i / 4) * 90);
        char line[128];
        std::snprintf(line, sizeof line, "第%02d窓 ステータス\nHP %d/999 MP %d\n攻撃力 %d", i, i * 37, i * 11, i * 3);
        // The text is stored in code page 932.
        panel->text = Utf8ToCp932(line);
        manager.AddWindow(panel.Get());
        // The vector holds a reference to each panel, so the loop can reach its renderTexture.
        panels.push_back(panel);
    }
    MouseEvent cursor;
    cursor.x = 320;
    cursor.y = 240;
    int frame = 0;
    for (auto _ : state) {
        // The null device's records are emptied so each frame starts from none.
        host.nullDevice->ClearRecords();
        for (int i = 0; i < 5; ++i)
            panels[static_cast<size_t>((frame + i * 4) % 20)]->renderTexture.Release();
        benchmark::DoNotOptimize(manager.DrawAll(host.Device(), cursor));
        ++frame;
    }
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorn2
