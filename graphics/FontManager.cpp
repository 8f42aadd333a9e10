/*
 * Turns font definitions read from XML into fonts made on demand, and draws text through them as
 * cached textures. DefineFont fills definitions, and GetFont opens and keeps one font per asked
 * name. DrawText goes through DrawComposed, which on a cache miss has ComposeText blend all passes
 * into one image, uploads it and lets DrawImage blend it onto the device. Until LoadFile has set a
 * device, drawing returns E_PENDING.
 */
#include "graphics/FontManager.h"

#include "graphics/StateGuards.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <algorithm>
#include <cstring>

namespace vorn2 {

namespace {

// Once the picture cache holds this many entries, it is emptied wholesale before the next one goes
// in.
constexpr size_t MaxDrawnTexts = 256;

// Letters are tested in order, so 'h' wins over 'b': "hb" gives 900, "b" 700, "t" 100, "tn" 400,
// and any other style 400.
int WeightFromStyle(std::string_view style)
{
    if (style.find('h') != std::string_view::npos)
        return 900;
    if (style.find('b') != std::string_view::npos)
        return 700;
    if (style.find('t') != std::string_view::npos && style.find('n') == std::string_view::npos)
        return 100;
    return 400;
}

bool IsCp932Lead(uint8_t byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Cut at a character boundary so that no half character remains.
std::string LimitFaceName(const std::string& face)
{
    // Thirty single bytes followed by a lead byte stop at 30, since the pair would end at 32; a
    // lead byte at the very end is dropped.
    size_t end = 0;
    while (end < face.size()) {
        size_t next = end + (IsCp932Lead(static_cast<uint8_t>(face[end])) ? 2 : 1);
        if (next > FontManager::MaxFaceNameBytes || next > face.size())
            break;
        end = next;
    }
    return face.substr(0, end);
}

FontRect ToFontRect(const Rect& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// Rectangles that do not overlap give left past right or top past bottom, which ComposeText then
// tests with IsEmpty.
FontRect Intersect(const FontRect& a, const FontRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

FontRect Union(const FontRect& a, const FontRect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// One drawing of the text: its offset in pixels and its colour.
struct Pass {
    int dx;
    int dy;
    uint32_t colour;
};

} // namespace

HRESULT FontManager::Load(GfxDevice* newDevice)
{
    return LoadFile(newDevice, "system/Fonts.xml");
}

HRESULT FontManager::LoadFile(GfxDevice* newDevice, std::string_view path)
{
    if (!newDevice)
        return E_POINTER;
    device = newDevice;
    // Fonts are dropped even when the file then fails to load; definitions are kept.
    ReleaseFonts();
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    XmlNodeList list;
    // A file without Font elements, or with ones DefineFont refuses, still returns S_OK.
    if (SUCCEEDED(list.Select(root, "Font"))) {
        for (int i = 0; i < list.Count(); ++i)
            DefineFont(list.Item(i));
    }
    return S_OK;
}

HRESULT FontManager::DefineFont(const XmlNode& element)
{
    return DefineFont(element.GetAttr("name"), element.GetAttr("font"), element.GetAttrInt("size"),
                      element.GetAttr("style"));
}

HRESULT FontManager::DefineFont(const std::string& name, const std::string& face, int size, std::string_view style)
{
    if (name.empty() || face.empty())
        return E_FAIL;
    FontDefinition definition;
    definition.height = size > 0 ? size : 16;
    definition.weight = WeightFromStyle(style);
    definition.italic = style.find('i') != std::string_view::npos;
    definition.faceName = LimitFaceName(face);
    definitions[name] = definition;
    return S_OK;
}

const FontDefinition* FontManager::FindDefinition(const std::string& name) const
{
    auto found = definitions.find(name);
    return found == definitions.end() ? nullptr : &found->second;
}

std::shared_ptr<Font> FontManager::GetFont(const std::string& name)
{
    auto created = fonts.find(name);
    if (created != fonts.end())
        return created->second;
    if (definitions.empty())
        return nullptr;
    auto definition = definitions.find(name);
    if (definition == definitions.end())
        definition = definitions.begin();
    const FontDefinition& d = definition->second;
    std::shared_ptr<Font> font = OpenFont({d.faceName, d.height, d.weight, d.italic});
    // A font that fails to open is not stored, so the next call tries again.
    if (!font)
        return nullptr;
    fonts[name] = font;
    return font;
}

HRESULT FontManager::ReleaseFonts()
{
    fonts.clear();
    // Emptied with the fonts because its keys hold font addresses: a font made later at a freed
    // address would otherwise match the old pictures.
    drawnTexts.clear();
    return S_OK;
}

void FontManager::Measure(Rect& out, const std::string& fontName, const char* text)
{
    out = Rect();
    if (!text)
        return;
    std::shared_ptr<Font> font = GetFont(fontName);
    if (!font)
        return;
    FontRect measured = font->Measure(text, FontRect(), TextCalcRect);
    out = {measured.left, measured.top, measured.right, measured.bottom};
}

HRESULT FontManager::DrawText(const std::string& fontName, const char* text, const Rect& rect, uint32_t format,
                              uint32_t colour)
{
    if (!text)
        return E_POINTER;
    std::shared_ptr<Font> font = GetFont(fontName);
    if (!font)
        return E_FAIL;
    // Only the exact colour 0xFF000000 skips the outline; 0xFE000000 or 0x80000000 still get one.
    return DrawWithOutline(font.get(), text, rect, format, colour, colour != OutlineFreeColour);
}

HRESULT FontManager::DrawDefault(const char* text, const Rect& rect, uint32_t format, uint32_t colour)
{
    return DrawText("default", text, rect, format, colour);
}

HRESULT FontManager::DrawTextAt(const std::string& fontName, const char* text, int x, int y, uint32_t colour)
{
    // Right and bottom at 0x7FFF give the text room from (x, y) onwards; format 0 sets no flags.
    return DrawText(fontName, text, Rect{x, y, 0x7FFF, 0x7FFF}, 0, colour);
}

HRESULT FontManager::DrawWithOutline(Font* font, const char* text, const Rect& rect, uint32_t format,
                                     uint32_t colour, bool outline)
{
    return DrawComposed(font, text, rect, format, colour, outline);
}

HRESULT FontManager::DrawOnce(Font* font, const char* text, const Rect& rect, uint32_t format, uint32_t colour)
{
    return DrawComposed(font, text, rect, format, colour, false);
}

void FontManager::ComposeText(Font& font, std::string_view text, const Rect& rect, uint32_t format,
                              uint32_t colour, bool outline, TextImage& image)
{
    // The outline passes come before the text pass, so the text is drawn over its outline.
    static const Pass outlinePasses[] = {
        {-1, 0, OutlineFreeColour}, {1, 0, OutlineFreeColour}, {0, -1, OutlineFreeColour}, {0, 1, OutlineFreeColour}};
    const Pass textPass = {0, 0, colour};
    std::vector<Pass> passes;
    if (outline)
        passes.assign(std::begin(outlinePasses), std::end(outlinePasses));
    passes.push_back(textPass);

    FontRect base = ToFontRect(rect);
    FontRect extent = font.Extent(text, base, format); // a moved rectangle moves the text alike
    FontRect area;
    // For rect (10, 10, 100, 30) and extent (10, 10, 60, 26) with an outline, the passes span (9,
    // 9, 61, 27), a 52 by 18 image.
    for (const Pass& pass : passes) {
        FontRect moved = {base.left + pass.dx, base.top + pass.dy, base.right + pass.dx, base.bottom + pass.dy};
        FontRect touched = {extent.left + pass.dx, extent.top + pass.dy, extent.right + pass.dx,
                            extent.bottom + pass.dy};
        // Unless TextNoClip is set, each pass only counts where it lies inside its own moved
        // rectangle.
        if (!(format & TextNoClip))
            touched = Intersect(touched, moved);
        if (!touched.IsEmpty())
            area = Union(area, touched);
    }
    image.Reset(area);
    if (area.IsEmpty())
        return;
    for (const Pass& pass : passes) {
        FontRect moved = {base.left + pass.dx, base.top + pass.dy, base.right + pass.dx, base.bottom + pass.dy};
        font.Draw(text, moved, format, pass.colour, image);
    }
}

HRESULT FontManager::DrawComposed(Font* font, const char* text, const Rect& rect, uint32_t format, uint32_t colour,
                                  bool outline)
{
    if (!font || !text)
        return E_POINTER;
    // A missing device returns E_PENDING even for a TextCalcRect call.
    if (!device)
        return E_PENDING;
    if (format & TextCalcRect)
        return S_OK; // measuring draws nothing

    std::string key;
    key.reserve(64 + std::strlen(text));
    // The key is the font's address, the seven numbers below and the text bytes; a change in any
    // of them makes a new picture.
    key.append(reinterpret_cast<const char*>(&font), sizeof font);
    int32_t numbers[7] = {rect.left, rect.top, rect.right, rect.bottom, static_cast<int32_t>(format),
                          static_cast<int32_t>(colour), outline ? 1 : 0};
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    key.append(text);

    auto drawn = drawnTexts.find(key);
    if (drawn == drawnTexts.end()) {
        TextImage image;
        ComposeText(*font, text, rect, format, colour, outline, image);
        DrawnText entry{nullptr, image.area};
        // A text covering no pixel is still cached, with a null texture, so it is not composed
        // again.
        if (!image.area.IsEmpty()) {
            Texture texture;
            HRESULT result = texture.LoadImage(device, GfxImage{image.Width(), image.Height(), std::move(image.rgba)});
            // A failed upload returns before anything is cached, so the next draw composes again.
            if (FAILED(result))
                return result;
            entry.texture = texture.Get();
        }
        if (drawnTexts.size() >= MaxDrawnTexts)
            drawnTexts.clear();
        drawn = drawnTexts.emplace(std::move(key), std::move(entry)).first;
    }
    if (!drawn->second.texture)
        return S_OK;
    return DrawImage(drawn->second.texture, drawn->second.area);
}

HRESULT FontManager::DrawImage(const TextureRef& texture, const FontRect& area)
{
    GfxDevice& d = *device;
    // The guards cover every state this draw changes, and all are made before the first Set.
    RenderStateGuard blend(d, GfxRenderState::AlphaBlendEnable);
    RenderStateGuard source(d, GfxRenderState::SrcBlend);
    RenderStateGuard dest(d, GfxRenderState::DestBlend);
    RenderStateGuard alphaTest(d, GfxRenderState::AlphaTestEnable);
    RenderStateGuard depth(d, GfxRenderState::ZEnable);
    RenderStateGuard cull(d, GfxRenderState::CullMode);
    RenderStateGuard fog(d, GfxRenderState::FogEnable);
    TextureStageGuard colourOp(d, 0, GfxStageState::ColourOp);
    TextureStageGuard colourArg(d, 0, GfxStageState::ColourArg1);
    TextureStageGuard alphaOp(d, 0, GfxStageState::AlphaOp);
    TextureStageGuard alphaArg(d, 0, GfxStageState::AlphaArg1);
    TextureStageGuard magFilter(d, 0, GfxStageState::MagFilter);
    TextureStageGuard minFilter(d, 0, GfxStageState::MinFilter);
    TextureStageGuard addressU(d, 0, GfxStageState::AddressU);
    TextureStageGuard addressV(d, 0, GfxStageState::AddressV);
    StageTextureGuard stageTexture(d, 0);

    // The texture's own alpha blends it over the target. Alpha test, depth, culling and fog are
    // turned off.
    blend.Set(1);
    source.Set(GfxBlendSrcAlpha);
    dest.Set(GfxBlendInvSrcAlpha);
    alphaTest.Set(0);
    depth.Set(0);
    cull.Set(GfxCullNone);
    fog.Set(0);
    // Colour and alpha come from the texture alone, so the vertices' white colour does not tint
    // it.
    colourOp.Set(GfxOpSelectArg1);
    colourArg.Set(GfxArgTexture);
    alphaOp.Set(GfxOpSelectArg1);
    alphaArg.Set(GfxArgTexture);
    // Point filtering and clamping keep texels unblurred and stop edges from wrapping to the
    // opposite side.
    magFilter.Set(GfxFilterPoint);
    minFilter.Set(GfxFilterPoint);
    addressU.Set(GfxAddressClamp);
    addressV.Set(GfxAddressClamp);
    d.SetTexture(0, texture);

    // Screen pixels with their centres on integers: a texel lands on one pixel.
    float left = static_cast<float>(area.left) - 0.5f;
    float top = static_cast<float>(area.top) - 0.5f;
    float right = static_cast<float>(area.right) - 0.5f;
    float bottom = static_cast<float>(area.bottom) - 0.5f;
    const GfxVertexScreenColourUv corners[4] = {
        {left, top, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
        {right, top, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
        {right, bottom, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
        {left, bottom, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
    };
    return GfxResultCode(d.DrawPrimitiveUp(GfxPrimitive::TriangleFan, GfxVertexLayout::ScreenColourUv, corners, 2));
}

} // namespace vorn2
