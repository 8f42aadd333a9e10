/*
 * Tests FontManager: how it parses style letters, sizes and long face names into font definitions,
 * loads definitions from system/Fonts.xml, makes fonts only when asked and keeps them, measures
 * text, and composes and draws text pictures with a one-pixel black outline. The fixture moves the
 * game folder to a temporary one holding whatever Fonts.xml a test writes, and puts the previous
 * folder back afterwards. Drawing tests check the calls the null device records: one textured
 * screen-space quad per text, textures reused for the same text, and every device state put back
 * after drawing.
 */
#include "graphics/FontManager.h"

#include "GraphicsTestSupport.h"
#include "base/Text.h"
#include "platform/DataPath.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorn2 {
namespace {

using tests::MakeNullDevice;

class FontManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        before = GameFolder();
        SetGameFolder(folder.Path());
    }
    void TearDown() override { SetGameFolder(before); }

    // Wraps the given Font elements in a Fonts root at the path Load reads.
    void WriteFonts(const std::string& body)
    {
        folder.Write("system/Fonts.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Fonts>" + body + "</Fonts>");
    }

    tests::TempFolder folder;
    std::filesystem::path before;
    std::unique_ptr<NullGfxDevice> device = MakeNullDevice();
    FontManager fonts;
};

TEST_F(FontManagerTest, StyleLettersAndSizes)
{
    struct Case {
        const char* style;
        int size;
        int weight;
        bool italic;
        int height;
    };
    // Each case redefines f, so the definition is replaced each time; a size of 0 or below gives
    // height 16, and unknown letters leave weight 400.
    const Case cases[] = {
        {"", 14, 400, false, 14},  {"bh", 12, 900, false, 12}, {"hb", 12, 900, false, 12},
        {"tn", 12, 400, false, 12}, {"t", 12, 100, false, 12},  {"ib", 12, 700, true, 12},
        {"xyz", 0, 400, false, 16}, {"i", -3, 400, true, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ASSERT_EQ(fonts.DefineFont("f", "MS Gothic", c.size, c.style), S_OK);
        const FontDefinition* d = fonts.FindDefinition("f");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->weight, c.weight);
        EXPECT_EQ(d->italic, c.italic);
        EXPECT_EQ(d->height, c.height);
    }
    // An empty name or an empty face name is refused and stores nothing.
    EXPECT_EQ(fonts.DefineFont("", "MS Gothic", 12, ""), E_FAIL);
    EXPECT_EQ(fonts.DefineFont("g", "", 12, ""), E_FAIL);
    EXPECT_EQ(fonts.FindDefinition("g"), nullptr);

    // A face name longer than 31 bytes is cut at a character boundary.
    std::string longFace = Utf8ToCp932("ＭＳ ゴシック ＭＳ ゴシック ＭＳ ゴシック"); // 2 bytes a character, 1 a space
    ASSERT_EQ(fonts.DefineFont("long", longFace, 12, ""), S_OK);
    const std::string& kept = fonts.FindDefinition("long")->faceName;
    EXPECT_LE(kept.size(), FontManager::MaxFaceNameBytes);
    // The cut may lose one more byte than the limit when a two-byte character would straddle it.
    EXPECT_GE(kept.size(), FontManager::MaxFaceNameBytes - 1);
    EXPECT_EQ(longFace.compare(0, kept.size(), kept), 0);
    // Converting the kept bytes to UTF-8 and back must give them unchanged, so the cut ends on a
    // whole character.
    EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(kept)), kept); // no half character left
}

TEST_F(FontManagerTest, LoadsDefinitionsAndCreatesFontsOnDemand)
{
    WriteFonts(R"(<Font name="msg" font="MS Gothic" size="16"/>
                  <Font name="default" font="MS Gothic" size="12"/>
                  <Font font="MS Gothic" size="20"/>
                  <Font name="title" font="MS Mincho" size="28" style="h"/>)");
    // A null device is refused with E_POINTER, and a missing file gives some failure code.
    EXPECT_EQ(fonts.LoadFile(nullptr, "system/Fonts.xml"), E_POINTER);
    EXPECT_LT(fonts.LoadFile(device.get(), "system/Missing.xml"), 0);
    ASSERT_EQ(fonts.Load(device.get()), S_OK);
    EXPECT_NE(fonts.FindDefinition("title"), nullptr);
    // The Font element without a name attribute doesn't make a definition under the empty name.
    EXPECT_EQ(fonts.FindDefinition(""), nullptr);

    std::shared_ptr<Font> title = fonts.GetFont("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Family(), "IPAMincho");
    // A second request returns the same object rather than making another.
    EXPECT_EQ(fonts.GetFont("title"), title); // kept

    // An unlisted name takes the first definition by name ("default") and keeps it under its own name.
    std::shared_ptr<Font> unlisted = fonts.GetFont("nosuch");
    ASSERT_NE(unlisted, nullptr);
    EXPECT_EQ(unlisted->CellHeight(), 12);
    EXPECT_EQ(fonts.GetFont("nosuch"), unlisted);

    // Releasing drops the fonts made so far but keeps their definitions, so the next request
    // builds a new font.
    EXPECT_EQ(fonts.ReleaseFonts(), S_OK);
    std::shared_ptr<Font> again = fonts.GetFont("title");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, title); // made anew from its definition

    FontManager empty;
    EXPECT_EQ(empty.GetFont("default"), nullptr);
    // With no definitions at all there is no font to fall back to, so drawing fails.
    EXPECT_EQ(empty.DrawText("default", "a", Rect{0, 0, 10, 10}, 0, 0xFFFFFFFF), E_FAIL);
}

TEST_F(FontManagerTest, LoadsTheGameFonts)
{
    // Reads the game's own Fonts.xml from the source tree rather than one written by the test.
    SetGameFolder(std::filesystem::path(VORN2_SOURCE_DIR) / "game");
    ASSERT_EQ(fonts.Load(device.get()), S_OK);
    for (const char* name : {"default", "msg", "info", "wnd_tag", "tag", "num", "title"})
        EXPECT_NE(fonts.FindDefinition(name), nullptr) << name;
    std::shared_ptr<Font> font = fonts.GetFont("default");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Family(), "IPAGothic");
    Rect measured;
    fonts.Measure(measured, "default", Utf8ToCp932("日本語").c_str());
    EXPECT_EQ(measured.left, 0);
    // Three double-byte characters of the default game font measure 3 x 14 by 14 pixels.
    EXPECT_EQ(measured.Width(), 3 * 14);
    EXPECT_EQ(measured.Height(), 14);
}

TEST_F(FontManagerTest, MeasuringRefusesQuietly)
{
    WriteFonts(R"(<Font name="default" font="MS Gothic" size="16"/>)");
    ASSERT_EQ(fonts.Load(device.get()), S_OK);
    Rect measured{1, 2, 3, 4};
    // A null text still resets the rectangle, leaving no size rather than the 1, 2, 3, 4 it held.
    fonts.Measure(measured, "default", nullptr);
    EXPECT_EQ(measured.right, 0);
    EXPECT_EQ(measured.bottom, 0);
    fonts.Measure(measured, "default", "ab\ncd");
    // Two lines of a 16-pixel font make height 32; each line of two characters gives width 16.
    EXPECT_EQ(measured.Width(), 16);
    EXPECT_EQ(measured.Height(), 32);
}

// What a text looks like alone, without outline.
TextImage Plain(Font& font, const std::string& text, const Rect& rect)
{
    TextImage image;
    FontManager::ComposeText(font, text, rect, 0, 0xFFFFFFFF, false, image);
    return image;
}

// Pixels outside the image count as fully transparent, so neighbours past the edge need no bounds
// checks.
uint8_t AlphaAt(const TextImage& image, int x, int y)
{
    const uint8_t* p = image.PixelAt(x, y);
    return p ? p[3] : 0;
}

TEST_F(FontManagerTest, OutlineSurroundsTheTextInBlack)
{
    WriteFonts(R"(<Font name="default" font="MS Gothic" size="16"/>)");
    ASSERT_EQ(fonts.Load(device.get()), S_OK);
    std::shared_ptr<Font> font = fonts.GetFont("default");
    ASSERT_NE(font, nullptr);
    std::string text = Utf8ToCp932("日本A");
    Rect rect{10, 10, 200, 40};
    TextImage plain = Plain(*font, text, rect);
    TextImage outlined;
    FontManager::ComposeText(*font, text, rect, 0, 0xFFFFFFFF, true, outlined);
    // The plain image must have pixels, or the comparisons below would check nothing.
    ASSERT_FALSE(plain.area.IsEmpty());
    // The outline reaches one pixel further on every side.
    EXPECT_EQ(outlined.area.left, plain.area.left - 1);
    EXPECT_EQ(outlined.area.top, plain.area.top - 1);
    EXPECT_EQ(outlined.area.right, plain.area.right + 1);
    EXPECT_EQ(outlined.area.bottom, plain.area.bottom + 1);

    int outlinePixels = 0;
    for (int y = outlined.area.top; y < outlined.area.bottom; ++y) {
        for (int x = outlined.area.left; x < outlined.area.right; ++x) {
            const uint8_t* got = outlined.PixelAt(x, y);
            uint8_t own = AlphaAt(plain, x, y);
            // The strongest of the four direct neighbours in the plain text decides whether a
            // pixel belongs to the outline.
            uint8_t near = std::max({AlphaAt(plain, x - 1, y), AlphaAt(plain, x + 1, y), AlphaAt(plain, x, y - 1),
                                     AlphaAt(plain, x, y + 1)});
            // Pixels with partial alpha, or with only partly opaque neighbours, fall through every
            // branch and are not checked.
            if (own == 255) { // the text itself lies on top, in its colour
                ASSERT_EQ(got[0], 255) << x << "," << y;
                ASSERT_EQ(got[3], 255);
            } else if (own == 0 && near == 255) { // beside the text: opaque black
                ASSERT_EQ(got[3], 255) << x << "," << y;
                ASSERT_EQ(got[0], 0) << x << "," << y;
                ++outlinePixels;
            } else if (own == 0 && near == 0) { // away from it: nothing
                ASSERT_EQ(got[3], 0) << x << "," << y;
            }
        }
    }
    // A floor on the count makes sure the outline was really found, not merely never contradicted.
    EXPECT_GT(outlinePixels, 40);

    // Black text has no outline: the picture is the text alone.
    TextImage black;
    FontManager::ComposeText(*font, text, rect, 0, 0xFF000000, false, black);
    EXPECT_EQ(black.area.left, plain.area.left);
    EXPECT_EQ(black.area.right, plain.area.right);
}

TEST_F(FontManagerTest, DrawsOnePictureOntoTheTargetAndPutsStatesBack)
{
    WriteFonts(R"(<Font name="default" font="MS Gothic" size="16"/>)");
    ASSERT_EQ(fonts.Load(device.get()), S_OK);
    // Non-default states and a bound texture are set first so the test can see that DrawText
    // restores them.
    device->SetRenderState(GfxRenderState::AlphaTestEnable, 1);
    device->SetRenderState(GfxRenderState::SrcBlend, GfxBlendOne);
    device->SetStageState(0, GfxStageState::MagFilter, GfxFilterLinear);
    TextureRef previous;
    device->CreateTexture(4, 4, GfxFormat::Argb8888, GfxUsage::Texture, previous);
    device->SetTexture(0, previous);
    // Clearing the records leaves only the text drawing in Draws and Calls.
    device->ClearRecords();

    std::string text = Utf8ToCp932("日本");
    ASSERT_EQ(fonts.DrawText("default", text.c_str(), Rect{100, 50, 300, 80}, 0, 0xFFFFFFFF), S_OK);
    ASSERT_EQ(device->Draws().size(), 1u);
    const NullGfxDraw& draw = device->Draws()[0];
    EXPECT_EQ(draw.layout, GfxVertexLayout::ScreenColourUv);
    ASSERT_NE(draw.texture, nullptr);
    // The picture covers the text and its outline, texel for pixel.
    GfxVertexScreenColourUv corners[4];
    std::memcpy(corners, draw.vertices.data(), sizeof corners);
    // The rectangle's corner at 100, 50, minus one outline pixel and the half-pixel offset, gives
    // 98.5, 48.5.
    EXPECT_FLOAT_EQ(corners[0].x, 99 - 0.5f);
    EXPECT_FLOAT_EQ(corners[0].y, 49 - 0.5f);
    EXPECT_FLOAT_EQ(corners[2].x - corners[0].x, float(draw.texture->Width()));
    EXPECT_FLOAT_EQ(corners[2].y - corners[0].y, float(draw.texture->Height()));
    // Two double-byte characters of 16 pixels plus one outline pixel on each side: 34 texels wide.
    EXPECT_EQ(draw.texture->Width(), 2u * 16 + 2);

    EXPECT_EQ(device->GetRenderState(GfxRenderState::AlphaTestEnable), 1u);
    EXPECT_EQ(device->GetRenderState(GfxRenderState::SrcBlend), GfxBlendOne);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::MagFilter), GfxFilterLinear);
    EXPECT_EQ(device->GetTexture(0), previous);

    // The same text again is drawn from the picture already made.
    auto calls = device->Calls();
    // Only one texture has been made for the text so far; drawing it again must not make another.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateTexture"), 1);
    ASSERT_EQ(fonts.DrawText("default", text.c_str(), Rect{100, 50, 300, 80}, 0, 0xFFFFFFFF), S_OK);
    calls = device->Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateTexture"), 1);
    EXPECT_EQ(device->Draws().size(), 2u);

    // Measuring draws nothing; neither does a text without pixels.
    EXPECT_EQ(fonts.DrawText("default", text.c_str(), Rect{0, 0, 10, 10}, TextCalcRect, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(fonts.DrawText("default", "", Rect{0, 0, 10, 10}, 0, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(device->Draws().size(), 2u);
    EXPECT_EQ(fonts.DrawText("default", nullptr, Rect{0, 0, 10, 10}, 0, 0xFFFFFFFF), E_POINTER);
    EXPECT_EQ(fonts.DrawTextAt("default", "a", 5, 6, 0xFF000000), S_OK);
    std::memcpy(corners, device->Draws().back().vertices.data(), sizeof corners);
    // Black text gets no outline, so the picture starts at the requested x minus only the
    // half-pixel offset.
    EXPECT_GE(corners[0].x, 5 - 0.5f); // black: no outline to the left
}

} // namespace
} // namespace vorn2
