/*
 * Starts the sample game under GL, renders one frame, and checks the pixels captured during that
 * render. The game's System.xml sets up a platform window of the configured size and an
 * application with the GL device factory. The application is switched to no mode, and the Money
 * window is shown. Two extra windows read the back buffer when the window manager draws them: one
 * on a low layer before the others and one on a high layer after them. The first capture must be
 * entirely the back colour. In the second, the back colour must be covered at Money's centre and
 * present just left of it.
 */
#include "app/Application.h"
#include "app/PlatformMainWindow.h"
#include "events/EventEngine.h"
#include "graphics/Canvas.h"
#include "ui/BaseWindow.h"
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

// Reads the back buffer when it is drawn: behind every window or in front of them.
class ReadBackWindow : public BaseWindow {
public:
    // Layer -100 draws behind the other windows and 100 in front of them.
    ReadBackWindow(int windowLayer, GfxImage& image) : image(image) { layer = windowLayer; }
    HRESULT Draw(Canvas& canvas, WindowManager&) override
    {
        read = canvas.GetDevice()->ReadPixels(nullptr, image);
        return S_OK;
    }
    GfxImage& image;
    // Starts as Failed, so a window that never got drawn fails the read assertion.
    GfxStatus read = GfxStatus::Failed;
};

// One frame of the sample game taken out of the world map it starts on, with
// no mode: the whole scene has the back colour of System/System.xml
// (0xFFDFFFDF), and the money display stands over it in the bottom-right
// corner.
TEST(ScreenshotTest, EmptySceneShowsTheConfiguredBackColour)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tests::TempFolder folder;
    std::filesystem::path run = folder.Path() / "run";
    std::filesystem::create_directories(run);
    // Gives the platform window a fresh runtime directory that only the owner can use.
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    SetGameFolder(std::filesystem::path(VORN2_SOURCE_DIR) / "game");

    // Declared outside the block, so the application created inside is destroyed before the window
    // it was initialised with.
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
        // The GL factory is installed before Init runs.
        app->GetD3D().SetFactory(CreateGlGfxSystem);
        ASSERT_EQ(app->Init(window.get()), S_OK);
        ASSERT_TRUE(app->SetMode(-1));
        ASSERT_TRUE(GetEventEngine()->RunSlashCommand("window/show/Money"));

        GfxImage image;
        GfxImage framed;
        RefPtr<ReadBackWindow> behind(new ReadBackWindow(-100, image));
        RefPtr<ReadBackWindow> front(new ReadBackWindow(100, framed));
        GetWindowManager()->AddWindow(behind.Get());
        GetWindowManager()->AddWindow(front.Get());
        EXPECT_EQ(app->Render(), S_OK);

        ASSERT_EQ(behind->read, GfxStatus::Ok);
        ASSERT_EQ(image.width, 640u);
        ASSERT_EQ(image.height, 480u);
        size_t wrong = 0;
        // Checks only the RGB bytes of each pixel; alpha is ignored.
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
            if (image.rgba[i] != 0xDF || image.rgba[i + 1] != 0xFF || image.rgba[i + 2] != 0xDF)
                ++wrong;
        EXPECT_EQ(wrong, 0u);

        ASSERT_EQ(front->read, GfxStatus::Ok);
        BaseWindow* money = GetWindowManager()->FindWindow("Money");
        ASSERT_NE(money, nullptr);
        auto backColour = [&framed](int x, int y) {
            // Rows are 640 pixels wide, as the size assertions above require.
            const uint8_t* p = &framed.rgba[(size_t(y) * 640 + size_t(x)) * 4];
            return p[0] == 0xDF && p[1] == 0xFF && p[2] == 0xDF;
        };
        EXPECT_FALSE(backColour(money->x + money->width / 2, money->y + money->height / 2)) << "the window's inside";
        // Five pixels left of Money's left edge, at its middle height, must still show the back
        // colour.
        EXPECT_TRUE(backColour(money->x - 5, money->y + money->height / 2)) << "left of the window";
    }
    SetGameFolder(".");
}

} // namespace
} // namespace vorn2
