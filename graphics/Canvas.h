#pragma once

#include "base/Geometry.h"
#include "base/RefCounted.h"
#include "base/Result.h"
#include "graphics/Plane.h"
#include "graphics/RenderTarget.h"
#include "graphics/Texture.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn2 {

class CharaDef;
class Quad;
struct CharaTime;

// Offset in pixels added to x and y of every 2D point. Returns the value it
// replaces (a change means window textures must be painted again).
float SetPixelAdjust(float value);
float PixelAdjust();

// The colour window painters write text in unless told otherwise; set once
// at start-up.
extern uint32_t DefaultTextColour;

// What the canvas draws by name or id lives elsewhere (system planes and
// pictures in the resource hub, skill pictures in the skill table); the
// application installs the lookups.
class CanvasResources {
public:
    virtual ~CanvasResources() = default;
    // An empty rectangle without texture when absent.
    virtual TexRect FindSystemPlane(std::string_view name) = 0;
    // The whole picture of an image file from the image cache.
    virtual TexRect FindImage(std::string_view path) = 0;
    // The skill type's base plane and the skill's own icon; false for an unlisted skill.
    virtual bool FindSkillPlanes(int skillId, TexRect& base, TexRect& icon) = 0;
    virtual TexRect FindLevelPlane(int level) = 0;
    virtual int MaxSkillLevel() = 0;
    // The character definition of the name, loaded on a miss; definition
    // drops what it held and takes the result (null when it does not load).
    virtual bool FindCharaDef(const std::string& name, RefPtr<CharaDef>& definition) = 0;
};

void SetCanvasResources(CanvasResources* resources);
CanvasResources* GetCanvasResources();

// The scale of a character standing in a rectangle: 1, or smaller so that
// its width (size) and height (hight) fit when fit is set.
float CharaFitScale(float size, float hight, const Rect& rect, bool fit);

// 2D drawing in pixels of one target (the back buffer or a texture) between
// Begin and End. Begin saves the device states it changes and End restores
// them; pixel (x, y) lands at ((x + PixelAdjust) / width, (y + PixelAdjust)
// / height) of the target; everything drawn is tinted by the colour set.
class CanvasBase {
public:
    CanvasBase() = default;
    virtual ~CanvasBase();
    CanvasBase(const CanvasBase&) = delete;
    CanvasBase& operator=(const CanvasBase&) = delete;

    virtual bool End();
    // Transparent black.
    virtual HRESULT Clear();
    // Returns the untinted colour (white after Begin): setting it back ends the tint.
    virtual GfxColour SetColour(const GfxColour& colour);
    virtual HRESULT Begin(GfxDevice* device, const Surface& surface);

    HRESULT ClearColour(uint32_t argb);
    HRESULT BeginBackBuffer(GfxDevice* device);
    HRESULT BeginTexture(GfxDevice* device, const Texture& texture);
    // Null when the canvas has never begun.
    GfxDevice* GetDevice() const { return device; }
    bool IsBegun() const { return saved.device != nullptr; }
    uint32_t Width() const { return width; }
    uint32_t Height() const { return height; }
    const Matrix& BaseWorld() const { return baseWorld; }

    // The whole texture (its logical size) with its top-left at (x, y).
    HRESULT DrawTextureAt(const Texture& texture, float x, float y);
    HRESULT DrawTextureAt(const TextureRef& texture, float x, float y);
    HRESULT DrawTextureRectAt(const TextureRef& texture, float x, float y, const Rect& rect);
    // S_FALSE for a texture without size.
    HRESULT DrawTextureStretched(const TextureRef& texture, const Rect& destination);
    // S_FALSE for an empty source rectangle.
    HRESULT DrawTextureRectStretched(const TextureRef& texture, const Rect& source, const Rect& destination);
    // The matrix applies in pixels before the target's mapping.
    HRESULT DrawTextureWithMatrix(const TextureRef& texture, const Matrix& matrix);
    HRESULT DrawTextureRectWithMatrix(const TextureRef& texture, const Matrix& matrix, const Rect& rect);
    HRESULT DrawWhole(const TextureRef& texture);
    // The sub-rectangle starting at the origin; S_FALSE when it or the texture is empty.
    HRESULT DrawRect(const TextureRef& texture, const Rect& rect);

protected:
    void SaveStates(GfxDevice& d);
    bool RestoreStates();

private:
    struct SavedStates {
        GfxDevice* device = nullptr; // null when nothing is saved
        GfxMatrix projection;
        GfxMatrix view;
        GfxMatrix world;
        uint32_t zEnable = 0;
        uint32_t cullMode = 0;
        uint32_t lighting = 0;
        uint32_t ambient = 0;
        uint32_t addressU = 0;
        uint32_t addressV = 0;
        uint32_t fogEnable = 0;
        uint32_t stencilEnable = 0;
        GfxMaterial material;
    };

    GfxDevice* device = nullptr;
    SavedStates saved;
    Matrix baseWorld;
    GfxMaterial baseMaterial;
    RenderTarget target;
    uint32_t width = 0;
    uint32_t height = 0;
    float inverseWidth = 0.0f;
    float inverseHeight = 0.0f;
};

// A character's still image standing in a rectangle (see Canvas::DrawCharaFitted).
struct CharaImage {
    std::string name;
    Rect rect;
    bool fit = false;
};

// The canvas with the program's pictures: system planes, planes, character
// frames, carried items and skill icons.
class Canvas : public CanvasBase {
public:
    // The still image of a character's definition.
    static constexpr float CharaImageAngle = 1.25f;

    HRESULT DrawSystemPlane(std::string_view name, float x, float y);
    HRESULT DrawTexRect(const TexRect& rect, float x, float y);
    // The system plane "break" or "cursor" stretched over the rectangle.
    HRESULT DrawBreak(const Rect& destination);
    HRESULT DrawCursor(const Rect& destination);
    // The plane's bottom centre sits on (x, y); mirroring and rotation turn
    // about it, and its offset follows the rotation and the scale.
    HRESULT DrawPlane(const TexPlane& plane, float x, float y, float scale);
    // A carried item's quad placed, turned and mirrored as the frame's
    // attachment entry says; S_FALSE without quad.
    HRESULT DrawAttachment(const Quad* quad, float x, float y, const Plane& entry, float scale);
    // Every plane of the frame in order about (x, y); the attachment entry
    // places the carried item's quad, when one is given, at its own offset.
    // A plane that fails is passed over; S_OK.
    HRESULT DrawCharaFrame(const CharaTime& frame, float x, float y, const Quad* attachment, float scale);
    // The frame of the action for the angle and time; E_POINTER without definition.
    HRESULT DrawCharaAction(const CharaDef* definition, float x, float y, const std::string& action, float angle,
                            uint32_t time, const Quad* attachment, float scale);
    // The character's "image" standing on the middle of the rectangle's
    // bottom edge, made smaller to fit it when fit is set; E_FAIL when the
    // definition does not load.
    HRESULT DrawCharaFitted(const std::string& name, const Rect& rect, bool fit);
    HRESULT DrawCharaImage(const CharaImage& image) { return DrawCharaFitted(image.name, image.rect, image.fit); }
    // The skill type's base, the skill's icon and the level mark (level
    // limited to the highest skill level) in the base's bottom-right corner;
    // S_FALSE for an unlisted skill.
    HRESULT DrawSkillIcon(int skillId, int level, float x, float y);

private:
    HRESULT DrawSystemPlaneStretched(std::string_view name, const Rect& destination);
};

// A pixel equal to key becomes transparent black; every other pixel is
// copied. The images must have the same size (false otherwise).
bool CopyWithColourKey(const GfxImage& source, uint32_t keyArgb, GfxImage& destination);

// The canvas window painters paint their textures with. In colour-key mode
// (devices that cannot render into a texture with alpha) it paints into an
// intermediate target cleared to opaque white, keeps every colour drawn just
// below white, and at End copies the result into the window's texture with
// white made transparent.
class TextureCanvas : public Canvas {
public:
    static constexpr float TextColourScale = 0.9375f;

    ~TextureCanvas() override;

    bool End() override;
    HRESULT Clear() override;
    GfxColour SetColour(const GfxColour& colour) override;
    HRESULT Begin(GfxDevice* device, const Surface& surface) override;

    static bool EnableColourKey(GfxFormat targetFormat);
    static bool ColourKeyMode();
    // For tests: back to the normal mode.
    static void DisableColourKey();

private:
    HRESULT CreateIntermediate(GfxDevice* device);
    void CopyClearImage();
    void CopyWithKey();

    Texture intermediate;
    Surface targetSurface;
};

} // namespace vorn2
