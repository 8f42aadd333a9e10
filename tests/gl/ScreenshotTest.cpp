#include "app/Application.h"
#include "app/PlatformMainWindow.h"
#include "base/StandInTrace.h"
#include "platform/DataPath.h"
#include "platform/gfx/gl/GlGfx.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace vorn2 {
namespace {

// One frame of the sample game with nothing to show yet: the whole back
// buffer has the back colour of System/System.xml (0xFFDFFFDF).
TEST(ScreenshotTest, EmptySceneShowsTheConfiguredBackColour)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tests::TempFolder folder;
    std::filesystem::path run = folder.Path() / "run";
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    SetGameFolder(std::filesystem::path(VORN2_SOURCE_DIR) / "game");

    std::unique_ptr<PlatformMainWindow> window;
    {
        auto app = std::make_unique<Application>();
        ASSERT_TRUE(app->LoadSystem("System/System.xml"));
        WindowSettings settings;
        settings.title = app->SystemName();
        settings.clientWidth = app->GetConfig().width;
        settings.clientHeight = app->GetConfig().height;
        std::string error;
        std::unique_ptr<Window> platformWindow = Window::Create(settings, error);
        ASSERT_TRUE(platformWindow) << error;
        window = std::make_unique<PlatformMainWindow>(std::move(platformWindow));
        app->GetD3D().SetFactory(CreateGlGfxSystem);
        ASSERT_EQ(app->Init(window.get()), S_OK);

        GfxDevice* device = app->GetDisplayObject().Device();
        GfxImage image;
        GfxStatus read = GfxStatus::Failed;
        SetStandInObserver([&](std::string_view call) {
            if (call == "WindowManager::DrawAll")
                read = device->ReadPixels(nullptr, image);
        });
        EXPECT_EQ(app->Render(), S_OK);
        SetStandInObserver(nullptr);

        ASSERT_EQ(read, GfxStatus::Ok);
        ASSERT_EQ(image.width, 640u);
        ASSERT_EQ(image.height, 480u);
        size_t wrong = 0;
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
            if (image.rgba[i] != 0xDF || image.rgba[i + 1] != 0xFF || image.rgba[i + 2] != 0xDF)
                ++wrong;
        EXPECT_EQ(wrong, 0u);
    }
    SetGameFolder(".");
}

} // namespace
} // namespace vorn2
