/*
 * Draws 2D content through the GL canvas and checks the back buffer pixel by pixel. Two passes run
 * inside one scene. The first draws a nine-part frame and a line of text into a 128 x 96 target
 * texture. The second clears the back buffer to grey and places a 32 x 32 plane from the icon
 * texture and that window texture on it. The icon image and a separately composed copy of the text
 * are read on the CPU to find texels and stroke pixels whose expected colour on screen is certain.
 */
#include "base/Text.h"
#include "graphics/Canvas.h"
#include "graphics/FontManager.h"
#include "graphics/ImageLoader.h"
#include "platform/DataPath.h"

#include "support/GlTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vorn2 {
namespace {

constexpr uint32_t ScreenWidth = 160;
constexpr uint32_t ScreenHeight = 120;

uint32_t Pixel(const GfxImage& image, int x, int y)
{
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
    // Alpha goes in the top byte, but ExpectColourNear compares only the three low bytes.
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

void ExpectColourNear(uint32_t got, uint32_t expected, int tolerance, const char* what)
{
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((expected >> shift) & 0xFF), tolerance)
            << what << std::hex << " got " << got << " expected " << expected;
}

// A 12 x 12 frame picture: a 4-pixel blue ring around a green centre.
GfxImage FramePicture()
{
    GfxImage image{12, 12, std::vector<uint8_t>(12 * 12 * 4)};
    for (uint32_t y = 0; y < 12; ++y) {
        for (uint32_t x = 0; x < 12; ++x) {
            // With 12 x 12 texels, x and y in 4..7 form the 4 x 4 green centre, and the rest is
            // the 4-wide blue ring.
            bool centre = x >= 4 && x < 8 && y >= 4 && y < 8;
            uint8_t* p = &image.rgba[(y * 12 + x) * 4];
            p[0] = 0;
            p[1] = centre ? 255 : 0;
            p[2] = centre ? 0 : 255;
            p[3] = 255;
        }
    }
    return image;
}

// Nine parts of a picture whose corners are corner x corner: corners at
// their size, edges and centre stretched.
void DrawNinePart(Canvas& canvas, const TextureRef& texture, int corner, const Rect& destination)
{
    int w = int(texture->Width());
    int h = int(texture->Height());
    // Source cuts sit at 0, corner, size minus corner, and size. For the 12 x 12 frame with corner
    // 4, they are {0, 4, 8, 12}.
    int xs[4] = {0, corner, w - corner, w};
    int ys[4] = {0, corner, h - corner, h};
    // For destination {4, 4, 124, 54} and corner 4, xd is {4, 8, 120, 124} and yd is {4, 8, 50,
    // 54}. Corners stay 4 x 4, and the centre stretches from 4 x 4 to 112 x 42.
    int xd[4] = {destination.left, destination.left + corner, destination.right - corner, destination.right};
    int yd[4] = {destination.top, destination.top + corner, destination.bottom - corner, destination.bottom};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            canvas.DrawTextureRectStretched(texture, Rect{xs[column], ys[row], xs[column + 1], ys[row + 1]},
                                            Rect{xd[column], yd[row], xd[column + 1], yd[row + 1]});
}

class Render2dGl : public testing::Test, protected tests::GlTestDevice {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        ASSERT_EQ(OpenGl(ScreenWidth, ScreenHeight, false), "");
        previousFolder = GameFolder();
        SetGameFolder(std::filesystem::path(VORN2_SOURCE_DIR) / "game");
        // SetPixelAdjust returns the value it replaced, which TearDown puts back.
        previousAdjust = SetPixelAdjust(-0.5f);
    }

    void TearDown() override
    {
        // The folder and adjust are saved only after OpenGl succeeds, so without a device there is
        // nothing to restore.
        if (!device)
            return;
        SetPixelAdjust(previousAdjust);
        SetGameFolder(previousFolder);
    }

    std::filesystem::path previousFolder;
    float previousAdjust = 0.0f;
};

TEST_F(Render2dGl, PlaneFrameAndOutlinedTextReachTheBackBuffer)
{
    // The picture of a plane, and where in it a texel is opaque and one is clear.
    Texture icons;
    ASSERT_EQ(icons.LoadFile(device.get(), "Tex/System/Icon.png"), S_OK);
    GfxImage iconPixels;
    ASSERT_EQ(LoadImageFile("Tex/System/Icon.png", iconPixels), S_OK);
    TexPlane plane;
    plane.x = 0;
    plane.y = 0;
    plane.w = 32;
    plane.h = 32;
    plane.texture = icons.Get();
    int opaqueX = -1, opaqueY = -1, clearX = -1, clearY = -1;
    // Scans texels 1..30, so every texel has four neighbours inside the 32 x 32 plane, and keeps
    // the first fully opaque and the first fully clear one.
    for (int y = 1; y < 31; ++y) {
        for (int x = 1; x < 31; ++x) {
            uint8_t alpha = iconPixels.rgba[(size_t(y) * iconPixels.width + x) * 4 + 3];
            bool settled = true; // neighbours alike, so filtering cannot blur the texel
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                settled = settled && std::memcmp(&iconPixels.rgba[(size_t(y) * iconPixels.width + x) * 4],
                                                 &iconPixels.rgba[(size_t(y + dy) * iconPixels.width + x + dx) * 4],
                                                 4) == 0;
            // A texel counts only if its four RGBA bytes equal those of all four neighbours.
            if (settled && alpha == 255 && opaqueX < 0)
                opaqueX = x, opaqueY = y;
            if (settled && alpha == 0 && clearX < 0)
                clearX = x, clearY = y;
        }
    }

    Texture frame;
    ASSERT_EQ(frame.LoadImage(device.get(), FramePicture()), S_OK);
    FontManager fonts;
    ASSERT_EQ(fonts.Load(device.get()), S_OK);
    std::string text = Utf8ToCp932("日本語");
    Rect textRect{8, 60, 120, 90};

    // The window texture: a stretched nine-part frame and a line of outlined text.
    Texture windowTexture;
    ASSERT_EQ(windowTexture.CreateTarget(device.get(), 128, 96), S_OK);
    ASSERT_EQ(device->BeginScene(), GfxStatus::Ok);
    {
        TextureCanvas canvas;
        ASSERT_EQ(canvas.BeginTexture(device.get(), windowTexture), S_OK);
        ASSERT_EQ(canvas.Clear(), S_OK);
        // Inside the window texture, the frame covers {4, 4, 124, 54}, and the text rectangle
        // below it spans y 60..90.
        DrawNinePart(canvas, frame.Get(), 4, Rect{4, 4, 124, 54});
        ASSERT_EQ(fonts.DrawText("msg", text.c_str(), textRect, 0, 0xFFFFFFFF), S_OK);
        canvas.End();
    }

    // The back buffer: grey, the plane on the right, the window texture on the left.
    {
        Canvas canvas;
        ASSERT_EQ(canvas.BeginBackBuffer(device.get()), S_OK);
        ASSERT_EQ(canvas.ClearColour(0xFF808080), S_OK);
        // The plane's bottom centre is at (144, 40), so its top-left is at (144 - 16, 40 - 32) =
        // (128, 8). That is the offset used for the texel checks below.
        ASSERT_EQ(canvas.DrawPlane(plane, 144, 40, 1.0f), S_OK);
        // The window texture's texel (x, y) appears at screen (x, 24 + y).
        ASSERT_EQ(canvas.DrawTextureAt(windowTexture, 0, 24), S_OK);
        canvas.End();
    }
    GfxImage screen;
    ASSERT_EQ(device->ReadPixels(nullptr, screen), GfxStatus::Ok);
    ASSERT_EQ(device->EndScene(), GfxStatus::Ok);
    ASSERT_EQ(screen.width, ScreenWidth);

    // The plane sits with its bottom centre on (144, 40): texels unscaled.
    ASSERT_GE(opaqueX, 0);
    const uint8_t* texel = &iconPixels.rgba[(size_t(opaqueY) * iconPixels.width + opaqueX) * 4];
    ExpectColourNear(Pixel(screen, 128 + opaqueX, 8 + opaqueY), uint32_t(texel[0]) << 16 | texel[1] << 8 | texel[2],
                     3, "opaque texel of the plane");
    // Not every icon need contain a settled clear texel, so this check runs only when the scan
    // found one.
    if (clearX >= 0)
        ExpectColourNear(Pixel(screen, 128 + clearX, 8 + clearY), 0x808080, 1, "clear texel of the plane");
    ExpectColourNear(Pixel(screen, 150, 60), 0x808080, 1, "below the plane");

    // The frame: blue ring, green stretched centre, and the clear window around it.
    ExpectColourNear(Pixel(screen, 5, 24 + 5), 0x0000FF, 2, "frame corner");
    // Texture (64, 6) lies in the top edge band (y 4..8), stretched along x, so it stays blue.
    ExpectColourNear(Pixel(screen, 64, 24 + 6), 0x0000FF, 2, "stretched top edge");
    // Texture (122, 30) lies in the right edge band (x 120..124).
    ExpectColourNear(Pixel(screen, 122, 24 + 30), 0x0000FF, 2, "stretched right edge");
    // Texture (64, 29) lies in the stretched centre (x 8..120, y 8..50), so it is green.
    ExpectColourNear(Pixel(screen, 64, 24 + 29), 0x00FF00, 2, "stretched centre");
    // Texture (2, 2) lies outside the frame's destination, where the grey back buffer is expected
    // to show through.
    ExpectColourNear(Pixel(screen, 2, 24 + 2), 0x808080, 1, "clear corner of the window");

    // The text: where it is solid it is white, where only its outline lies it
    // is black, both at full strength through the window texture.
    std::shared_ptr<Font> font = fonts.GetFont("msg");
    ASSERT_NE(font, nullptr);
    TextImage plain;
    // The same text, rectangle and colour are composed into a CPU image whose area coordinates are
    // texture coordinates.
    FontManager::ComposeText(*font, text, textRect, 0, 0xFFFFFFFF, false, plain);
    int solid = 0, outline = 0;
    for (int y = plain.area.top; y < plain.area.bottom; ++y) {
        for (int x = plain.area.left; x < plain.area.right; ++x) {
            auto alphaAt = [&](int px, int py) -> uint8_t {
                const uint8_t* p = plain.PixelAt(px, py);
                // Pixels outside the composed image read as alpha 0.
                return p ? p[3] : 0;
            };
            bool full = alphaAt(x, y) == 255;
            // A ring pixel is fully clear and has at least one fully opaque four-neighbour.
            bool ring = alphaAt(x, y) == 0 && std::max({alphaAt(x - 1, y), alphaAt(x + 1, y), alphaAt(x, y - 1),
                                                         alphaAt(x, y + 1)}) == 255;
            if (full && solid < 5) {
                ExpectColourNear(Pixel(screen, x, 24 + y), 0xFFFFFF, 3, "inside a stroke");
                ++solid;
            }
            if (ring && outline < 5) {
                ExpectColourNear(Pixel(screen, x, 24 + y), 0x000000, 3, "outline beside a stroke");
                ++outline;
            }
        }
    }
    // Exactly five of each are checked. Expecting 5 also makes the test fail if the text has fewer
    // solid or ring pixels than that.
    EXPECT_EQ(solid, 5);
    EXPECT_EQ(outline, 5);
    // Texture (110, 104) is inside textRect but past the three characters.
    ExpectColourNear(Pixel(screen, 110, 24 + 80), 0x808080, 1, "after the text");
}

} // namespace
} // namespace vorn2
