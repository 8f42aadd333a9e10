/*
 * Draws a skinned panel with text and a help popup through the game window manager onto a GL back
 * buffer filled with a green scene colour, then checks pixels. The skin, fonts and window
 * definitions come from the sample game's System.xml Window element. The fixture gives a window
 * test harness the GL device. It also sets the game folder and pixel adjust, and TearDown restores
 * them after releasing the harness. The expected colours are the skin's rim, its inside blended
 * over the scene, solid white text strokes, and the untouched scene beside each window.
 */
#include "base/Text.h"
#include "graphics/Canvas.h"
#include "platform/DataPath.h"
#include "ui/Help.h"
#include "xml/XmlNode.h"

#include "support/GlTestDevice.h"
#include "support/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vorn2 {
namespace {

constexpr uint32_t ScreenWidth = 320;
constexpr uint32_t ScreenHeight = 240;
constexpr uint32_t SceneColour = 0xFF206020;

uint32_t Pixel(const GfxImage& image, int x, int y)
{
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

void ExpectColourNear(uint32_t got, uint32_t expected, int tolerance, const char* what)
{
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((expected >> shift) & 0xFF), tolerance)
            << what << std::hex << " got " << got << " expected " << expected;
}

// A colour of the skin over the scene, as alpha blending leaves it.
uint32_t Over(uint32_t rgb, int alpha, uint32_t scene)
{
    uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
        int top = int((rgb >> shift) & 0xFF);
        int bottom = int((scene >> shift) & 0xFF);
        result |= uint32_t((top * alpha + bottom * (255 - alpha) + 127) / 255) << shift;
    }
    return result;
}

class WindowRenderGl : public testing::Test, protected tests::GlTestDevice {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        ASSERT_EQ(OpenGl(ScreenWidth, ScreenHeight, false), "");
        previousFolder = GameFolder();
        SetGameFolder(std::filesystem::path(VORN2_SOURCE_DIR) / "game");
        previousAdjust = SetPixelAdjust(-0.5f);
        fixture = std::make_unique<tests::WindowFixture>();
        fixture->host.device = device.get();
    }
    void TearDown() override
    {
        if (!device)
            return;
        // The harness is released before the folder and adjust are restored.
        fixture.reset();
        SetPixelAdjust(previousAdjust);
        SetGameFolder(previousFolder);
    }

    std::unique_ptr<tests::WindowFixture> fixture;
    std::filesystem::path previousFolder;
    float previousAdjust = 0.0f;
};

TEST_F(WindowRenderGl, SkinnedWindowWithJapaneseTextAndHelpOverTheScene)
{
    GameWindowManager& manager = fixture->manager;
    XmlNode system, windowElement;
    ASSERT_EQ(system.Load("System/System.xml"), S_OK);
    ASSERT_EQ(system.SelectNode("Window", windowElement), S_OK);
    ASSERT_TRUE(manager.ReadConfig(windowElement));
    ASSERT_EQ(manager.Skin().Load(device.get(), 0), S_OK);
    ASSERT_EQ(manager.Fonts().Load(device.get()), S_OK);
    ASSERT_EQ(manager.Definitions().Load(), S_OK);

    RefPtr<tests::TextPanel> panel(new tests::TextPanel());
    panel->text = Utf8ToCp932("星降りの谷");
    panel->textRect = Rect{16, 24, 184, 60};
    // The panel covers x 20..219 and y 20..119, which the corner and edge checks below use.
    panel->SetPosition(20, 20);
    panel->width = 200;
    panel->height = 100;
    manager.AddWindow(panel.Get());
    const std::string title = Utf8ToCp932("鋼の剣");
    // Help is raised for a title, within the whole 320 x 240 screen, and then moved to (150, 130).
    ASSERT_TRUE(manager.ShowHelpText("sharp", title.c_str(), Rect{0, 0, 320, 240}));
    Help* help = manager.GetHelpWindow();
    help->SetPosition(150, 130);

    // (300, 10) is outside both the panel and the help popup.
    MouseEvent cursor = tests::MakeEvent(MouseEventType::Move, 300, 10);
    fixture->host.mouse = cursor;
    ASSERT_EQ(device->BeginScene(), GfxStatus::Ok);
    ASSERT_EQ(device->Clear(GfxClearTarget, SceneColour, 1.0f, 0), GfxStatus::Ok);
    ASSERT_EQ(manager.DrawAll(device.get(), cursor), S_OK);
    GfxImage screen;
    ASSERT_EQ(device->ReadPixels(nullptr, screen), GfxStatus::Ok);
    ASSERT_EQ(device->EndScene(), GfxStatus::Ok);
    ASSERT_EQ(screen.width, ScreenWidth);

    const uint32_t scene = SceneColour & 0xFFFFFF;
    const uint32_t rim = 0xC8D2F0;  // the skin's outer ring, opaque
    const uint32_t body = 0x1E285A; // its inside, at alpha 220
    // (10, 10) is above and left of the panel, so it must keep the clear colour.
    ExpectColourNear(Pixel(screen, 10, 10), scene, 1, "scene outside the windows");
    ExpectColourNear(Pixel(screen, 20, 20), rim, 3, "top-left corner of the frame");
    ExpectColourNear(Pixel(screen, 219, 119), rim, 3, "bottom-right corner of the frame");
    ExpectColourNear(Pixel(screen, 120, 100), Over(body, 220, scene), 6, "stretched centre over the scene");
    // (221, 60) is two pixels past the panel's last column, 219.
    ExpectColourNear(Pixel(screen, 221, 60), scene, 1, "right of the window");

    // The Japanese text: white where its strokes are solid.
    std::shared_ptr<Font> font = manager.Fonts().GetFont("default");
    ASSERT_NE(font, nullptr);
    TextImage strokes;
    // Stroke pixels are taken from a CPU composition of the panel's text in panel coordinates, so
    // screen position is (20 + x, 20 + y).
    FontManager::ComposeText(*font, panel->text, panel->textRect, 0, 0xFFFFFFFF, false, strokes);
    int solid = 0;
    // Both loops stop after five fully opaque pixels, and exactly five must be found.
    for (int y = strokes.area.top; y < strokes.area.bottom && solid < 5; ++y)
        for (int x = strokes.area.left; x < strokes.area.right && solid < 5; ++x)
            if (const uint8_t* p = strokes.PixelAt(x, y); p && p[3] == 255) {
                ExpectColourNear(Pixel(screen, 20 + x, 20 + y), 0xFFFFFF, 3, "inside a stroke");
                ++solid;
            }
    EXPECT_EQ(solid, 5);

    // The help popup in front: its frame at its own place, sized to its title.
    ASSERT_GT(help->width, 48);
    ExpectColourNear(Pixel(screen, 150, 130), rim, 3, "help frame corner");
    ExpectColourNear(Pixel(screen, 150 + help->width - 1, 130 + help->height - 1), rim, 3, "help frame far corner");
    // One column past the help's right edge must show the scene.
    ExpectColourNear(Pixel(screen, 150 + help->width + 1, 130), scene, 1, "right of the help");
}

} // namespace
} // namespace vorn2
