/*
 * Checks the image decoder and the game-folder image loader against three kinds of input: BMP
 * files built byte by byte, PNGs from the game folder or built with 16-bit samples, and a small
 * embedded JPEG. MakeBmp and MakePng16 assemble the files. BmpCases is one table that serves the
 * decode test, the truncation test and, through FindBmpCase, the check of the fuzz corpus files.
 * Each success case checks the result code, the size and chosen RGBA texels with ExpectPixels.
 * Each failure case expects E_FAIL and an empty image. The loader test points the global game
 * folder at the source tree and then puts the old one back.
 */
#include "graphics/ImageLoader.h"

#include "platform/DataPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {
namespace {

using Bytes = std::vector<uint8_t>;

// 16 x 8, quality 95: the left half red (220, 30, 30), the right half blue (30, 30, 220).
const uint8_t TwoColourJpeg[] = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
    0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02,
    0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04, 0x03, 0x02, 0x02, 0x02, 0x02, 0x05, 0x04,
    0x04, 0x03, 0x04, 0x06, 0x05, 0x06, 0x06, 0x06, 0x05, 0x06, 0x06, 0x06, 0x07, 0x09, 0x08, 0x06,
    0x07, 0x09, 0x07, 0x06, 0x06, 0x08, 0x0B, 0x08, 0x09, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x06, 0x08,
    0x0B, 0x0C, 0x0B, 0x0A, 0x0C, 0x09, 0x0A, 0x0A, 0x0A, 0xFF, 0xDB, 0x00, 0x43, 0x01, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x05, 0x03, 0x03, 0x05, 0x0A, 0x07, 0x06, 0x07, 0x0A, 0x0A, 0x0A, 0x0A,
    0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A,
    0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A,
    0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0xFF, 0xC0,
    0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x10, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
    0x01, 0xFF, 0xC4, 0x00, 0x1F, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x0A, 0x0B, 0xFF, 0xC4, 0x00, 0xB5, 0x10, 0x00, 0x02, 0x01, 0x03, 0x03, 0x02, 0x04, 0x03, 0x05,
    0x05, 0x04, 0x04, 0x00, 0x00, 0x01, 0x7D, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21,
    0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23,
    0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17,
    0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A,
    0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,
    0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
    0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7,
    0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5,
    0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1,
    0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFF, 0xC4, 0x00, 0x1F, 0x01, 0x00, 0x03,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0xFF, 0xC4, 0x00, 0xB5, 0x11, 0x00,
    0x02, 0x01, 0x02, 0x04, 0x04, 0x03, 0x04, 0x07, 0x05, 0x04, 0x04, 0x00, 0x01, 0x02, 0x77, 0x00,
    0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15,
    0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26, 0x27,
    0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88,
    0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6,
    0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4,
    0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,
    0xFA, 0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0xF9,
    0x6E, 0xBE, 0x73, 0xA2, 0x8A, 0xFD, 0xFB, 0xE8, 0x33, 0xFF, 0x00, 0x35, 0x07, 0xFD, 0xCA, 0x7F,
    0xEE, 0xC9, 0xFD, 0x41, 0xF4, 0xC7, 0xFF, 0x00, 0x99, 0x1F, 0xFD, 0xCC, 0xFF, 0x00, 0xEE, 0xB9,
    0xFF, 0xD9,
};

// Writes the low 16 bits of v little-endian at offset at, overwriting in place. b must already
// hold at + 2 bytes. Example: 0x7C00 gives b[at] = 0x00 and b[at + 1] = 0x7C.
void PutU16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Overwrites four bytes, least significant first. Like PutU16 it never grows b, so it only patches
// header fields that MakeBmp has already allocated.
void PutU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP with a 40-byte header; extra holds masks or palette, then the rows.
Bytes MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const Bytes& extra,
              const Bytes& pixels)
{
    // The 14-byte file header plus the 40-byte info header, zero-filled so that fields not set
    // below (image size, resolution, important colours) read as 0.
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutU32(b, 2, static_cast<uint32_t>(54 + extra.size() + pixels.size()));
    // The pixel data starts after the headers and extra. With an 8-byte palette this is 62.
    PutU32(b, 10, static_cast<uint32_t>(54 + extra.size()));
    PutU32(b, 14, 40);
    PutU32(b, 18, static_cast<uint32_t>(width));
    // A negative height is stored as its two's complement, which marks the rows as top-down.
    PutU32(b, 22, static_cast<uint32_t>(height));
    PutU16(b, 26, 1);
    PutU16(b, 28, bits);
    PutU32(b, 30, compression);
    // Only palette depths get a colour count: extra.size() / 4, so a two-entry palette of 8 bytes
    // gives 2. At 16 and 32 bits the count stays 0 and extra is read as masks instead.
    if (bits <= 8)
        PutU32(b, 46, static_cast<uint32_t>(extra.size() / 4)); // palette entries
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// Reads the whole file as bytes. The extra parentheses around the first iterator stop the line
// from parsing as a function declaration.
Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The game data folder in the source tree, located through the build's VORN2_SOURCE_DIR
// definition.
std::filesystem::path GameFolderPath()
{
    return std::filesystem::path(VORN2_SOURCE_DIR) / "game";
}

// One expected texel: x and y count from the top-left of the decoded image, whatever the row order
// in the file, and the channels are in RGBA order.
struct Pixel {
    uint32_t x;
    uint32_t y;
    uint8_t r, g, b, a;
};

// Indexes the decoded image as tightly packed top-down RGBA, (y * width + x) * 4. For example, (1,
// 1) in a 2-wide image starts at byte 12. Colour channels may differ by up to tolerance, but alpha
// must match exactly.
void ExpectPixels(const GfxImage& image, const std::vector<Pixel>& pixels, int tolerance)
{
    for (const Pixel& p : pixels) {
        const uint8_t* got = &image.rgba[(p.y * image.width + p.x) * 4];
        EXPECT_NEAR(got[0], p.r, tolerance) << "red at " << p.x << "," << p.y;
        EXPECT_NEAR(got[1], p.g, tolerance) << "green at " << p.x << "," << p.y;
        EXPECT_NEAR(got[2], p.b, tolerance) << "blue at " << p.x << "," << p.y;
        EXPECT_EQ(got[3], p.a) << "alpha at " << p.x << "," << p.y;
    }
}

// A named BMP file together with the size and sampled texels its decode must give. The name drives
// SCOPED_TRACE and FindBmpCase.
struct BmpCase {
    const char* name;
    Bytes file;
    uint32_t width;
    uint32_t height;
    std::vector<Pixel> pixels;
};

std::vector<BmpCase> BmpCases()
{
    // Rows in the file are padded to 4 bytes: two 24-bit pixels take 6 bytes plus 2 of padding,
    // and three 8-bit indices take 3 plus 1. In the 1-bit case 0xA0 has the bits 1, 0, 1 for the
    // three pixels, which gives white, black, white.
    std::vector<BmpCase> cases;
    // 24 bits, bottom-up: the first row in the file is the bottom row.
    cases.push_back({"24-bit bottom-up",
                     MakeBmp(2, 2, 24, 0, {},
                             {0, 0, 255, 0, 255, 0, 0, 0, /* bottom: red, green */
                              255, 0, 0, 255, 255, 255, 0, 0 /* top: blue, white */}),
                     2,
                     2,
                     {{0, 0, 0, 0, 255, 255}, {1, 0, 255, 255, 255, 255}, {0, 1, 255, 0, 0, 255}, {1, 1, 0, 255, 0, 255}}});
    // 24 bits, top-down (negative height).
    cases.push_back({"24-bit top-down", MakeBmp(1, -2, 24, 0, {}, {0, 0, 255, 0, 0, 255, 0, 0}), 1, 2,
                     {{0, 0, 255, 0, 0, 255}, {0, 1, 0, 255, 0, 255}}});
    // 8 bits with a two-colour palette (B, G, R, 0 entries); rows padded to 4 bytes.
    cases.push_back({"8-bit palette", MakeBmp(3, 1, 8, 0, {10, 20, 30, 0, 40, 50, 60, 0}, {1, 0, 1, 0}), 3, 1,
                     {{0, 0, 60, 50, 40, 255}, {1, 0, 30, 20, 10, 255}, {2, 0, 60, 50, 40, 255}}});
    // 1 bit: the highest bit is the leftmost pixel.
    cases.push_back({"1-bit palette", MakeBmp(3, 1, 1, 0, {0, 0, 0, 0, 255, 255, 255, 0}, {0xA0, 0, 0, 0}), 3, 1,
                     {{0, 0, 255, 255, 255, 255}, {1, 0, 0, 0, 0, 255}, {2, 0, 255, 255, 255, 255}}});
    // 4 bits: two pixels a byte, the high nibble first.
    cases.push_back({"4-bit palette", MakeBmp(2, 1, 4, 0, {0, 0, 200, 0, 0, 200, 0, 0}, {0x10, 0, 0, 0}), 2, 1,
                     {{0, 0, 0, 200, 0, 255}, {1, 0, 200, 0, 0, 255}}});
    // 16 bits without masks: 5-5-5.
    cases.push_back({"16-bit 555", MakeBmp(1, 1, 16, 0, {}, {0x00, 0x7C, 0, 0}), 1, 1, {{0, 0, 255, 0, 0, 255}}});
    // 16 bits with 5-6-5 masks after the header.
    cases.push_back({"16-bit 565 masks",
                     MakeBmp(1, 1, 16, 3, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, {0xE0, 0x07, 0, 0}),
                     1, 1, {{0, 0, 0, 255, 0, 255}}});
    // 32 bits without masks: the fourth byte is not alpha.
    cases.push_back({"32-bit plain", MakeBmp(1, 1, 32, 0, {}, {1, 2, 3, 0}), 1, 1, {{0, 0, 3, 2, 1, 255}}});
    // 32 bits with an alpha mask (compression 6).
    cases.push_back({"32-bit alpha masks",
                     MakeBmp(1, 1, 32, 6,
                             {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF},
                             {10, 20, 30, 128}),
                     1, 1, {{0, 0, 30, 20, 10, 128}}});
    // Run-length coded, bottom-up. Pixels a line end or a delta skips take palette entry 0 (black).
    const Bytes fourColours = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}; // black, red, green, blue
    // A 6 x 3 picture, bottom-up, so the first line decoded is image row 2. The run fills x 0 to 2
    // and the given pixels fill x 3 to 5. The line end moves to row 1, where two blue pixels fill
    // x 0 and 1. The delta moves from x 2 to x 4 and up to row 0, leaving row 1 x 2 to 5 and row 0
    // x 0 to 3 at entry 0. Two green pixels then fill row 0 x 4 and 5.
    cases.push_back({"8-bit run-length",
                     MakeBmp(6, 3, 8, 1, fourColours,
                             {3, 1,                // three red
                              0, 3, 2, 3, 2, 0,    // three given pixels, padded to a word
                              0, 0,                // end of line
                              2, 3,                // two blue
                              0, 2, 2, 1,          // two right, one up
                              2, 2,                // two green
                              0, 1}),              // end of picture
                     6, 3,
                     {{0, 2, 255, 0, 0, 255}, {2, 2, 255, 0, 0, 255}, {3, 2, 0, 255, 0, 255}, {4, 2, 0, 0, 255, 255},
                      {5, 2, 0, 255, 0, 255}, {0, 1, 0, 0, 255, 255}, {1, 1, 0, 0, 255, 255}, {2, 1, 0, 0, 0, 255},
                      {5, 1, 0, 0, 0, 255}, {0, 0, 0, 0, 0, 255}, {3, 0, 0, 0, 0, 255}, {4, 0, 0, 255, 0, 255},
                      {5, 0, 0, 255, 0, 255}}});
    // Only the first three palette entries (12 bytes) are used. The run 0x12 alternates its two
    // nibbles, giving indices 1, 2, 1, 2, 1 on the bottom row. The given bytes hold the indices 2,
    // 1, 0, 2, 1: three bytes, padded with a zero to an even count.
    cases.push_back({"4-bit run-length",
                     MakeBmp(5, 2, 4, 2, Bytes(fourColours.begin(), fourColours.begin() + 12),
                             {5, 0x12,                      // five pixels alternating red and green
                              0, 0,                         // end of line
                              0, 5, 0x21, 0x02, 0x10, 0,    // five given pixels in three bytes, padded
                              0, 1}),                       // end of picture
                     5, 2,
                     {{0, 1, 255, 0, 0, 255}, {1, 1, 0, 255, 0, 255}, {4, 1, 255, 0, 0, 255}, {0, 0, 0, 255, 0, 255},
                      {1, 0, 255, 0, 0, 255}, {2, 0, 0, 0, 0, 255}, {3, 0, 0, 255, 0, 255}, {4, 0, 255, 0, 0, 255}}});
    // Each call builds a new table. RefusesTruncatedFiles picks entries by position ([0] and [2]),
    // so reordering these cases changes what that test covers.
    return cases;
}

// Built once, on the first call, and returned by reference into that static table. The name must
// be one of the names in BmpCases.
const BmpCase& FindBmpCase(std::string_view name)
{
    static const std::vector<BmpCase> cases = BmpCases();
    return *std::find_if(cases.begin(), cases.end(), [&](const BmpCase& c) { return c.name == name; });
}

// Every table case must decode exactly (tolerance 0), with no padding in the output: four bytes
// per texel.
TEST(ImageLoader, DecodesBmpDepthsAndRowOrders)
{
    for (const BmpCase& c : BmpCases()) {
        SCOPED_TRACE(c.name);
        GfxImage image;
        ASSERT_EQ(DecodeImage(c.file.data(), c.file.size(), image), S_OK);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        ASSERT_EQ(image.rgba.size(), c.width * c.height * 4);
        ExpectPixels(image, c.pixels, 0);
    }
}

// Run-length data that ends without the end of the picture, even inside a
// command, keeps the rows decoded so far; the rest takes palette entry 0.
TEST(ImageLoader, RunLengthDataEndingEarlyKeepsWhatWasDecoded)
{
    // Entry 0 is a colour no command writes here, so a texel the stream leaves untouched can be
    // told apart from a decoded white texel.
    const Bytes colours = {9, 8, 7, 0, 255, 255, 255, 0}; // entry 0 (7, 8, 9), entry 1 white
    const Pixel white{0, 0, 255, 255, 255, 255};
    const Pixel entry0{0, 0, 7, 8, 9, 255};
    // Copies a template texel to a position, so each expected texel is written in one expression.
    auto at = [](Pixel p, uint32_t x, uint32_t y) {
        p.x = x;
        p.y = y;
        return p;
    };
    // Each case is the pixel data of a 4 x 2 bottom-up picture. For example, "no end of picture"
    // draws two white pixels on row 1, ends the line, draws one white pixel on row 0 and then runs
    // out, so (2, 1) and (1, 0) keep entry 0.
    const struct {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        Bytes data;
        std::vector<Pixel> pixels; // in a picture of 4 x 2
    } cases[] = {
        {"no end of picture", 8, 1, {2, 1, 0, 0, 1, 1},
         {at(white, 0, 1), at(white, 1, 1), at(entry0, 2, 1), at(white, 0, 0), at(entry0, 1, 0)}},
        {"no end of line either", 8, 1, {3, 1}, {at(white, 2, 1), at(entry0, 3, 1), at(entry0, 0, 0)}},
        {"a run cut after its count", 8, 1, {1, 1, 3}, {at(white, 0, 1), at(entry0, 1, 1)}},
        {"a delta cut short", 8, 1, {1, 1, 0, 2, 1}, {at(white, 0, 1), at(entry0, 1, 1), at(entry0, 2, 0)}},
        {"given pixels cut short", 8, 1, {0, 4, 1, 1}, {at(entry0, 0, 1), at(entry0, 1, 1)}},
        {"given pixels without their padding", 8, 1, {0, 3, 1, 0, 1},
         {at(white, 0, 1), at(entry0, 1, 1), at(white, 2, 1), at(entry0, 3, 1)}},
        {"4-bit runs", 4, 2, {4, 0x10}, {at(white, 0, 1), at(entry0, 1, 1), at(white, 2, 1), at(entry0, 0, 0)}},
        {"no data at all", 8, 1, {}, {at(entry0, 0, 0), at(entry0, 3, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied to exactly its length, so that the sanitizers see a read past the end.
        const Bytes made = MakeBmp(4, 2, c.bits, c.compression, colours, c.data);
        // After the two inserts in MakeBmp, made can have spare capacity past its size. A read
        // into that capacity would go unnoticed, so a separate copy made from the range is decoded
        // instead.
        const Bytes file(made.begin(), made.end());
        GfxImage image;
        // Cut-short run-length data still decodes with S_OK. Only the pixels it reached differ
        // from entry 0, and given pixels that are not all present (the "cut short" case) write
        // nothing.
        ASSERT_EQ(DecodeImage(file.data(), file.size(), image), S_OK);
        ASSERT_EQ(image.width, 4u);
        ASSERT_EQ(image.height, 2u);
        ExpectPixels(image, c.pixels, 0);
    }
}

// The image decoder's fuzz corpus starts from the run-length pictures above.
TEST(ImageLoader, FuzzCorpusHoldsTheRunLengthPictures)
{
    // The stored corpus files must equal the built cases byte for byte, so a change to MakeBmp or
    // to these two cases needs the corpus files written again.
    const std::filesystem::path corpus = std::filesystem::path(VORN2_SOURCE_DIR) / "tests/fuzz/corpus/image";
    EXPECT_EQ(ReadFile(corpus / "rle8.bmp"), FindBmpCase("8-bit run-length").file);
    EXPECT_EQ(ReadFile(corpus / "rle4.bmp"), FindBmpCase("4-bit run-length").file);
}

TEST(ImageLoader, DecodesPngWithAlphaAndJpeg)
{
    // Clear.png is fully transparent; Icon.png has opaque and transparent texels.
    Bytes clear = ReadFile(GameFolderPath() / "Tex/System/Clear.png");
    GfxImage image;
    ASSERT_EQ(DecodeImage(clear.data(), clear.size(), image), S_OK);
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.height, 16u);
    // Steps over the alpha byte of each texel (offsets 3, 7, 11, ...), so i / 4 is the texel
    // number.
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        ASSERT_EQ(image.rgba[i], 0) << "texel " << i / 4;

    Bytes icon = ReadFile(GameFolderPath() / "Tex/System/Icon.png");
    // The same image is reused, so a successful decode must replace the earlier size and texels,
    // not add to them.
    ASSERT_EQ(DecodeImage(icon.data(), icon.size(), image), S_OK);
    EXPECT_EQ(image.width, 128u);
    EXPECT_EQ(image.height, 96u);

    ASSERT_EQ(DecodeImage(TwoColourJpeg, sizeof TwoColourJpeg, image), S_OK);
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.height, 8u);
    // The sample points lie away from the colour edge at x = 8. The tolerance of 12 allows for
    // lossy compression in the colours, while alpha must still be exactly 255.
    ExpectPixels(image, {{2, 4, 220, 30, 30, 255}, {13, 4, 30, 30, 220, 255}}, 12);
}

TEST(ImageLoader, LoadsDataFilesInsideTheGameFolderOnly)
{
    // The game folder is global state. Only EXPECT checks follow, so the restore at the end is
    // reached even when a check fails.
    std::filesystem::path before = GameFolder();
    SetGameFolder(GameFolderPath());
    GfxImage image;
    // Mixed case and backslashes resolve as the data files write them.
    EXPECT_EQ(LoadImageFile("system\\nowloading.BMP", image), S_OK);
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 96u);
    // The earlier successful load filled image, so this also shows that a failed load clears it.
    EXPECT_EQ(LoadImageFile("Tex/System/Missing.png", image), E_FAIL);
    EXPECT_TRUE(image.rgba.empty());
    // Refused even though this path climbs out of the game folder and back into it.
    EXPECT_EQ(LoadImageFile("../game/Tex/System/Clear.png", image), E_FAIL);
    // An absolute path outside the game folder.
    EXPECT_EQ(LoadImageFile("/etc/passwd", image), E_FAIL);
    EXPECT_EQ(LoadImageFile("System/System.xml", image), E_FAIL);
    EXPECT_EQ(LoadImageFile("Tex/System", image), E_FAIL) << "a folder is refused, not read";
    SetGameFolder(before);
}

// Every prefix of a good file is refused without a crash and leaves the image
// empty; run-length data cut short is decoded as far as it goes.
TEST(ImageLoader, RefusesTruncatedFiles)
{
    // A good file together with how many of its last bytes may be missing while it still decodes.
    struct Truncated {
        const char* name;
        Bytes file;
        size_t trailer; // bytes that may be cut away (PNG end chunk, JPEG end marker, run-length data)
    };
    // The number of bytes after the pixel offset, read from the low 16 bits of header offset 10.
    // For the 8-bit run-length case this is 90 - 70 = 20, so prefixes of 0 to 69 bytes must fail,
    // while longer ones reach the run-length data that decodes when cut.
    auto runLengthData = [](const Bytes& file) { return file.size() - (file[10] | file[11] << 8); };
    // PNG may lose its 12-byte end chunk (length, type and CRC) and JPEG its 2-byte end marker.
    // Uncompressed BMPs may lose nothing, not even the last padding byte.
    std::vector<Truncated> files = {
        {"png", ReadFile(GameFolderPath() / "Tex/System/Clear.png"), 12},
        {"jpeg", Bytes(std::begin(TwoColourJpeg), std::end(TwoColourJpeg)), 2},
        {"bmp", BmpCases()[0].file, 0},
        {"bmp palette", BmpCases()[2].file, 0},
        {"bmp 8-bit run-length", FindBmpCase("8-bit run-length").file,
         runLengthData(FindBmpCase("8-bit run-length").file)},
        {"bmp 4-bit run-length", FindBmpCase("4-bit run-length").file,
         runLengthData(FindBmpCase("4-bit run-length").file)},
    };
    for (const Truncated& t : files) {
        SCOPED_TRACE(t.name);
        // Keeps at least one prefix to test, and stops the loop bound file.size() - trailer from
        // wrapping around.
        ASSERT_GT(t.file.size(), t.trailer);
        for (size_t length = 0; length < t.file.size() - t.trailer; ++length) {
            Bytes cut(t.file.begin(), t.file.begin() + static_cast<ptrdiff_t>(length));
            GfxImage image;
            // A width other than 0 before the call shows that a failed decode resets the size,
            // rather than just leaving it as it was.
            image.width = 7;
            ASSERT_EQ(DecodeImage(cut.data(), cut.size(), image), E_FAIL) << "length " << length;
            EXPECT_EQ(image.width, 0u);
            EXPECT_TRUE(image.rgba.empty());
        }
    }
}

// The bitwise reflected CRC-32 that PNG chunks carry. 0u - (crc & 1u) is all ones when the low bit
// is set and zero otherwise, which applies the polynomial without a branch.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends the low count bytes of value, most significant first. For example, 0x0102 with count 2
// appends 0x01, 0x02.
void PutBigEndian(Bytes& out, uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A PNG of 16-bit samples (colour type 6: RGBA; 2: RGB) with no colour space
// chunk, its data in stored (uncompressed) deflate blocks.
Bytes MakePng16(uint32_t width, uint32_t height, uint8_t colourType, const std::vector<uint16_t>& samples)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one chunk: the data length, then type and data, then a CRC over type and data only.
    // The length is not part of the CRC.
    auto chunk = [&](const char* type, const Bytes& data) {
        PutBigEndian(png, static_cast<uint32_t>(data.size()), 4);
        Bytes typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        png.insert(png.end(), typed.begin(), typed.end());
        PutBigEndian(png, Crc32(typed.data(), typed.size()), 4);
    };
    Bytes header;
    PutBigEndian(header, width, 4);
    PutBigEndian(header, height, 4);
    // Bit depth 16, the given colour type, then compression, filter and interlace methods all 0.
    header.insert(header.end(), {16, colourType, 0, 0, 0});
    chunk("IHDR", header);

    Bytes raw;
    // The number of samples per row, so samples.size() must be a multiple of height. For example,
    // RGBA 3 x 1 has 12 samples per row, and RGB 1 x 2 has 3.
    const size_t perRow = samples.size() / height;
    for (uint32_t y = 0; y < height; ++y) {
        // Every row starts with its filter type byte.
        raw.push_back(0); // no filter
        for (size_t i = 0; i < perRow; ++i)
            PutBigEndian(raw, samples[y * perRow + i], 2);
    }
    Bytes zlib = {0x78, 0x01, 0x01}; // one final stored block
    // LEN and then NLEN (its ones' complement), both little-endian, as a stored deflate block
    // needs. A stored block holds at most 65535 bytes, enough for these tiny pictures (RGBA 3 x 1
    // gives 25).
    zlib.push_back(static_cast<uint8_t>(raw.size()));
    zlib.push_back(static_cast<uint8_t>(raw.size() >> 8));
    zlib.push_back(static_cast<uint8_t>(~raw.size()));
    zlib.push_back(static_cast<uint8_t>(~raw.size() >> 8));
    zlib.insert(zlib.end(), raw.begin(), raw.end());
    // Adler-32 of the uncompressed data, modulo 65521, appended big-endian as b << 16 | a after
    // the block.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(zlib, b << 16 | a, 4);
    chunk("IDAT", zlib);
    chunk("IEND", {});
    return png;
}

// Without a colour space chunk a 16-bit picture holds the same sRGB values as
// an 8-bit one, only finer: each 8-bit value v is stored as v * 257.
TEST(ImageLoader, DecodesSixteenBitPngToItsOwnEightBitValues)
{
    // v * 257 repeats the byte in both halves: 0 gives 0, 255 gives 65535 and 128 gives 32896.
    // Dividing by 257 or keeping the high byte both return v, so the test expects exact 8-bit
    // values.
    auto wide = [](std::initializer_list<int> values) {
        std::vector<uint16_t> out;
        for (int v : values)
            out.push_back(static_cast<uint16_t>(v * 257));
        return out;
    };
    struct Case {
        const char* name;
        Bytes file;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"RGBA", MakePng16(3, 1, 6, wide({128, 64, 200, 255, 0, 255, 30, 255, 17, 99, 230, 128})),
         {{0, 0, 128, 64, 200, 255}, {1, 0, 0, 255, 30, 255}, {2, 0, 17, 99, 230, 128}}},
        {"RGB", MakePng16(1, 2, 2, wide({1, 128, 254, 77, 33, 180})),
         {{0, 0, 1, 128, 254, 255}, {0, 1, 77, 33, 180, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GfxImage image;
        ASSERT_EQ(DecodeImage(c.file.data(), c.file.size(), image), S_OK);
        ExpectPixels(image, c.pixels, 0);
    }
}

TEST(ImageLoader, RefusesHostileHeaders)
{
    std::vector<std::pair<const char*, Bytes>> files;

    // The row bytes are present (4 * MaxImageSide is at least the padded 3 * (MaxImageSide + 1)),
    // so only the size limit can refuse this file.
    files.push_back({"bmp wider than allowed", MakeBmp(MaxImageSide + 1, 1, 24, 0, {}, Bytes(4 * MaxImageSide, 0))});
    // The negative height makes it top-down and about two billion rows tall, with only 16 bytes of
    // pixels behind it.
    files.push_back({"bmp with huge height and few bytes", MakeBmp(4, -0x7FFFFFFF, 24, 0, {}, Bytes(16, 0))});
    files.push_back({"bmp zero width", MakeBmp(0, 4, 24, 0, {}, Bytes(16, 0))});
    // Sixteen zero bytes are eight line-end commands, more than the two lines of the picture. The
    // eight extra bytes form a two-entry palette.
    files.push_back({"bmp run-length with more lines than the picture", MakeBmp(2, 2, 8, 1, Bytes(8, 0), Bytes(16, 0))});
    const Bytes twoColours = {0, 0, 0, 0, 255, 255, 255, 0};
    struct RunLength {
        const char* name;
        int32_t width;
        int32_t height;
        uint16_t bits;
        uint32_t compression;
        Bytes data;
    } runLengths[] = {
        {"8-bit run past the line end", 2, 1, 8, 1, {3, 1, 0, 1}},
        {"4-bit run past the line end", 2, 1, 4, 2, {3, 0x11, 0, 1}},
        {"8-bit given pixels past the line end", 2, 1, 8, 1, {0, 3, 1, 1, 1, 0, 0, 1}},
        {"4-bit given pixels past the line end", 2, 1, 4, 2, {0, 3, 0x11, 0x10, 0, 1}},
        {"pixels after the last line", 2, 1, 8, 1, {2, 1, 0, 0, 1, 1, 0, 1}},
        {"line end past the last line", 2, 1, 8, 1, {0, 0, 0, 0, 0, 1}},
        {"delta past the line end", 2, 2, 8, 1, {0, 2, 3, 0, 0, 1}},
        {"delta past the last line", 2, 2, 8, 1, {0, 2, 0, 3, 0, 1}},
        {"top-down", 2, -2, 8, 1, {2, 1, 0, 1}},
        {"8-bit runs in a 4-bit picture", 2, 1, 4, 1, {2, 1, 0, 1}},
        {"4-bit runs in an 8-bit picture", 2, 1, 8, 2, {2, 1, 0, 1}},
    };
    // Each stream ends with 0, 1 (end of picture) or breaks a bound before it. The names give the
    // bound each one breaks.
    for (const RunLength& r : runLengths) {
        // Copied to exactly its length, so that the sanitizers see a read past the end.
        Bytes file = MakeBmp(r.width, r.height, r.bits, r.compression, twoColours, r.data);
        // A separate copy made from the range, so that no spare capacity from MakeBmp lies past
        // the last byte (see the comment above).
        files.push_back({r.name, Bytes(file.begin(), file.end())});
    }
    files.push_back({"bmp depth 7", MakeBmp(2, 2, 7, 0, {}, Bytes(16, 0))});
    Bytes farPixels = MakeBmp(1, 1, 24, 0, {}, Bytes(4, 0));
    // A pixel offset far beyond the 58-byte file.
    PutU32(farPixels, 10, 0xFFFFFFF0u);
    files.push_back({"bmp pixels past the end", farPixels});
    Bytes bigHeader = MakeBmp(1, 1, 24, 0, {}, Bytes(4, 0));
    // A stated info header size far larger than the file.
    PutU32(bigHeader, 14, 0xFFFFFFFFu);
    files.push_back({"bmp header larger than the file", bigHeader});
    Bytes palette = MakeBmp(1, 1, 8, 0, Bytes(8, 0), Bytes(4, 0));
    // 0x10000000 entries of 4 bytes each would need 1 GiB of palette.
    PutU32(palette, 46, 0x10000000u);
    files.push_back({"bmp palette count past the file", palette});

    Bytes png = ReadFile(GameFolderPath() / "Tex/System/Clear.png");
    // The signature (8 bytes) plus the IHDR chunk (4 + 4 + 13 + 4) reach 33 bytes, which
    // setPngSize needs to patch.
    ASSERT_GT(png.size(), 33u);
    // IHDR: length at 8, type at 12, width at 16, height at 20, CRC over type and data at 29.
    auto setPngSize = [&](uint32_t width, uint32_t height) {
        Bytes b = png;
        for (int i = 0; i < 4; ++i) {
            b[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
            b[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
        }
        // Covers the 4 type bytes and 13 data bytes, so the patched header still passes its check
        // and only the size can cause the refusal.
        uint32_t crc = Crc32(&b[12], 17);
        for (int i = 0; i < 4; ++i)
            b[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        return b;
    };
    files.push_back({"png too large", setPngSize(100000, 100000)});
    files.push_back({"png larger than its data", setPngSize(2048, 2048)});
    Bytes badCrc = png;
    // Flips a bit in the width without updating the CRC.
    badCrc[17] ^= 0x40;
    files.push_back({"png with a damaged header", badCrc});

    Bytes jpeg(std::begin(TwoColourJpeg), std::end(TwoColourJpeg));
    // Looks for the 0xFF 0xC0 frame marker. The bound i + 8 < size keeps every patched offset
    // inside the buffer.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) { // frame header: height at +5, width at +7
            Bytes huge = jpeg;
            // Height and width both become 65535.
            huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
            files.push_back({"jpeg too large", huge});
            Bytes zero = jpeg;
            zero[i + 7] = zero[i + 8] = 0;
            files.push_back({"jpeg zero width", zero});
            Bytes arithmetic = jpeg;
            arithmetic[i + 1] = 0xC9; // the same frame, arithmetic-coded
            files.push_back({"jpeg arithmetic-coded", arithmetic});
            break;
        }
    }
    // A GIF signature: a real format that the decoder does not take.
    files.push_back({"unknown format", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}});

    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        GfxImage image;
        EXPECT_EQ(DecodeImage(file.data(), file.size(), image), E_FAIL);
        EXPECT_TRUE(image.rgba.empty());
    }
    GfxImage image;
    // A null pointer with a non-zero size.
    EXPECT_EQ(DecodeImage(nullptr, 10, image), E_FAIL);

    // Damaged scans decode to some picture or are refused, but never reach past the image.
    Bytes scrambled = jpeg;
    // Overwrites every third byte from offset 200 up to the last two bytes, leaving the final two
    // bytes as they were.
    for (size_t i = 200; i < scrambled.size() - 2; i += 3)
        scrambled[i] = 0xFF;
    // Either outcome passes, but success must give exactly 16 x 8 texels of 4 bytes (512), the
    // size in the frame header.
    if (DecodeImage(scrambled.data(), scrambled.size(), image) == S_OK)
        EXPECT_EQ(image.rgba.size(), 16u * 8u * 4u);
    else
        EXPECT_TRUE(image.rgba.empty());
}

} // namespace
} // namespace vorn2
