/*
 * Tests text drawing through Font: opening by Windows face name, measuring lines and widths, word
 * wrapping, alignment, clipping, colour blending, italic and simulated bold. Texts are passed as
 * CP932 bytes, so Japanese literals go through Sjis first. Each drawing goes into a fresh
 * TextImage reset to a pixel area. Results are read back either as the box of inked pixels or as
 * raw alpha values.
 */
#include "platform/font/Font.h"

#include "base/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

// Turns a UTF-8 literal into the CP932 bytes the font calls take.
std::string Sjis(const char* utf8)
{
    return Utf8ToCp932(utf8);
}

// Reports a face that fails to open but still returns the null pointer, so callers must check it.
std::unique_ptr<Font> OpenGothic(int cell = 16, int weight = 400, bool italic = false)
{
    std::unique_ptr<Font> font = OpenFont({"MS Gothic", cell, weight, italic});
    EXPECT_NE(font, nullptr);
    return font;
}

// The box of every pixel with some alpha; empty when none.
FontRect InkBox(const TextImage& image)
{
    // The box stays {0,0,0,0} when no pixel has alpha. The first inked pixel seeds it, and later
    // ones only widen it.
    FontRect box{0, 0, 0, 0};
    bool any = false;
    for (int y = image.area.top; y < image.area.bottom; ++y) {
        for (int x = image.area.left; x < image.area.right; ++x) {
            if (image.PixelAt(x, y)[3] == 0)
                continue;
            if (!any)
                box = {x, y, x + 1, y + 1};
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
            any = true;
        }
    }
    return box;
}

// Resets the image to the area before drawing so no earlier pixels blend in. The colour defaults
// to opaque white.
TextImage DrawInto(Font& font, const std::string& text, const FontRect& rect, uint32_t format, const FontRect& area,
                   uint32_t colour = 0xFFFFFFFF)
{
    TextImage image;
    image.Reset(area);
    font.Draw(text, rect, format, colour, image);
    return image;
}

TEST(Font, WindowsFaceNamesMapToTheInstalledJapaneseFonts)
{
    struct Case {
        std::string face;
        const char* family;
    };
    const Case cases[] = {
        {"MS Gothic", "IPAGothic"},
        {Sjis("ＭＳ ゴシック"), "IPAGothic"},
        {"MS PGothic", "IPAPGothic"},
        {Sjis("ＭＳ Ｐゴシック"), "IPAPGothic"},
        {"MS Mincho", "IPAMincho"},
        {Sjis("ＭＳ 明朝"), "IPAMincho"},
        {"MS PMincho", "IPAPMincho"},
        {Sjis("ＭＳ Ｐ明朝"), "IPAPMincho"},
    };
    // The ASCII and the CP932 full-width spellings of each face map to the same family.
    for (const Case& c : cases) {
        SCOPED_TRACE(Cp932ToUtf8(c.face));
        std::unique_ptr<Font> font = OpenFont({c.face, 16, 400, false});
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->Family(), c.family);
    }
    // A face that is not installed still draws Japanese: its glyphs have ink.
    std::unique_ptr<Font> unknown = OpenFont({"No Such Face", 16, 400, false});
    ASSERT_NE(unknown, nullptr);
    TextImage image = DrawInto(*unknown, Sjis("日本"), {0, 0, 64, 16}, 0, {0, 0, 64, 16});
    EXPECT_FALSE(InkBox(image).IsEmpty());
    // A cell size of 0 opens no font.
    EXPECT_EQ(OpenFont({"MS Gothic", 0, 400, false}), nullptr);
}

TEST(Font, MeasuresLinesAndWidths)
{
    std::unique_ptr<Font> font = OpenGothic(16);
    ASSERT_NE(font, nullptr);
    // Measures with TextCalcRect from an empty rectangle and keeps only the width.
    auto width = [&](const std::string& text, uint32_t format = 0) {
        return font->Measure(text, {}, format | TextCalcRect).Width();
    };
    int wide = width(Sjis("日"));
    int narrow = width("a");
    EXPECT_GT(wide, 0);
    EXPECT_EQ(wide, 2 * narrow); // a fixed-pitch face: full-width is twice half-width
    EXPECT_EQ(width(Sjis("日本語テスト")), 6 * wide);

    struct Case {
        std::string text;
        uint32_t format;
        int lines;
        int widthInNarrow;
    };
    // Heights count lines in cells. "\r\n" is one break and a lone "\r" is another; a trailing
    // newline adds no line, but "\n\n" leaves an empty one. TextSingleLine runs the lines
    // together, and the breaks take no width. A single "&" is hidden and "&&" draws one "&",
    // unless TextNoPrefix shows every "&".
    const Case cases[] = {
        {"", 0, 0, 0},
        {"ab", 0, 1, 2},
        {"ab\ncd", 0, 2, 2},
        {"ab\r\ncdef", 0, 2, 4},
        {"ab\rc", 0, 2, 2},
        {"ab\n", 0, 1, 2},
        {"ab\n\ncd", 0, 3, 2},
        {"ab\ncd", TextSingleLine, 1, 4},
        {"a&b", 0, 1, 2},
        {"a&&b", 0, 1, 3},
        {"a&b", TextNoPrefix, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The measured rectangle keeps the given left and top, here 5 and 7, and grows only
        // rightward and downward.
        FontRect measured = font->Measure(c.text, {5, 7, 5, 7}, c.format | TextCalcRect);
        EXPECT_EQ(measured.left, 5);
        EXPECT_EQ(measured.top, 7);
        EXPECT_EQ(measured.Height(), c.lines * font->CellHeight());
        EXPECT_EQ(measured.Width(), c.widthInNarrow * narrow);
    }
}

TEST(Font, WrapsAtSpacesAndBetweenJapaneseCharacters)
{
    std::unique_ptr<Font> font = OpenGothic(16);
    ASSERT_NE(font, nullptr);
    int narrow = font->Measure("a", {}, TextCalcRect).Width();
    struct Case {
        std::string text;
        int limitInNarrow;
        int lines;
        int widthInNarrow;
    };
    // Limits are in narrow widths. For example, "ab日本" at 5: "ab日" takes 4, adding 本 would take 6,
    // so the line breaks between the Japanese characters and the widest line is 4.
    const Case cases[] = {
        {"aaa bbb", 5, 2, 3},          // the space at the break is dropped
        {"aaa bbb", 7, 1, 7},          // fits exactly
        {"aaaaaaa b", 4, 2, 7},        // a word wider than the line stays whole
        {Sjis("日本語テスト"), 6, 2, 6}, // three full-width characters a line
        {Sjis("ab日本"), 5, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Cp932ToUtf8(c.text));
        FontRect measured = font->Measure(c.text, {0, 0, c.limitInNarrow * narrow, 0}, TextWordBreak | TextCalcRect);
        EXPECT_EQ(measured.Height(), c.lines * font->CellHeight());
        EXPECT_EQ(measured.Width(), c.widthInNarrow * narrow);
    }
}

// Drawn into the rectangle it measured, a text fits it, and every alignment
// puts it at the same pixels.
TEST(Font, DrawingFitsTheMeasuredRectangle)
{
    for (int cell : {12, 14, 16, 28}) {
        for (int weight : {400, 700}) {
            SCOPED_TRACE(std::to_string(cell) + " px, weight " + std::to_string(weight));
            std::unique_ptr<Font> font = OpenGothic(cell, weight);
            ASSERT_NE(font, nullptr);
            std::string text = Sjis("日本語テストABCxyz");
            // Measuring from the point (10,20) gives a box starting there. The area adds a
            // 20-pixel margin past it so any ink outside the box shows up.
            FontRect rect = font->Measure(text, {10, 20, 10, 20}, TextCalcRect);
            FontRect area = {0, 0, rect.right + 20, rect.bottom + 20};
            TextImage left = DrawInto(*font, text, rect, TextNoClip, area);
            FontRect ink = InkBox(left);
            ASSERT_FALSE(ink.IsEmpty());
            EXPECT_GE(ink.left, rect.left);
            EXPECT_GE(ink.top, rect.top);
            EXPECT_LE(ink.right, rect.right);
            EXPECT_LE(ink.bottom, rect.bottom);
            EXPECT_GE(ink.right, rect.right - cell / 2); // the last glyph reaches the end of the measure
            // The box is exactly as wide as the text, so centre and right alignment draw where
            // left does, and clipping to the box cuts nothing.
            EXPECT_EQ(DrawInto(*font, text, rect, TextNoClip | TextCenter, area).rgba, left.rgba);
            EXPECT_EQ(DrawInto(*font, text, rect, TextNoClip | TextRight, area).rgba, left.rgba);
            EXPECT_EQ(DrawInto(*font, text, rect, 0, area).rgba, left.rgba); // nothing clipped
        }
    }
}

TEST(Font, PlacesAlignsAndClips)
{
    std::unique_ptr<Font> font = OpenGothic(16);
    ASSERT_NE(font, nullptr);
    std::string text = "abcd";
    // w is the width of "abcd". The area reaches 10 pixels beyond the box on every side, so
    // shifted ink is not cut.
    int w = font->Measure(text, {}, TextCalcRect).Width();
    FontRect box = {0, 0, 200, 64};
    FontRect area = {-10, -10, 210, 74};
    FontRect leftInk = InkBox(DrawInto(*font, text, box, 0, area));

    struct Case {
        const char* name;
        uint32_t format;
        int dx;
        int dy;
    };
    // Each shift is read from the ink box against the left-aligned draw; right alignment, for
    // example, moves it by 200 − w. Vertical centring and bottom alignment act only with
    // TextSingleLine, so without it nothing moves.
    const Case cases[] = {
        {"right", TextRight, 200 - w, 0},
        {"centre", TextCenter, (200 - w) / 2, 0},
        {"vertical centre, single line", TextVCenter | TextSingleLine, 0, (64 - font->CellHeight()) / 2},
        {"bottom, single line", TextBottom | TextSingleLine, 0, 64 - font->CellHeight()},
        {"vertical centre without single line", TextVCenter, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FontRect ink = InkBox(DrawInto(*font, text, box, c.format, area));
        EXPECT_EQ(ink.left, leftInk.left + c.dx);
        EXPECT_EQ(ink.top, leftInk.top + c.dy);
    }

    // A box half as wide as the text. Drawn clipped, the ink ends by w/2; with TextNoClip it runs
    // past, yet an area 4 pixels wide still bounds it.
    FontRect narrow = {0, 0, w / 2, 16};
    FontRect clipped = InkBox(DrawInto(*font, text, narrow, 0, area));
    EXPECT_LE(clipped.right, w / 2);
    FontRect unclipped = InkBox(DrawInto(*font, text, narrow, TextNoClip, area));
    EXPECT_GT(unclipped.right, w / 2 + 2);
    FontRect corner = InkBox(DrawInto(*font, text, narrow, TextNoClip, {0, 0, 4, 16})); // the image always clips
    EXPECT_FALSE(corner.IsEmpty());
    EXPECT_LE(corner.right, 4);
}

TEST(Font, BlendsColourOverWhatIsThere)
{
    std::unique_ptr<Font> font = OpenGothic(16);
    ASSERT_NE(font, nullptr);
    // A solid square glyph, so pixel (8,8) is fully covered.
    std::string text = Sjis("■");
    FontRect area = {0, 0, 20, 16};
    TextImage image = DrawInto(*font, text, area, 0, area, 0xFF20A0E0);
    const uint8_t* centre = image.PixelAt(8, 8);
    // The colour argument is 0xAARRGGBB while the pixel holds R, G, B, A: 0xFF20A0E0 gives 0x20,
    // 0xA0, 0xE0, 0xFF.
    EXPECT_EQ(centre[0], 0x20);
    EXPECT_EQ(centre[1], 0xA0);
    EXPECT_EQ(centre[2], 0xE0);
    EXPECT_EQ(centre[3], 0xFF);

    TextImage half = DrawInto(*font, text, area, 0, area, 0x80FFFFFF);
    EXPECT_NEAR(half.PixelAt(8, 8)[3], 0x80, 1);
    font->Draw(text, area, 0, 0x80000000, half); // half black over half white
    const uint8_t* mixed = half.PixelAt(8, 8);
    // Drawing over combines alpha as 0.5 + 0.5·(1 − 0.5) = 0.75, which is 0xC0.
    EXPECT_NEAR(mixed[3], 0xC0, 2);
    // The stored colour is not premultiplied: 255 · 0.25 / 0.75 = 85, which is 0x55.
    EXPECT_NEAR(mixed[0], 0x55, 2); // white weighs 0.25 of 0.75 alpha
    // A colour with alpha 0 leaves every pixel uninked.
    EXPECT_EQ(InkBox(DrawInto(*font, text, area, 0, area, 0x00FFFFFF)).IsEmpty(), true);
}

TEST(Font, ItalicLeansAndBoldWidens)
{
    std::unique_ptr<Font> plain = OpenGothic(16);
    std::unique_ptr<Font> italic = OpenGothic(16, 400, true);
    std::unique_ptr<Font> bold = OpenGothic(16, 700);
    ASSERT_TRUE(plain && italic && bold);
    std::string text = "I";
    FontRect area = {0, 0, 32, 16};
    FontRect plainInk = InkBox(DrawInto(*plain, text, area, 0, area));
    FontRect italicInk = InkBox(DrawInto(*italic, text, area, 0, area));
    EXPECT_GT(italicInk.Width(), plainInk.Width());
    // Bold widens each glyph's advance by one pixel, so three glyphs gain three pixels.
    EXPECT_EQ(bold->Measure("abc", {}, TextCalcRect).Width(), plain->Measure("abc", {}, TextCalcRect).Width() + 3);
}

// Bold as Windows simulates it: the plain glyph drawn twice, one pixel
// apart, except that the second strike leaves a pixel lighter than both its
// neighbours as it was: the gaps between strokes stay as open as the plain
// glyph leaves them.
TEST(Font, BoldStrikesThePlainGlyphTwiceAPixelApartButNotIntoGaps)
{
    for (int cell : {12, 14, 16}) {
        std::unique_ptr<Font> plain = OpenGothic(cell);
        std::unique_ptr<Font> bold = OpenGothic(cell, 700);
        ASSERT_TRUE(plain && bold);
        for (const char* text : {"M", "W", "m", "#", "V"}) {
            SCOPED_TRACE(std::to_string(cell) + " px " + text);
            const FontRect area = {0, 0, cell * 2, cell};
            const TextImage thin = DrawInto(*plain, text, area, 0, area);
            const TextImage thick = DrawInto(*bold, text, area, 0, area);
            // Alpha of the plain glyph, taken as 0 left and right of the area so the edge columns
            // have neighbours.
            auto alpha = [&](int x, int y) { return x >= area.left && x < area.right ? thin.PixelAt(x, y)[3] : 0; };
            int differences = 0;
            int gaps = 0;
            for (int y = area.top; y < area.bottom; ++y) {
                for (int x = area.left; x < area.right; ++x) {
                    const uint8_t own = alpha(x, y);
                    const uint8_t left = alpha(x - 1, y);
                    // A pixel lighter than both of its neighbours in the plain glyph is a gap and
                    // must stay as it was. Everywhere else, bold equals the brighter of the pixel
                    // and the one to its left, which is the plain glyph struck again one pixel to
                    // the right.
                    const bool gap = left > own && alpha(x + 1, y) > own;
                    gaps += gap;
                    differences += thick.PixelAt(x, y)[3] != (gap ? own : std::max(own, left));
                }
            }
            EXPECT_EQ(differences, 0);
            if (std::string(text) == "m") {
                // Without a gap in at least one case, the gap rule above would never be exercised.
                EXPECT_GT(gaps, 0) << "the stems of an m have gaps between them";
            }
        }
    }
}

// Runs of pixels at least half covered, in one row.
int InkRuns(const TextImage& image, int y)
{
    int runs = 0;
    bool inside = false;
    for (int x = image.area.left; x < image.area.right; ++x) {
        // Ink means alpha of at least 128; a run starts wherever ink follows no ink.
        const bool ink = image.PixelAt(x, y)[3] >= 128;
        runs += ink && !inside;
        inside = ink;
    }
    return runs;
}

// Every row of a bold text has as many separate strokes as the plain one:
// the 14-pixel "m" and "V" of a help title are no solid blocks.
TEST(Font, BoldKeepsTheStrokesOfEveryRowApart)
{
    for (int cell : {12, 14, 16}) {
        std::unique_ptr<Font> plain = OpenGothic(cell);
        std::unique_ptr<Font> bold = OpenGothic(cell, 700);
        ASSERT_TRUE(plain && bold);
        for (const char* text : {"Elm Village", "mMWVw#"}) {
            SCOPED_TRACE(std::to_string(cell) + " px " + text);
            const FontRect area = {0, 0, cell * 12, cell};
            const TextImage thin = DrawInto(*plain, text, area, 0, area);
            const TextImage thick = DrawInto(*bold, text, area, 0, area);
            // Rows are compared one by one, so strokes merged in any single row fail the test even
            // if other rows stay apart.
            for (int y = area.top; y < area.bottom; ++y)
                EXPECT_EQ(InkRuns(thick, y), InkRuns(thin, y)) << "row " << y;
        }
    }
}

} // namespace
} // namespace vorn2
