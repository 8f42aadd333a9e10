// Damage numbers, timed icons and markers: digits, clamping, rows, rising and drawing.

#include "battle/DamageNumbers.h"
#include "battle/PlaneResources.h"

#include "graphics/Canvas.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vorn2 {
namespace {

// The left and top pixel of a recorded canvas draw on the 640 x 480 back buffer.
Vec3 TopLeft(const NullGfxDraw& draw)
{
    // Starts far outside the buffer, so the first corner replaces both values.
    Vec3 corner{1e9f, 1e9f, 0.0f};
    // The -0.5 pixel adjust matches the one SetUp installs.
    for (const Vec3& c : tests::PixelCorners(draw, 640, 480, -0.5f)) {
        corner.x = std::min(corner.x, c.x);
        corner.y = std::min(corner.y, c.y);
    }
    return corner;
}

// Digit strips 20 pixels apart; "1" is narrow, every other digit 9 wide.
// The row height (14) and the digit height (12) differ, so an offset shows
// which one it used.
class DamageNumbersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The pixel adjust is shared state, so its earlier value is kept for TearDown to restore.
        previousAdjust = SetPixelAdjust(-0.5f);
        ASSERT_EQ(device->CreateTexture(256, 256, GfxFormat::Argb8888, GfxUsage::Texture, sheet), GfxStatus::Ok);
        ASSERT_EQ(device->CreateTexture(32, 32, GfxFormat::Argb8888, GfxUsage::Texture, iconSheet), GfxStatus::Ok);
        const char* strips[] = {"whitenum", "greennum", "rednum", "purplenum"};
        for (int colour = 0; colour < 4; ++colour)
            resources.planes[strips[colour]] = TexRect{0, 100 + 20 * colour, 100, colour == 0 ? 14 : 13, nullptr};
        for (int digit = 0; digit < 10; ++digit)
            resources.planes["N" + std::to_string(digit)] = TexRect{digit * 10, 0, digit == 1 ? 5 : 9, 12, sheet};
        resources.planes["levup"] = TexRect{0, 0, 16, 10, iconSheet};
        resources.planes["flag"] = TexRect{16, 0, 8, 20, iconSheet};
        // "hollow" has no texture, so it tests that a marker which cannot be drawn is refused.
        resources.planes["hollow"] = TexRect{0, 0, 8, 8, nullptr};
        // Canvas resources are global, and TearDown sets them back to null so later tests do not
        // see this table.
        SetCanvasResources(&resources);
    }
    void TearDown() override
    {
        SetCanvasResources(nullptr);
        SetPixelAdjust(previousAdjust);
    }

    // Draws through a canvas on the back buffer; the default view projects a
    // world point onto the same pixel x and y.
    template <typename Drawing>
    std::vector<NullGfxDraw> DrawWith(Drawing drawing)
    {
        Canvas canvas;
        EXPECT_EQ(canvas.BeginBackBuffer(device.get()), S_OK);
        // Records are cleared after BeginBackBuffer, so only the drawing's own draws are returned.
        device->ClearRecords();
        drawing(canvas);
        std::vector<NullGfxDraw> draws = device->Draws();
        canvas.End();
        return draws;
    }

    std::unique_ptr<NullGfxDevice> device = tests::MakeNullDevice();
    std::shared_ptr<GfxTexture> sheet;
    std::shared_ptr<GfxTexture> iconSheet;
    test::PlaneResources resources;
    View view;
    float previousAdjust = 0.0f;
};

TEST_F(DamageNumbersTest, ShowsTheMagnitudeCutToTheLargestNumber)
{
    constexpr int64_t Int64Min = std::numeric_limits<int64_t>::min();
    const struct {
        int64_t value;
        NumberColour colour;
        std::vector<int32_t> digits; // least significant first
        // Glyphs overlap by one pixel, so n nine-wide digits take 8n + 1 (250 is 25 wide), and two
        // ones take 2 * 4 + 1 = 9.
        int32_t width;
    } cases[] = {
        {-250, NumberColour::White, {0, 5, 2}, 3 * 8 + 1},
        {0, NumberColour::White, {0}, 9},
        {11, NumberColour::Green, {1, 1}, 2 * 4 + 1},
        {9999998, NumberColour::Red, {8, 9, 9, 9, 9, 9, 9}, 7 * 8 + 1},
        {10000000, NumberColour::Red, {9, 9, 9, 9, 9, 9, 9}, 7 * 8 + 1},
        {123456789, NumberColour::Purple, {9, 9, 9, 9, 9, 9, 9}, 7 * 8 + 1},
        {std::numeric_limits<int32_t>::min(), NumberColour::White, {9, 9, 9, 9, 9, 9, 9}, 7 * 8 + 1},
        {Int64Min, NumberColour::White, {9, 9, 9, 9, 9, 9, 9}, 7 * 8 + 1},
        {DamageNumbers::RoundAmount(1e30), NumberColour::White, {9, 9, 9, 9, 9, 9, 9}, 7 * 8 + 1},
    };
    // The sign is dropped and the magnitude is capped at 9999999, so even the int32 and int64
    // minimums, which have no positive counterpart, show seven nines.
    for (const auto& c : cases) {
        DamageNumbers numbers;
        ASSERT_EQ(numbers.Add(c.value, Vec3{1, 2, 3}, c.colour, 0), 1) << c.value;
        const NumberEntry& entry = numbers.Entries()[0];
        ASSERT_EQ(entry.digitCount, static_cast<int32_t>(c.digits.size())) << c.value;
        for (size_t i = 0; i < c.digits.size(); ++i)
            EXPECT_EQ(entry.digits[i], c.digits[i]) << c.value << " digit " << i;
        EXPECT_EQ(entry.colour, c.colour) << c.value;
        EXPECT_EQ(entry.width, c.width) << c.value;
        // Each entry is 12 high, starts lifted by that height, and lives for 100 steps.
        EXPECT_EQ(entry.height, 12) << c.value;
        EXPECT_EQ(entry.offsetY, -12) << c.value;
        EXPECT_EQ(entry.stepsLeft, 100) << c.value;
    }
}

TEST_F(DamageNumbersTest, RoundingOfDamageCannotOverflow)
{
    const struct {
        double amount;
        int64_t rounded;
    } cases[] = {
        {2.4, 2},
        {2.5, 3},
        {-2.6, -2},
        {1e30, std::numeric_limits<int64_t>::max()},
        {-1e30, std::numeric_limits<int64_t>::min()},
        {std::nan(""), 0},
    };
    // Halves round up (2.5 to 3), amounts past the int64 range saturate at its ends, and NaN gives
    // 0.
    for (const auto& c : cases)
        EXPECT_EQ(DamageNumbers::RoundAmount(c.amount), c.rounded) << c.amount;
}

TEST_F(DamageNumbersTest, DigitsStandCentredAndOverlapByOnePixelRowsOneRowHeightApart)
{
    DamageNumbers numbers;
    numbers.Add(-250, Vec3{100, 200, 0}, NumberColour::White, 0);
    numbers.Add(31, Vec3{100, 200, 0}, NumberColour::Purple, 1);
    EXPECT_EQ(numbers.RowHeight(), 14);

    const std::vector<NullGfxDraw> draws = DrawWith([&](Canvas& canvas) { numbers.Draw(view, canvas); });
    ASSERT_EQ(draws.size(), 5u);
    // "250": 25 wide, so x = 100 - 12.5 cut to 87; glyphs 8 apart, "2" first.
    const float expected[][2] = {{87, 188}, {95, 188}, {103, 188}, {93, 174}, {101, 174}};
    for (size_t i = 0; i < draws.size(); ++i) {
        const Vec3 corner = TopLeft(draws[i]);
        EXPECT_NEAR(corner.x, expected[i][0], 1e-3) << i;
        EXPECT_NEAR(corner.y, expected[i][1], 1e-3) << i;
    }
    // The purple strip starts 60 rows below the white one.
    EXPECT_EQ(numbers.Glyph(NumberColour::Purple, 3).y, numbers.Glyph(NumberColour::White, 3).y + 60);
    // A glyph's x is the digit's own x on the sheet, 10 * 3.
    EXPECT_EQ(numbers.Glyph(NumberColour::Purple, 3).x, 30);
}

TEST_F(DamageNumbersTest, ANumberOffTheScreenIsNotDrawnButRisesAndExpiresOnTime)
{
    DamageNumbers numbers;
    // 12 high and lifted by 12: its bottom is 1 above the top of the screen.
    numbers.Add(7, Vec3{100, -1, 0}, NumberColour::White, 0);
    numbers.Add(7, Vec3{100, 0, 0}, NumberColour::White, 0); // bottom on the top edge: drawn
    EXPECT_EQ(DrawWith([&](Canvas& canvas) { numbers.Draw(view, canvas); }).size(), 1u);

    // Each tick lifts a number by one pixel. Both numbers survive 100 ticks, and the 101st removes
    // them.
    for (int step = 1; step <= 100; ++step) {
        numbers.Tick();
        ASSERT_EQ(numbers.Entries().size(), 2u) << step;
        EXPECT_EQ(numbers.Entries()[0].offsetY, -12 - step);
    }
    numbers.Tick();
    EXPECT_TRUE(numbers.Entries().empty());

    numbers.Add(1, Vec3{}, NumberColour::Green, 0);
    numbers.Clear();
    EXPECT_TRUE(numbers.Entries().empty());
    EXPECT_EQ(numbers.RowHeight(), 14); // the glyphs stay loaded
}

TEST_F(DamageNumbersTest, TimedIconsKeepOnePerStepAndAnchorMarkersStay)
{
    IconOverlayList icons;
    const Vec3 head{50, 60, 0};
    // A second icon with the same name, anchor and step is refused.
    EXPECT_TRUE(icons.AddTimed("levup", head, 100));
    EXPECT_FALSE(icons.AddTimed("levup", head, 100)); // the same step and anchor
    EXPECT_TRUE(icons.AddTimed("levup", Vec3{50, 61, 0}, 100));
    icons.Tick();
    EXPECT_TRUE(icons.AddTimed("levup", head, 100)); // a step later: one pixel lower
    ASSERT_EQ(icons.Entries().size(), 3u);
    // Icons start at offset -10 and rise one pixel per tick, so the older one is at -11 and the
    // new one at -10.
    EXPECT_EQ(icons.Entries()[0].offsetY, -11);
    EXPECT_EQ(icons.Entries()[2].offsetY, -10);

    const struct {
        const char* name;
        bool added;
    } markers[] = {{"", false}, {"absent", false}, {"hollow", false}, {"flag", true}};
    // A marker needs a known name whose plane has a texture. The empty name, the unknown name and
    // the textureless plane are refused.
    IconOverlayList board;
    for (const auto& c : markers)
        EXPECT_EQ(board.AddMarker(c.name, head), c.added) << c.name;
    EXPECT_FALSE(board.AddTimed("", head, 100));

    // Drawn about their anchor at the unrounded place; the sprite's own size.
    board.Insert(IconOverlayEntry{resources.planes["levup"], Vec3{10.5f, 100, 0}, -10, 1, "levup"});
    const std::vector<NullGfxDraw> draws = DrawWith([&](Canvas& canvas) { board.DrawEntries(view, canvas); });
    // The marker draws first, then the inserted icon, in list order.
    ASSERT_EQ(draws.size(), 2u);
    // The 8 x 20 flag centred on x 50 starts at 46, with its bottom at y 60 and its top at 40. The
    // 16-wide icon centred on 10.5 starts at 2.5 unrounded, and 100 - 10 gives 90.
    EXPECT_NEAR(TopLeft(draws[0]).x, 46, 1e-3);
    EXPECT_NEAR(TopLeft(draws[0]).y, 40, 1e-3);
    EXPECT_NEAR(TopLeft(draws[1]).x, 2.5f, 1e-3);
    EXPECT_NEAR(TopLeft(draws[1]).y, 90, 1e-3);
}

} // namespace
} // namespace vorn2
