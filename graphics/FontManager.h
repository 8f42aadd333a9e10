#pragma once

#include "base/Geometry.h"
#include "base/Result.h"
#include "graphics/Texture.h"
#include "platform/font/Font.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vorn2 {

class XmlNode;

// One font as system/Fonts.xml defines it.
struct FontDefinition {
    int height = 16; // cell height in pixels
    int weight = 400;
    bool italic = false;
    std::string faceName; // CP932, at most MaxFaceNameBytes bytes
};

// The colour texts are drawn in without an outline.
constexpr uint32_t OutlineFreeColour = 0xFF000000;

// The fonts of system/Fonts.xml by name: created on first use and kept
// until ReleaseFonts; texts are measured and drawn with a one-pixel black
// outline unless they are black themselves. Main thread only.
class FontManager {
public:
    static constexpr size_t MaxFaceNameBytes = 31;

    FontManager() = default;
    virtual ~FontManager() = default;
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    HRESULT Load(GfxDevice* device);
    // Keeps the device, drops the created fonts and defines the fonts of the
    // file's "Font" elements; definitions read earlier stay unless redefined.
    HRESULT LoadFile(GfxDevice* device, std::string_view path);
    // E_FAIL without "name" or "font".
    HRESULT DefineFont(const XmlNode& element);
    HRESULT DefineFont(const std::string& name, const std::string& face, int size, std::string_view style);
    // Null when unknown.
    const FontDefinition* FindDefinition(const std::string& name) const;

    // The created font of the name, else one made from its definition (an
    // unlisted name takes the definition whose name sorts first, and keeps
    // the font under the asked name). Null when nothing can be made.
    std::shared_ptr<Font> GetFont(const std::string& name);
    HRESULT ReleaseFonts();

    // The rectangle the text needs from (0, 0); all zero for a null text or
    // a missing font.
    void Measure(Rect& out, const std::string& fontName, const char* text);

    // Texts are drawn onto the device's current target in its pixels.
    HRESULT DrawText(const std::string& fontName, const char* text, const Rect& rect, uint32_t format,
                     uint32_t colour);
    HRESULT DrawDefault(const char* text, const Rect& rect, uint32_t format, uint32_t colour);
    HRESULT DrawTextAt(const std::string& fontName, const char* text, int x, int y, uint32_t colour);
    // The outline is the text four times in opaque black, moved one pixel
    // left, right, up and down, under the text itself; the five passes are
    // blended into one picture that is drawn once.
    HRESULT DrawWithOutline(Font* font, const char* text, const Rect& rect, uint32_t format, uint32_t colour,
                            bool outline);
    HRESULT DrawOnce(Font* font, const char* text, const Rect& rect, uint32_t format, uint32_t colour);

    // The picture the passes make, before it is drawn; empty when the text
    // covers no pixel.
    static void ComposeText(Font& font, std::string_view text, const Rect& rect, uint32_t format, uint32_t colour,
                            bool outline, TextImage& image);

private:
    struct DrawnText {
        TextureRef texture;
        FontRect area;
    };

    HRESULT DrawComposed(Font* font, const char* text, const Rect& rect, uint32_t format, uint32_t colour,
                         bool outline);
    HRESULT DrawImage(const TextureRef& texture, const FontRect& area);

    GfxDevice* device = nullptr;
    std::map<std::string, std::shared_ptr<Font>> fonts;
    std::map<std::string, FontDefinition> definitions;
    // Pictures of texts drawn lately, so that texts repainted every frame are
    // laid out and uploaded once.
    std::map<std::string, DrawnText> drawnTexts;
};

} // namespace vorn2
