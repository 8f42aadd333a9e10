#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Text measuring and drawing into memory. Texts are code page 932; face
// names are the Windows names the data files use ("ＭＳ ゴシック", "MS PGothic"),
// mapped to the installed Japanese fonts. Measuring and drawing share one
// layout, so a text drawn into the rectangle it measured fits it exactly.
// Fonts are used by one thread at a time.
namespace vorn2 {

// Format flags, with the values the window code and data use.
enum TextFormatFlags : uint32_t {
    TextLeft = 0x0,
    TextTop = 0x0,
    TextCenter = 0x1,
    TextRight = 0x2,
    TextVCenter = 0x4,     // single-line texts only
    TextBottom = 0x8,      // single-line texts only
    TextWordBreak = 0x10,  // wrap lines at the rectangle's width
    TextSingleLine = 0x20, // line breaks do not break
    TextNoClip = 0x100,
    TextCalcRect = 0x400,  // measure only
    TextNoPrefix = 0x800,  // "&" is an ordinary character
};

// Right and bottom are exclusive.
struct FontRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

struct FontSpec {
    std::string face;    // CP932
    int cellHeight = 16; // ascent + descent in pixels
    int weight = 400;    // 100 thin .. 900 heavy; 600 and above draw bold
    bool italic = false;
};

// Pixels of one area of the text's coordinates: R, G, B, A bytes with
// straight alpha, rows top to bottom; pixel (0, 0) is (area.left, area.top).
struct TextImage {
    FontRect area;
    std::vector<uint8_t> rgba;

    // Transparent black over the area.
    void Reset(const FontRect& newArea);
    uint32_t Width() const { return area.IsEmpty() ? 0 : static_cast<uint32_t>(area.Width()); }
    uint32_t Height() const { return area.IsEmpty() ? 0 : static_cast<uint32_t>(area.Height()); }
    // The pixel at a text position; null outside the area.
    const uint8_t* PixelAt(int x, int y) const;
};

class Font {
public:
    virtual ~Font() = default;

    // The family of the installed font that stands for the face (UTF-8).
    virtual std::string Family() const = 0;
    virtual int CellHeight() const = 0;

    // The rectangle the text needs when drawn from rect's top-left: left and
    // top kept, right and bottom set (lines as the format breaks them).
    virtual FontRect Measure(std::string_view text, const FontRect& rect, uint32_t format) = 0;
    // The pixels drawing the text into rect could touch, before clipping.
    virtual FontRect Extent(std::string_view text, const FontRect& rect, uint32_t format) = 0;
    // Blends the text in colour (0xAARRGGBB) over the image, clipped to rect
    // unless TextNoClip, and always to the image's area.
    virtual void Draw(std::string_view text, const FontRect& rect, uint32_t format, uint32_t argb,
                      TextImage& image) = 0;
};

// Null when no installed font can stand for the face.
std::unique_ptr<Font> OpenFont(const FontSpec& spec);

} // namespace vorn2
