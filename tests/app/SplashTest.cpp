/*
 * Checks that Splash counts nested SplashScopes, tells its presenter when to show, redraw and
 * hide, and draws only on the main thread. RecordingPresenter logs each call as text.
 * SplashWindowPresenter tests use a game folder of their own, where a NowLoading.bmp can be
 * placed. When a display exists, they also keep a hidden main window and read back the splash
 * window's pixels. Each fixture creates a PrivateRuntimeFolder before its Application, so the
 * application's lock lives in a temporary runtime directory.
 */
#include "app/Application.h"
#include "app/Splash.h"
#include "app/SplashWindowPresenter.h"
#include "base/Text.h"
#include "platform/DataPath.h"
#include "platform/window/Window.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vorn2 {
namespace {

// Keeps the applications' single-instance lock away from a running game.
class PrivateRuntimeFolder {
public:
    // The run directory is made owner-only, as the XDG base directory rules require of a runtime
    // directory. XDG_RUNTIME_DIR is then overwritten to point at it.
    PrivateRuntimeFolder()
    {
        std::filesystem::path run = folder.Path() / "run";
        std::filesystem::create_directories(run);
        std::filesystem::permissions(run, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    }

private:
    tests::TempFolder folder;
};

// Records each Show and Hide in order. Show ignores the picture path and keeps only the text.
class RecordingPresenter : public SplashPresenter {
public:
    void Show(const std::filesystem::path&, const std::string& text) override { calls.push_back("show " + text); }
    void Hide() override { calls.push_back("hide"); }

    std::vector<std::string> calls;
};

TEST(SplashTest, NestedScopesKeepTheNewestTextUntilTheOutermostCloses)
{
    PrivateRuntimeFolder runtime;
    Application app;
    RecordingPresenter presenter;
    Splash splash(&presenter);
    {
        SplashScope outer(&splash, "one");
        {
            SplashScope inner(&splash, "two");
            EXPECT_EQ(splash.Count(), 2);
        }
        EXPECT_EQ(splash.Count(), 1);
        EXPECT_EQ(splash.Text(), "two"); // not restored when the inner scope closes
    }
    EXPECT_EQ(splash.Count(), 0);
    // Opening the outer scope shows "one" and opening the inner shows "two". Closing the inner
    // redraws with the newest text, "two" again. Only closing the outer hides the splash.
    EXPECT_EQ(presenter.calls, (std::vector<std::string>{"show one", "show two", "show two", "hide"}));
}

// The first scope runs before any Application exists and the second while it is fullscreen.
// Neither may reach the presenter, and the fullscreen scope is not even counted.
TEST(SplashTest, NothingWithoutApplicationOrInFullScreen)
{
    RecordingPresenter presenter;
    Splash splash(&presenter);
    {
        SplashScope scope(&splash, "none");
    }
    PrivateRuntimeFolder runtime;
    Application app;
    app.OnSize(WindowSizeKind::Fullscreen, 0, 0); // no device: only the flag changes
    ASSERT_TRUE(app.IsFullscreen());
    {
        SplashScope scope(&splash, "full");
        EXPECT_EQ(splash.Count(), 0);
    }
    EXPECT_TRUE(presenter.calls.empty());
}

TEST(SplashTest, OtherThreadsLeaveDrawingToTheMainThread)
{
    PrivateRuntimeFolder runtime;
    Application app;
    RecordingPresenter presenter;
    Splash splash(&presenter);
    // Begin on another thread only queues the text. Nothing reaches the presenter until Pump runs
    // on the main thread.
    std::thread loader([&] { splash.Begin("loading"); });
    loader.join();
    EXPECT_TRUE(presenter.calls.empty());
    splash.Pump();
    EXPECT_EQ(presenter.calls, std::vector<std::string>{"show loading"});
    splash.End();
    EXPECT_EQ(presenter.calls.back(), "hide");
}

struct Rgb {
    uint8_t r, g, b;
};

// A 24-bit bottom-up BMP whose left half is the first colour and right half the second.
std::string TwoColourBmp(int width, int height, Rgb left, Rgb right)
{
    // BMP rows are padded to a multiple of 4 bytes, e.g. width 6 gives 18 bytes rounded up to 20.
    int rowBytes = (width * 3 + 3) / 4 * 4;
    auto put32 = [](std::string& out, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out += char((value >> (8 * i)) & 0xFF);
    };
    // The header fields are the file size, the reserved bytes, and a pixel offset of 54: the
    // 14-byte file header plus the 40-byte info header.
    std::string bmp = "BM";
    put32(bmp, uint32_t(54 + rowBytes * height));
    put32(bmp, 0);
    put32(bmp, 54);
    put32(bmp, 40);
    put32(bmp, uint32_t(width));
    put32(bmp, uint32_t(height));
    put32(bmp, 1 | (24 << 16)); // one plane, 24 bits
    // Six zero fields: no compression, image size, both resolutions, colours used and important
    // colours.
    for (int i = 0; i < 6; ++i)
        put32(bmp, 0);
    // Every row is the same, so writing top row first in a bottom-up file changes nothing.
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            Rgb c = x < width / 2 ? left : right;
            // BMP pixels are stored blue, green, red.
            row += {char(c.b), char(c.g), char(c.r)};
        }
        row.resize(size_t(rowBytes), '\0');
        bmp += row;
    }
    return bmp;
}

// The RGBA image the splash window should show for the same picture: top-down with opaque alpha.
std::vector<uint8_t> TwoColourRgba(int width, int height, Rgb left, Rgb right)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb c = x < width / 2 ? left : right;
            rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
        }
    }
    return rgba;
}

// A game folder of its own, with or without a splash picture, and a
// running application so that scopes show the splash.
class SplashWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFolder = GameFolder();
        SetGameFolder(game.Path());
    }
    void TearDown() override { SetGameFolder(previousFolder); }

    // The check is EXPECT, not ASSERT, so a failed read returns an empty vector and the caller's
    // comparison fails too.
    std::vector<uint8_t> ShownPixels(const SplashWindowPresenter& presenter)
    {
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(presenter.Window() && presenter.Window()->ReadPixels(pixels));
        return pixels;
    }

    // Members are built in order, so the runtime folder sets XDG_RUNTIME_DIR before the
    // Application is constructed.
    PrivateRuntimeFolder runtime;
    Application app;
    tests::TempFolder game;
    std::filesystem::path previousFolder;
};

// The same on a display, with the game's window behind the splash as in the program.
class SplashOnScreenTest : public SplashWindowTest {
protected:
    void SetUp() override
    {
        // Without an X display the on-screen cases are skipped before the game folder is switched.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        SplashWindowTest::SetUp();
        WindowSettings settings;
        settings.visible = false;
        std::string error;
        // A hidden window stands in for the game's window, which sits behind the splash in the
        // program.
        mainWindow = Window::Create(settings, error);
        ASSERT_TRUE(mainWindow) << error;
    }

    std::unique_ptr<Window> mainWindow;
};

TEST_F(SplashOnScreenTest, ShowsTheGamesPictureOrElseTheBuiltInOne)
{
    const Rgb red{200, 16, 32};
    const Rgb blue{8, 40, 220};
    const GfxImage builtIn = BuiltInSplashPicture();
    struct Case {
        const char* what;
        std::optional<std::string> file; // System/NowLoading.bmp, none when unset
        int width;
        int height;
        std::vector<uint8_t> pixels;
    };
    // The truncated file keeps the 54-byte header but only 6 pixel bytes of the 60 declared. Both
    // it and plain text must fall back to the built-in picture and size.
    const Case cases[] = {
        {"the game's picture", TwoColourBmp(6, 3, red, blue), 6, 3, TwoColourRgba(6, 3, red, blue)},
        {"no picture", std::nullopt, int(builtIn.width), int(builtIn.height), builtIn.rgba},
        {"a truncated picture", TwoColourBmp(6, 3, red, blue).substr(0, 60), int(builtIn.width),
         int(builtIn.height), builtIn.rgba},
        {"not a picture", std::string("this is no bitmap"), int(builtIn.width), int(builtIn.height), builtIn.rgba},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The System folder is cleared each time, so a picture from the case before does not
        // remain.
        std::filesystem::remove_all(game.Path() / "System");
        if (c.file)
            game.Write("System/NowLoading.bmp", *c.file);
        SplashWindowPresenter presenter;
        Splash splash(&presenter);
        SplashScope scope(&splash, ""); // no text over the picture
        ASSERT_TRUE(presenter.Window());
        EXPECT_EQ(presenter.Window()->Width(), c.width);
        EXPECT_EQ(presenter.Window()->Height(), c.height);
        EXPECT_TRUE(ShownPixels(presenter) == c.pixels);
    }
}

TEST_F(SplashOnScreenTest, WindowLivesWhileAScopeIsOpenAndShowsTheNewestText)
{
    const Rgb white{255, 255, 255};
    game.Write("System/NowLoading.bmp", TwoColourBmp(160, 40, white, white));
    const std::vector<uint8_t> blank = TwoColourRgba(160, 40, white, white);
    SplashWindowPresenter presenter;
    Splash splash(&presenter);
    EXPECT_FALSE(presenter.Window());

    // Counts pixels whose red, green and blue are all below 128. Alpha is ignored, and the i + 3
    // bound skips a partial pixel.
    auto darkPixels = [](const std::vector<uint8_t>& rgba) {
        int dark = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            dark += rgba[i] < 128 && rgba[i + 1] < 128 && rgba[i + 2] < 128;
        return dark;
    };
    std::vector<uint8_t> outerShown;
    std::vector<uint8_t> innerShown;
    {
        // The scope texts are passed as CP932 bytes.
        SplashScope outer(&splash, Utf8ToCp932("データ読み込み中"));
        ASSERT_TRUE(presenter.Window());
        const SplashWindow* window = presenter.Window();
        outerShown = ShownPixels(presenter);
        {
            SplashScope inner(&splash, Utf8ToCp932("サウンド初期化中"));
            EXPECT_EQ(presenter.Window(), window); // the same window, drawn again
            innerShown = ShownPixels(presenter);
        }
        ASSERT_TRUE(presenter.Window());
        EXPECT_TRUE(ShownPixels(presenter) == innerShown); // the inner text stays
    }
    EXPECT_FALSE(presenter.Window());
    int width = 0;
    int height = 0;
    mainWindow->GetClientSize(width, height); // the game's window outlives the splash
    // Closing the splash must not touch the game's window, which keeps the default client width.
    EXPECT_EQ(width, WindowSettings().clientWidth);

    // Black text on the white picture, starting in the top-left corner and
    // no lower than one line.
    ASSERT_EQ(outerShown.size(), blank.size());
    EXPECT_GT(darkPixels(outerShown), 20);
    EXPECT_NE(outerShown, innerShown);
    // The offset where row 20 starts: 20 rows × 160 pixels × 4 bytes. From there on the image must
    // equal the blank picture, so the text stays within the top 20 rows.
    const size_t firstRowBelowText = 20 * 160 * 4;
    EXPECT_TRUE(std::equal(outerShown.begin() + firstRowBelowText, outerShown.end(), blank.begin() + firstRowBelowText));
    std::vector<uint8_t> firstGlyph;
    // Copies the top-left 16×16 block to check that the text starts in that corner.
    for (int y = 0; y < 16; ++y) {
        auto row = outerShown.begin() + y * 160 * 4;
        firstGlyph.insert(firstGlyph.end(), row, row + 16 * 4);
    }
    EXPECT_GT(darkPixels(firstGlyph), 5);

    // A new scope after the last one closed opens a new window.
    SplashScope again(&splash, "");
    ASSERT_TRUE(presenter.Window());
    // The new window shows the bare picture, since this scope's text is empty.
    EXPECT_TRUE(ShownPixels(presenter) == blank);
}

TEST_F(SplashWindowTest, WithoutADisplayStartUpGoesOnWithoutASplash)
{
    // An unknown SDL video driver makes window creation fail. The old value is saved so it can be
    // restored afterwards.
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    SplashWindowPresenter presenter;
    Splash splash(&presenter);
    {
        SplashScope outer(&splash, "one");
        SplashScope inner(&splash, "two");
        // The scopes are still counted even though no window could be made.
        EXPECT_FALSE(presenter.Window());
        EXPECT_EQ(splash.Count(), 2);
    }
    EXPECT_EQ(splash.Count(), 0);
    EXPECT_FALSE(presenter.Window());
    if (saved)
        setenv("SDL_VIDEODRIVER", saved->c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

} // namespace
} // namespace vorn2
