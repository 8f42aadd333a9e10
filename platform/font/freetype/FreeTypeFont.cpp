/*
 * Implements Font with fontconfig and FreeType. OpenFont initialises both libraries once, finds
 * the installed file for a face, using aliases for the Windows Japanese names and falling back to
 * a Japanese font when the match has no kana, and opens it under matchLock. Measure, Extent and
 * Draw all go through Layout, which converts CP932 to UTF-32, strips "&" prefixes, splits and
 * wraps lines and places them in the rectangle, so measuring and drawing agree. Glyphs are
 * rendered once per character into a per-font cache of 8-bit coverage, with italic slanted in the
 * outline and bold struck twice, and Blend composites them over a straight-alpha RGBA TextImage.
 */
#include "platform/font/Font.h"

#include "base/Text.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace vorn2 {

// All bytes zero, so every pixel is transparent black; an empty area gives an empty buffer because
// Width and Height report 0.
void TextImage::Reset(const FontRect& newArea)
{
    area = newArea;
    rgba.assign(static_cast<size_t>(Width()) * Height() * 4, 0);
}

const uint8_t* TextImage::PixelAt(int x, int y) const
{
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom)
        return nullptr;
    // Four bytes per pixel, rows of Width pixels: for an area at left 10, top 5, 20 wide, (12, 6)
    // starts at byte (1 × 20 + 2) × 4 = 88.
    return &rgba[(static_cast<size_t>(y - area.top) * Width() + static_cast<size_t>(x - area.left)) * 4];
}

namespace {

// Fontconfig knows the Windows Japanese face names only as members of its
// generic families, which would pick a font without kanji.
const char* const JapaneseAliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
 <alias binding="same"><family>MS Gothic</family><accept><family>IPAGothic</family></accept></alias>
 <alias binding="same"><family>ＭＳ ゴシック</family><accept><family>IPAGothic</family></accept></alias>
 <alias binding="same"><family>MS PGothic</family><accept><family>IPAPGothic</family></accept></alias>
 <alias binding="same"><family>ＭＳ Ｐゴシック</family><accept><family>IPAPGothic</family></accept></alias>
 <alias binding="same"><family>MS Mincho</family><accept><family>IPAMincho</family></accept></alias>
 <alias binding="same"><family>ＭＳ 明朝</family><accept><family>IPAMincho</family></accept></alias>
 <alias binding="same"><family>MS PMincho</family><accept><family>IPAPMincho</family></accept></alias>
 <alias binding="same"><family>ＭＳ Ｐ明朝</family><accept><family>IPAPMincho</family></accept></alias>
</fontconfig>
)";

// Tried when the face's own match has no kana.
const char* const FallbackFamily = "IPAGothic";
// A font whose character set holds this character counts as having Japanese glyphs.
constexpr FcChar32 KanaProbe = 0x3042; // あ

std::once_flag libraryOnce;
FT_Library library = nullptr;
FcConfig* fontConfig = nullptr;
std::mutex matchLock; // fontconfig and the shared FreeType library

// call_once keeps concurrent first calls from initialising twice; a failed FreeType init leaves
// library null, which OpenFont refuses.
void InitLibraries()
{
    std::call_once(libraryOnce, [] {
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
        // If fontconfig does not start, fontConfig stays null and FindFontFile finds nothing.
        if (FcInit()) {
            fontConfig = FcConfigGetCurrent();
            // Loads the aliases into the current configuration, so the Windows face names resolve
            // to the listed families during substitution.
            FcConfigParseAndLoadFromMemory(fontConfig, reinterpret_cast<const FcChar8*>(JapaneseAliases), FcFalse);
        }
    });
}

// The file path and face index to open, the family fontconfig reports for it, and whether it
// covers kana.
struct FontFile {
    std::string path;
    int index = 0;
    std::string family;
    bool hasKana = false;
};

// Asks fontconfig for the best font for a family in Japanese and copies out what is needed; false
// when nothing matches or the match has no file.
bool MatchFamily(const std::string& family, FontFile& file)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Asking for Japanese steers the match towards fonts that cover it.
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // Configuration substitution applies the alias table; default substitution fills in the
    // pattern's remaining properties before matching.
    FcConfigSubstitute(fontConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(fontConfig, pattern, &result);
    // The query pattern is no longer needed; the strings read below belong to match, so they are
    // copied into file before match is destroyed.
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* path = nullptr;
    FcChar8* matched = nullptr;
    FcCharSet* charset = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (found) {
        file.path = reinterpret_cast<const char*>(path);
        // Faces without an index are taken as the first face in the file.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &file.index) != FcResultMatch)
            file.index = 0;
        if (FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch)
            file.family = reinterpret_cast<const char*>(matched);
        // Without a character set in the match, hasKana stays false.
        file.hasKana = FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
                       FcCharSetHasChar(charset, KanaProbe);
    }
    FcPatternDestroy(match);
    return found;
}

// The installed font for a face; a match without Japanese glyphs gives way
// to the default Japanese font.
bool FindFontFile(const std::string& face, FontFile& file)
{
    // Tries, in order, the face's match with kana, the fallback family with kana, then the face's
    // match without kana.
    std::lock_guard guard(matchLock);
    if (!fontConfig)
        return false;
    // A match without kana is kept in file as the last resort.
    if (MatchFamily(face, file) && file.hasKana)
        return true;
    FontFile fallback;
    if (MatchFamily(FallbackFamily, fallback) && fallback.hasKana) {
        file = fallback;
        return true;
    }
    // True only when the face matched at all; a caller's file starting empty gives false when
    // nothing matched.
    return !file.path.empty();
}

// Decodes by lead byte into 0 to 3 continuation bytes; decoding stops at an invalid lead or a
// sequence cut off by the end, keeping what came before.
std::u32string DecodeUtf8(const std::string& utf8)
{
    std::u32string out;
    size_t i = 0;
    while (i < utf8.size()) {
        uint8_t lead = static_cast<uint8_t>(utf8[i]);
        int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        // A sequence needs all its continuation bytes before the end of the string.
        if (extra < 0 || i + static_cast<size_t>(extra) >= utf8.size())
            break;
        // The lead keeps 7 − extra... bits via 0x3F >> extra (0x1F, 0x0F, 0x07); C3 A9 gives (3 <<
        // 6) | 0x29 = 0xE9.
        char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            code = (code << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// "&x" shows x and "&&" one "&", the prefix convention of window texts.
std::u32string StripPrefixes(const std::u32string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The "&" is skipped and the character after it is kept as is, even another "&".
        if (text[i] == U'&' && ++i == text.size())
            break;
        out.push_back(text[i]);
    }
    return out;
}

// Lines may break before and after these (Japanese text has no spaces).
bool IsWide(char32_t c)
{
    // Each such character becomes its own unit in Wrap, so a line can break on either side of it.
    return c >= 0x2E80;
}

// advance is in whole pixels; coverage holds width × height gray bytes, row after row.
struct Glyph {
    int advance = 0;
    int left = 0; // bitmap offset from the pen
    int top = 0;  // bitmap top above the baseline
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};

// x and y are the top-left of the line's cell, set by Layout; width is the sum of the glyph
// advances.
struct Line {
    std::u32string text;
    int width = 0;
    int x = 0;
    int y = 0;
};

// Keeps the face, the cell metrics from SetSize and a glyph cache; glyph rendering and the cache
// are not locked, so one thread at a time uses a font.
class FreeTypeFont : public Font {
public:
    FreeTypeFont(FT_Face face, const FontSpec& spec, std::string family)
        : face(face), family(std::move(family)), bold(spec.weight >= 600), italic(spec.italic)
    {
        SetSize(spec.cellHeight);
    }
    ~FreeTypeFont() override
    {
        // Faces share the one FreeType library with FT_New_Face in OpenFont, so they are freed
        // under the same lock.
        std::lock_guard guard(matchLock);
        FT_Done_Face(face);
    }

    std::string Family() const override { return family; }
    int CellHeight() const override { return cellHeight; }

    FontRect Measure(std::string_view text, const FontRect& rect, uint32_t format) override
    {
        // The width is the widest line and the height lines × cellHeight; empty text gives an
        // empty rectangle at rect's top-left.
        std::vector<Line> lines = Layout(text, rect, format);
        int width = 0;
        for (const Line& line : lines)
            width = std::max(width, line.width);
        // left and top stay those of rect even when the lines are centred or right-aligned.
        return {rect.left, rect.top, rect.left + width, rect.top + static_cast<int>(lines.size()) * cellHeight};
    }

    FontRect Extent(std::string_view text, const FontRect& rect, uint32_t format) override
    {
        // The union of each line's cell and each glyph's bitmap box; slanted or overstruck glyphs
        // can reach past the cell, so their boxes count. Empty text gives an all-zero rectangle.
        FontRect extent;
        bool any = false;
        auto include = [&](int l, int t, int r, int b) {
            if (r <= l || b <= t)
                return;
            // The first non-empty box seeds the union so the default rectangle at the origin is
            // never included.
            if (!any)
                extent = {l, t, r, b};
            extent = {std::min(extent.left, l), std::min(extent.top, t), std::max(extent.right, r),
                      std::max(extent.bottom, b)};
            any = true;
        };
        for (const Line& line : Layout(text, rect, format)) {
            // Lines with zero width add nothing, since empty boxes are skipped.
            include(line.x, line.y, line.x + line.width, line.y + cellHeight);
            int pen = line.x;
            for (char32_t c : line.text) {
                const Glyph& glyph = GlyphOf(c);
                int left = pen + glyph.left;
                // The glyph's top lies glyph.top pixels above the baseline, which is ascent below
                // the line's top.
                int top = line.y + ascent - glyph.top;
                include(left, top, left + glyph.width, top + glyph.height);
                pen += glyph.advance;
            }
        }
        return extent;
    }

    void Draw(std::string_view text, const FontRect& rect, uint32_t format, uint32_t argb, TextImage& image) override
    {
        // Clipping always keeps to the image's area; rect narrows it unless TextNoClip.
        FontRect clip = image.area;
        if (!(format & TextNoClip)) {
            clip = {std::max(clip.left, rect.left), std::max(clip.top, rect.top), std::min(clip.right, rect.right),
                    std::min(clip.bottom, rect.bottom)};
        }
        // Nothing is drawn with an empty clip or a fully transparent colour.
        if (clip.IsEmpty() || (argb >> 24) == 0)
            return;
        for (const Line& line : Layout(text, rect, format)) {
            int pen = line.x;
            for (char32_t c : line.text) {
                const Glyph& glyph = GlyphOf(c);
                // Placed exactly as Extent places it, so Draw touches only pixels inside Extent.
                Blend(glyph, pen + glyph.left, line.y + ascent - glyph.top, clip, argb, image);
                pen += glyph.advance;
            }
        }
    }

private:
    // As Windows does for a positive height: the em becomes a whole number
    // of pixels that fits the cell (ascent plus descent), which is the line
    // height; the descent is rounded up so that descenders stay inside the
    // cell. The stand-in fonts'
    // Windows metrics reserve more descent than the faces they stand for,
    // whose ascent and descent add up to the em; their typographic metrics
    // match those faces.
    void SetSize(int requestedCell)
    {
        // Works in font units; the descender is stored negative, so it is negated to a positive
        // depth.
        double units = face->units_per_EM;
        double ascender = face->ascender;
        double descender = -face->descender;
        // A font with no ascent or descent has the whole em taken as ascent.
        if (ascender + descender <= 0) {
            ascender = units;
            descender = 0;
        }
        // With 2048 units, ascender 1800 and descender 400, a cell of 16 gives em = round(16 ×
        // 2048 / 2200) = 15; the em is at least 1.
        long em = std::max(1L, std::lround(requestedCell * units / (ascender + descender)));
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
        cellHeight = requestedCell;
        // Continuing the example: descent ceil(400 × 15 / 2048) = 3, so ascent is 13.
        ascent = requestedCell - static_cast<int>(std::ceil(descender * em / units));
    }

    // Renders each character once and caches it; a character that fails to load or render stays
    // cached as an empty glyph with whatever advance it got.
    const Glyph& GlyphOf(char32_t c)
    {
        auto found = glyphs.find(c);
        if (found != glyphs.end())
            return found->second;
        // The entry is made before loading so that every early return still leaves a cached
        // result; CR and LF stay empty.
        Glyph& glyph = glyphs[c];
        if (c == U'\r' || c == U'\n')
            return glyph;
        // A character missing from the font maps to glyph index 0.
        FT_UInt index = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0)
            return glyph;
        FT_GlyphSlot slot = face->glyph;
        // The advance is 26.6 fixed point, rounded to whole pixels: 832 becomes (832 + 32) >> 6 =
        // 13.
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (italic && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Shears x in proportion to y before rendering, so the slant is in the outline; glyphs
            // that are not outlines stay upright.
            FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
        // Only 8-bit gray bitmaps are copied; other results keep their advance but draw nothing.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            return glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
        for (int y = 0; y < glyph.height; ++y) {
            // Copied row by row because the bitmap's pitch can be wider than its width.
            const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            std::copy(row, row + glyph.width, glyph.coverage.begin() + static_cast<ptrdiff_t>(y) * glyph.width);
        }
        // Bold widens the bitmap by one column in Overstrike and the advance by one pixel here.
        if (bold) {
            Overstrike(glyph);
            glyph.advance += 1;
        }
        return glyph;
    }

    // Bold as Windows simulates it: the glyph drawn twice, one pixel apart.
    // Thickening the outline instead fills the narrow gaps of small glyphs
    // ("M" at 12 pixels becomes a block). The second strike leaves out the
    // pixels lighter than both neighbours: a one-pixel gap between two
    // strokes would close, and the smoothed stems of a 14-pixel "m" would
    // run together into a block.
    static void Overstrike(Glyph& glyph)
    {
        // Each pixel becomes the larger of itself and its left neighbour, the glyph struck again
        // one pixel to the right; the row [255, 0, 255] becomes [255, 0, 255, 255], its gap kept.
        if (glyph.width == 0)
            return;
        // One column wider to hold the second strike's last column.
        const int width = glyph.width + 1;
        std::vector<uint8_t> struck(static_cast<size_t>(width) * glyph.height);
        for (int y = 0; y < glyph.height; ++y) {
            const uint8_t* row = glyph.coverage.data() + static_cast<ptrdiff_t>(y) * glyph.width;
            for (int x = 0; x < width; ++x) {
                const uint8_t own = x < glyph.width ? row[x] : 0;
                const uint8_t left = x > 0 ? row[x - 1] : 0;
                const uint8_t right = x + 1 < glyph.width ? row[x + 1] : 0;
                // A pixel lighter than both neighbours is a gap and keeps its own value.
                const bool gap = left > own && right > own;
                struck[static_cast<size_t>(y) * width + x] = gap ? own : std::max(own, left);
            }
        }
        glyph.coverage = std::move(struck);
        glyph.width = width;
    }

    // Summing advances may render and cache glyphs not seen before.
    int WidthOf(const std::u32string& text, size_t begin, size_t end)
    {
        int width = 0;
        for (size_t i = begin; i < end; ++i)
            width += GlyphOf(text[i]).advance;
        return width;
    }

    // Breaks one line into lines no wider than limit, at spaces and around
    // wide characters; a word wider than the limit stays whole.
    void Wrap(const std::u32string& text, int limit, std::vector<Line>& lines)
    {
        // Units: a run of spaces, a run of narrow non-spaces, or one wide character.
        std::vector<std::pair<size_t, size_t>> units;
        // Splits into units, each to be placed whole on a line.
        for (size_t i = 0; i < text.size();) {
            size_t end = i + 1;
            if (text[i] == U' ') {
                while (end < text.size() && text[end] == U' ')
                    ++end;
            } else if (!IsWide(text[i])) {
                while (end < text.size() && text[end] != U' ' && !IsWide(text[end]))
                    ++end;
            }
            units.emplace_back(i, end);
            i = end;
        }
        // trailingSpaces tracks the width of spaces at the end of the line so it can be taken off
        // when the line breaks.
        Line line;
        int trailingSpaces = 0;
        bool wrapped = false;
        for (const auto& [begin, end] : units) {
            bool space = text[begin] == U' ';
            int width = WidthOf(text, begin, end);
            // Breaks only before a non-space unit, on a line with content, that would pass the
            // limit: with 10-pixel letters and 5-pixel spaces, "ab cd" fits in 50 (20 + 5 + 20),
            // but in 40 "cd" starts a new line and "ab" ends at width 20.
            if (!line.text.empty() && !space && line.width + width > limit) {
                line.width -= trailingSpaces;
                line.text.resize(line.text.size() - CountTrailingSpaces(line.text));
                lines.push_back(std::move(line));
                line = Line();
                trailingSpaces = 0;
                wrapped = true;
            }
            // Leading spaces of the first line are kept, since wrapped is still false.
            if (space && line.text.empty() && wrapped)
                continue; // a wrapped line starts at its first word
            line.text.append(text, begin, end - begin);
            line.width += width;
            // Any non-space unit resets the count, so only spaces at the end of the line are
            // counted.
            trailingSpaces = space ? trailingSpaces + width : 0;
        }
        // An empty piece still yields one empty line, so blank lines keep their height.
        lines.push_back(std::move(line));
    }

    // Counts spaces at the end of the text, stopping at the first other character.
    static size_t CountTrailingSpaces(const std::u32string& text)
    {
        size_t count = 0;
        while (count < text.size() && text[text.size() - 1 - count] == U' ')
            ++count;
        return count;
    }

    // The single layout behind Measure, Extent and Draw: it decodes the text, breaks it into lines
    // and gives each line its position in rect.
    std::vector<Line> Layout(std::string_view cp932, const FontRect& rect, uint32_t format)
    {
        // Decoding stops at the first bad UTF-8 sequence from the conversion, so the text is cut
        // there.
        std::u32string text = DecodeUtf8(Cp932ToUtf8(cp932));
        if (!(format & TextNoPrefix))
            text = StripPrefixes(text);
        std::vector<Line> lines;
        // Empty text, or text of only prefix marks, yields no lines, hence a zero-height Measure.
        if (text.empty())
            return lines;
        // Single-line text drops CR and LF and is never wrapped.
        if (format & TextSingleLine) {
            Line line;
            for (char32_t c : text) {
                if (c != U'\r' && c != U'\n')
                    line.text.push_back(c);
            }
            line.width = WidthOf(line.text, 0, line.text.size());
            lines.push_back(std::move(line));
        } else {
            size_t start = 0;
            while (true) {
                // Each CR or LF breaks; a CR followed by LF counts as one break.
                size_t stop = text.find_first_of(U"\r\n", start);
                // A length of npos takes the rest of the text.
                std::u32string piece = text.substr(start, stop == std::u32string::npos ? stop : stop - start);
                if (format & TextWordBreak)
                    Wrap(piece, rect.Width(), lines);
                else
                    lines.push_back({piece, WidthOf(piece, 0, piece.size()), 0, 0});
                if (stop == std::u32string::npos)
                    break;
                // "\r\n" is one break, while "\n\r" is two and leaves an empty line between.
                bool crlf = text[stop] == U'\r' && stop + 1 < text.size() && text[stop + 1] == U'\n';
                start = stop + (crlf ? 2 : 1);
                if (start >= text.size())
                    break; // a final line break starts no line
            }
        }
        int top = rect.top;
        // Vertical placement applies only to single-line text: rect top 0, bottom 30 and a cell of
        // 16 give top 7.
        if (format & TextSingleLine) {
            if (format & TextVCenter)
                top = (rect.top + rect.bottom - cellHeight) / 2;
            else if (format & TextBottom)
                top = rect.bottom - cellHeight;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            Line& line = lines[i];
            line.y = top + static_cast<int>(i) * cellHeight;
            // Horizontal placement per line: in 0..100 a 30-pixel line starts at 35 when centred
            // and at 70 when right-aligned.
            if (format & TextCenter)
                line.x = (rect.left + rect.right - line.width) / 2;
            else if (format & TextRight)
                line.x = rect.right - line.width;
            else
                line.x = rect.left;
        }
        return lines;
    }

    // Composites the glyph's coverage, scaled by the colour's alpha, over the straight-alpha image
    // inside clip; clip already lies within the image, since Draw intersects it with image.area.
    static void Blend(const Glyph& glyph, int left, int top, const FontRect& clip, uint32_t argb, TextImage& image)
    {
        uint32_t alpha = argb >> 24;
        uint32_t colour[3] = {(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF};
        // Glyph box and clip are both in text coordinates, so their intersection bounds the loop
        // directly.
        int x0 = std::max(left, clip.left);
        int x1 = std::min(left + glyph.width, clip.right);
        int y0 = std::max(top, clip.top);
        int y1 = std::min(top + glyph.height, clip.bottom);
        uint32_t imageWidth = image.Width();
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                uint32_t cover = glyph.coverage[static_cast<size_t>(y - top) * glyph.width + (x - left)];
                // Coverage times alpha, rounded: coverage 128 with alpha 255 gives 128.
                uint32_t source = (cover * alpha + 127) / 255;
                // Skipping zero contributions also avoids a zero total when the destination pixel
                // is transparent.
                if (source == 0)
                    continue;
                uint8_t* pixel =
                    &image.rgba[(static_cast<size_t>(y - image.area.top) * imageWidth + (x - image.area.left)) * 4];
                uint32_t dest = pixel[3];
                uint32_t keep = dest * (255 - source); // destination weight, scaled by 255
                uint32_t total = source * 255 + keep;  // result alpha, scaled by 255
                // Each channel is a weighted average with weights source × 255 and keep; over a
                // transparent pixel keep is 0, so the colour is exactly the text's and the alpha
                // equals source.
                for (int c = 0; c < 3; ++c)
                    pixel[c] = static_cast<uint8_t>((colour[c] * source * 255 + pixel[c] * keep + total / 2) / total);
                pixel[3] = static_cast<uint8_t>((total + 127) / 255);
            }
        }
    }

    FT_Face face;
    std::string family;
    int cellHeight = 0;
    bool bold;
    bool italic;
    int ascent = 0;
    // Grows with each new character and is never emptied; references from GlyphOf stay valid
    // across rehashing.
    std::unordered_map<char32_t, Glyph> glyphs;
};

} // namespace

// Opens a face for a spec: libraries first, then the file match, then the FreeType face.
std::unique_ptr<Font> OpenFont(const FontSpec& spec)
{
    InitLibraries();
    // Null when FreeType did not start or the cell height is not positive.
    if (!library || spec.cellHeight <= 0)
        return nullptr;
    FontFile file;
    // fontconfig works in UTF-8, so the CP932 face name is converted first.
    if (!FindFontFile(Cp932ToUtf8(spec.face), file))
        return nullptr;
    FT_Face face = nullptr;
    {
        // Opening a face uses the shared FreeType library, guarded by the same lock as fontconfig.
        std::lock_guard guard(matchLock);
        if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0)
            return nullptr;
    }
    return std::make_unique<FreeTypeFont>(face, spec, file.family);
}

} // namespace vorn2
