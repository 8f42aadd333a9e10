/*
 * Draws 2D pictures in pixel coordinates onto a back buffer or a texture. CanvasBase::Begin saves
 * the device states it is about to change, then sets a projection and a base world matrix that map
 * pixels onto the target. Every draw multiplies its own matrix into the world transform, draws a
 * four-corner triangle fan and resets the world to the base; End restores the saved states. Canvas
 * finds its pictures through the process-wide CanvasResources installed with SetCanvasResources.
 * While the process-wide colour-key mode is on, TextureCanvas draws into an intermediate render
 * target and at End copies it into the real texture with the key colour made transparent.
 */
#include "graphics/Canvas.h"

#include "graphics/CharaDef.h"
#include "graphics/Quad.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vorn2 {

uint32_t DefaultTextColour = 0xFFFFFFFFu;

namespace {

// Shared by every canvas and read once in each Begin, so a change takes effect only at the next
// Begin.
std::atomic<float> pixelAdjust{-0.5f};
// Never deleted here; the installed object has to outlive the drawing. While it is null, every
// lookup below draws nothing or fails.
std::atomic<CanvasResources*> canvasResources{nullptr};
// A plain global shared by all TextureCanvas objects. Begin, SetColour, Clear and End each read it
// afresh, so it must not change while a canvas is begun, or End would take a different path from
// Begin.
bool colourKeyMode = false;

// Opaque white in ARGB. The intermediate is cleared to it, and every pixel still equal to it at
// End becomes transparent.
constexpr uint32_t ColourKey = 0xFFFFFFFFu;
constexpr const char* ClearImagePath = "Tex/System/Clear.png";

// Copies sizeof out.m bytes from matrix.m, so both types must keep their elements in the same
// order.
GfxMatrix ToGfx(const Matrix& matrix)
{
    GfxMatrix out;
    std::memcpy(out.m, matrix.m, sizeof out.m);
    return out;
}

// The 2D drawing states: no culling, blending by source alpha, texture times
// the lit colour, linear filtering, and texels below alpha 16 dropped.
void ApplyCanvasDefaults(GfxDevice& d)
{
    d.SetRenderState(GfxRenderState::CullMode, GfxCullNone);
    d.SetRenderState(GfxRenderState::AlphaBlendEnable, 1);
    d.SetRenderState(GfxRenderState::SrcBlend, GfxBlendSrcAlpha);
    d.SetRenderState(GfxRenderState::DestBlend, GfxBlendInvSrcAlpha);
    d.SetRenderState(GfxRenderState::AlphaTestEnable, 1);
    d.SetRenderState(GfxRenderState::AlphaRef, 16);
    d.SetRenderState(GfxRenderState::AlphaFunc, GfxCompareGreaterEqual);
    // The colour comes from the texture times the current colour. The alpha comes from the texture
    // times the diffuse alpha, so the alpha given to SetColour scales the alpha of every texel.
    d.SetStageState(0, GfxStageState::ColourOp, GfxOpModulate);
    d.SetStageState(0, GfxStageState::ColourArg1, GfxArgTexture);
    d.SetStageState(0, GfxStageState::ColourArg2, GfxArgCurrent);
    d.SetStageState(0, GfxStageState::AlphaOp, GfxOpModulate);
    d.SetStageState(0, GfxStageState::AlphaArg1, GfxArgTexture);
    d.SetStageState(0, GfxStageState::AlphaArg2, GfxArgDiffuse);
    d.SetStageState(0, GfxStageState::MagFilter, GfxFilterLinear);
    d.SetStageState(0, GfxStageState::MinFilter, GfxFilterLinear);
}

// The callers build the corners as top-left, top-right, bottom-right, bottom-left, so the fan
// makes two triangles. Positions are in pixels and still pass through the device's world
// transform.
GfxStatus DrawQuad(GfxDevice& d, const TextureRef& texture, const GfxVertexPosUv (&corners)[4])
{
    d.SetTexture(0, texture);
    return d.DrawPrimitiveUp(GfxPrimitive::TriangleFan, GfxVertexLayout::PosUv, corners, 2);
}

// Runs the TexRect's x, y, w and h through Rect::FromSizeRect to get the source rectangle the draw
// calls take.
Rect SizeRect(const TexRect& rect)
{
    Rect out;
    out.FromSizeRect(Rect{rect.x, rect.y, rect.w, rect.h});
    return out;
}

} // namespace

float SetPixelAdjust(float value)
{
    return pixelAdjust.exchange(value);
}

float PixelAdjust()
{
    return pixelAdjust.load();
}


void SetCanvasResources(CanvasResources* resources)
{
    canvasResources = resources;
}

CanvasResources* GetCanvasResources()
{
    return canvasResources.load();
}

float CharaFitScale(float size, float hight, const Rect& rect, bool fit)
{
    float scale = 1.0f;
    if (!fit)
        return scale;
    // The smaller of the two ratios wins. Example: for a 100×80 rect, size 120 and hight 160, the
    // width gives 100/120 ≈ 0.83, then the height gives 80/160 = 0.5, which is smaller and
    // replaces it. A zero-width rect with a positive size gives 0.
    float width = static_cast<float>(rect.Width());
    float height = static_cast<float>(rect.Height());
    if (size > 0.0f && size > width)
        scale = width / size;
    if (hight > 0.0f && hight > height && height / hight <= scale)
        scale = height / hight;
    return scale;
}

// ---- CanvasBase ----

CanvasBase::~CanvasBase()
{
    // The call is qualified because a derived End can no longer run from this destructor.
    // TextureCanvas ends first in its own destructor, and RestoreStates clears saved, so IsBegun
    // is then false here.
    if (IsBegun())
        CanvasBase::End();
}

HRESULT CanvasBase::Begin(GfxDevice* newDevice, const Surface& surface)
{
    // Returns before device is set or any state is saved, so IsBegun stays false.
    if (!newDevice || !surface.IsValid())
        return E_POINTER;
    device = newDevice;
    HRESULT result = target.Begin(device, surface, GfxFormat::Unknown);
    // On this failure device has been set but nothing is saved, so IsBegun stays false and the
    // destructor will not call End.
    if (FAILED(result))
        return result;
    width = target.Width();
    height = target.Height();
    // A zero size gives 0 instead of dividing by zero; every point then collapses onto the
    // target's left or top edge.
    inverseWidth = width ? 1.0f / static_cast<float>(width) : 0.0f;
    inverseHeight = height ? 1.0f / static_cast<float>(height) : 0.0f;
    // Saved before ApplyCanvasDefaults and the transforms below, so End restores the caller's
    // values and not the canvas's own.
    SaveStates(*device);

    // Takes 0..1 to −1..1 with y flipped: u becomes 2u − 1 and v becomes 1 − 2v.
    Matrix projection;
    projection.Scale(2.0f, -2.0f, 1.0f);
    projection.Translate(-1.0f, 1.0f, 0.0f);
    baseWorld = Matrix();
    // Example with width 640 and the default adjust of −0.5: pixel x 320 becomes 319.5 / 640 ≈
    // 0.499, which the projection turns into about −0.002.
    float adjust = PixelAdjust();
    baseWorld.Translate(adjust, adjust, 0.0f);
    baseWorld.Scale(inverseWidth, inverseHeight, 1.0f);

    ApplyCanvasDefaults(*device);
    device->SetTransform(GfxTransform::Projection, ToGfx(projection));
    device->SetTransform(GfxTransform::View, GfxMatrix());
    device->SetTransform(GfxTransform::World, ToGfx(baseWorld));

    // White diffuse, ambient and emissive leave textures untinted. Every SetColour starts its tint
    // from this material.
    baseMaterial = GfxMaterial();
    baseMaterial.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    baseMaterial.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    baseMaterial.emissive = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(baseMaterial);
    return S_OK;
}

bool CanvasBase::End()
{
    // States first, then the render target: the reverse of the order in Begin.
    RestoreStates();
    target.End();
    return true;
}

HRESULT CanvasBase::Clear()
{
    return ClearColour(0);
}

HRESULT CanvasBase::ClearColour(uint32_t argb)
{
    // Returns E_PENDING before the first Begin.
    if (!device)
        return E_PENDING;
    return GfxResultCode(device->Clear(GfxClearTarget, argb, 1.0f, 0));
}

GfxColour CanvasBase::SetColour(const GfxColour& colour)
{
    if (!device)
        return {1.0f, 1.0f, 1.0f, 1.0f};
    // Diffuse and emissive take the colour on a copy only; baseMaterial itself never changes after
    // Begin.
    GfxMaterial tinted = baseMaterial;
    tinted.diffuse = colour;
    tinted.emissive = colour;
    device->SetMaterial(tinted);
    return baseMaterial.diffuse;
}

HRESULT CanvasBase::BeginBackBuffer(GfxDevice* newDevice)
{
    return Begin(newDevice, Surface::BackBuffer());
}

HRESULT CanvasBase::BeginTexture(GfxDevice* newDevice, const Texture& texture)
{
    Surface surface;
    // If the texture has no surface, its error is returned before Begin touches the device.
    HRESULT result = texture.GetSurface(surface);
    if (FAILED(result))
        return result;
    return Begin(newDevice, surface);
}

void CanvasBase::SaveStates(GfxDevice& d)
{
    saved.device = &d;
    // Every value is read before anything is overwritten below. End puts back exactly these values
    // and no others; the states set only by ApplyCanvasDefaults stay as the canvas set them.
    saved.projection = d.GetTransform(GfxTransform::Projection);
    saved.view = d.GetTransform(GfxTransform::View);
    saved.world = d.GetTransform(GfxTransform::World);
    saved.zEnable = d.GetRenderState(GfxRenderState::ZEnable);
    saved.stencilEnable = d.GetRenderState(GfxRenderState::StencilEnable);
    saved.cullMode = d.GetRenderState(GfxRenderState::CullMode);
    saved.lighting = d.GetRenderState(GfxRenderState::Lighting);
    saved.ambient = d.GetRenderState(GfxRenderState::Ambient);
    saved.fogEnable = d.GetRenderState(GfxRenderState::FogEnable);
    saved.addressU = d.GetStageState(0, GfxStageState::AddressU);
    saved.addressV = d.GetStageState(0, GfxStageState::AddressV);

    d.SetRenderState(GfxRenderState::ZEnable, 0);
    d.SetRenderState(GfxRenderState::StencilEnable, 0);
    d.SetRenderState(GfxRenderState::CullMode, GfxCullNone);
    // Lighting is on with ambient 0, so the material set in Begin and by SetColour decides the lit
    // colour the texture stage multiplies with.
    d.SetRenderState(GfxRenderState::Lighting, 1);
    d.SetRenderState(GfxRenderState::Ambient, 0);
    d.SetRenderState(GfxRenderState::FogEnable, 0);
    // With border addressing, texture coordinates outside 0..1 sample the border instead of
    // repeating the picture.
    d.SetStageState(0, GfxStageState::AddressU, GfxAddressBorder);
    d.SetStageState(0, GfxStageState::AddressV, GfxAddressBorder);
    saved.material = d.GetMaterial();
}

bool CanvasBase::RestoreStates()
{
    // With nothing saved (the canvas never began or has already ended), this returns false without
    // touching any device.
    if (!saved.device)
        return false;
    GfxDevice& d = *saved.device;
    d.SetTransform(GfxTransform::Projection, saved.projection);
    d.SetTransform(GfxTransform::View, saved.view);
    d.SetTransform(GfxTransform::World, saved.world);
    d.SetRenderState(GfxRenderState::ZEnable, saved.zEnable);
    d.SetRenderState(GfxRenderState::StencilEnable, saved.stencilEnable);
    d.SetRenderState(GfxRenderState::CullMode, saved.cullMode);
    d.SetRenderState(GfxRenderState::Lighting, saved.lighting);
    d.SetRenderState(GfxRenderState::Ambient, saved.ambient);
    d.SetRenderState(GfxRenderState::FogEnable, saved.fogEnable);
    d.SetStageState(0, GfxStageState::AddressU, saved.addressU);
    d.SetStageState(0, GfxStageState::AddressV, saved.addressV);
    d.SetMaterial(saved.material);
    // Clearing saved makes IsBegun false, so a second End or the destructor does not restore the
    // states again.
    saved = SavedStates();
    return true;
}

HRESULT CanvasBase::DrawTextureAt(const Texture& texture, float x, float y)
{
    // There is no null check here; a null Get() goes on down to DrawRect, which returns S_FALSE.
    return DrawTextureRectAt(texture.Get(), x, y,
                             Rect{0, 0, static_cast<int>(texture.Width()), static_cast<int>(texture.Height())});
}

HRESULT CanvasBase::DrawTextureAt(const TextureRef& texture, float x, float y)
{
    if (!texture)
        return S_FALSE;
    return DrawTextureRectAt(texture, x, y,
                             Rect{0, 0, static_cast<int>(texture->Width()), static_cast<int>(texture->Height())});
}

HRESULT CanvasBase::DrawTextureRectAt(const TextureRef& texture, float x, float y, const Rect& rect)
{
    // The translation moves the quad that DrawRect builds at the origin to (x, y).
    return DrawTextureRectWithMatrix(texture, Matrix::Translation(x, y, 0.0f), rect);
}

HRESULT CanvasBase::DrawTextureStretched(const TextureRef& texture, const Rect& destination)
{
    // A zero texture size is refused before it can be used as a divisor below.
    if (!texture || texture->Width() == 0 || texture->Height() == 0)
        return S_FALSE;
    Matrix matrix;
    // Scale first, then move. Example: a 64×32 texture drawn into a destination 128 wide with left
    // 10 spans 0..64, then 0..128 after the scale, then 10..138 after the move.
    matrix.Scale(static_cast<float>(destination.Width()) / static_cast<float>(texture->Width()),
                 static_cast<float>(destination.Height()) / static_cast<float>(texture->Height()), 1.0f);
    matrix.Translate(static_cast<float>(destination.left), static_cast<float>(destination.top), 0.0f);
    return DrawTextureWithMatrix(texture, matrix);
}

HRESULT CanvasBase::DrawTextureRectStretched(const TextureRef& texture, const Rect& source, const Rect& destination)
{
    // The source size is the divisor, so an empty or inverted source is refused.
    if (source.Width() <= 0 || source.Height() <= 0)
        return S_FALSE;
    Matrix matrix;
    // DrawRect builds a quad the size of the source at the origin; this scale stretches it to the
    // destination's size before the move to the destination's corner.
    matrix.Scale(static_cast<float>(destination.Width()) / static_cast<float>(source.Width()),
                 static_cast<float>(destination.Height()) / static_cast<float>(source.Height()), 1.0f);
    matrix.Translate(static_cast<float>(destination.left), static_cast<float>(destination.top), 0.0f);
    return DrawTextureRectWithMatrix(texture, matrix, source);
}

HRESULT CanvasBase::DrawTextureWithMatrix(const TextureRef& texture, const Matrix& matrix)
{
    if (!device)
        return E_PENDING;
    // The draw's matrix is combined with the base world already set. The reset after the draw runs
    // even when the draw fails, so the next draw starts from the base again.
    device->MultiplyTransform(GfxTransform::World, ToGfx(matrix));
    HRESULT result = DrawWhole(texture);
    device->SetTransform(GfxTransform::World, ToGfx(baseWorld));
    return result;
}

HRESULT CanvasBase::DrawTextureRectWithMatrix(const TextureRef& texture, const Matrix& matrix, const Rect& rect)
{
    if (!device)
        return E_PENDING;
    device->MultiplyTransform(GfxTransform::World, ToGfx(matrix));
    HRESULT result = DrawRect(texture, rect);
    device->SetTransform(GfxTransform::World, ToGfx(baseWorld));
    return result;
}

HRESULT CanvasBase::DrawWhole(const TextureRef& texture)
{
    if (!device)
        return E_PENDING;
    if (!texture)
        return S_FALSE;
    float w = static_cast<float>(texture->Width());
    float h = static_cast<float>(texture->Height());
    // Texture coordinates span 0..1, so the whole texture lands on a quad of its own pixel size.
    const GfxVertexPosUv corners[4] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {w, 0.0f, 0.0f, 1.0f, 0.0f},
        {w, h, 0.0f, 1.0f, 1.0f},
        {0.0f, h, 0.0f, 0.0f, 1.0f},
    };
    return GfxResultCode(DrawQuad(*device, texture, corners));
}

HRESULT CanvasBase::DrawRect(const TextureRef& texture, const Rect& rect)
{
    if (!device)
        return E_PENDING;
    // The check also prevents dividing by a zero texture size and drawing a quad with no area.
    if (!texture || texture->Width() == 0 || texture->Height() == 0 || rect.Width() <= 0 || rect.Height() <= 0)
        return S_FALSE;
    float w = static_cast<float>(texture->Width());
    float h = static_cast<float>(texture->Height());
    float l = static_cast<float>(rect.left);
    float t = static_cast<float>(rect.top);
    float r = static_cast<float>(rect.right);
    float b = static_cast<float>(rect.bottom);
    // Positions start at the origin, and texture coordinates are the pixel edges divided by the
    // texture size. Example: for a 256×128 texture and the rect 64,32 to 96,64, this gives a 32×32
    // quad with u 0.25..0.375 and v 0.25..0.5.
    const GfxVertexPosUv corners[4] = {
        {0.0f, 0.0f, 0.0f, l / w, t / h},
        {r - l, 0.0f, 0.0f, r / w, t / h},
        {r - l, b - t, 0.0f, r / w, b / h},
        {0.0f, b - t, 0.0f, l / w, b / h},
    };
    return GfxResultCode(DrawQuad(*device, texture, corners));
}

// ---- Canvas ----

HRESULT Canvas::DrawSystemPlane(std::string_view name, float x, float y)
{
    CanvasResources* resources = GetCanvasResources();
    // Without resources, an empty TexRect goes down the same path as a plane that is not found.
    return DrawTexRect(resources ? resources->FindSystemPlane(name) : TexRect(), x, y);
}

HRESULT Canvas::DrawTexRect(const TexRect& rect, float x, float y)
{
    return DrawTextureRectAt(rect.texture, x, y, SizeRect(rect));
}

HRESULT Canvas::DrawSystemPlaneStretched(std::string_view name, const Rect& destination)
{
    CanvasResources* resources = GetCanvasResources();
    TexRect plane = resources ? resources->FindSystemPlane(name) : TexRect();
    return DrawTextureRectStretched(plane.texture, SizeRect(plane), destination);
}

HRESULT Canvas::DrawBreak(const Rect& destination)
{
    return DrawSystemPlaneStretched("break", destination);
}

HRESULT Canvas::DrawCursor(const Rect& destination)
{
    return DrawSystemPlaneStretched("cursor", destination);
}

HRESULT Canvas::DrawPlane(const TexPlane& plane, float x, float y, float scale)
{
    // The halving is integer, so a width of 33 shifts by 16. Example with w 32, h 48, no offset or
    // angle, scale 2, drawn at (100, 200): the bottom centre (16, 48) moves to the origin and then
    // to (100, 200); the top-left (0, 0) goes to (−16, −48), then (−32, −96), then (68, 104).
    Matrix matrix = Matrix::Translation(static_cast<float>(-(std::abs(plane.w) / 2)),
                                        static_cast<float>(-std::abs(plane.h)), 0.0f);
    // Mirroring is about the origin, which is now the bottom centre, so a mirrored plane still
    // stands on the same point.
    matrix.Mirror(plane.w < 0, plane.h < 0, false);
    matrix.RotateZ(plane.a);
    matrix.Translate(static_cast<float>(plane.px), static_cast<float>(plane.py), 0.0f);
    matrix.ScaleUniform(scale);
    matrix.Translate(x, y, 0.0f);
    Rect rect;
    rect.FromSizeRect(Rect{plane.x, plane.y, plane.w, plane.h});
    return DrawTextureRectWithMatrix(plane.texture, matrix, rect);
}

HRESULT Canvas::DrawAttachment(const Quad* quad, float x, float y, const Plane& entry, float scale)
{
    if (!quad)
        return S_FALSE;
    GfxDevice* d = GetDevice();
    if (!d)
        return E_FAIL;
    // The matrix is applied to each corner on the CPU rather than through the world transform,
    // which stays at the base world. Scaling comes first, then mirroring and rotation, then the
    // move to (x, y); texture coordinates are kept as they are.
    Matrix matrix;
    matrix.ScaleUniform(scale);
    matrix.Mirror(entry.w < 0, entry.h < 0, false);
    matrix.RotateZ(entry.a);
    matrix.Translate(x, y, 0.0f);
    GfxVertexPosUv corners[4];
    for (int i = 0; i < 4; ++i) {
        const GfxVertexPosUv& corner = quad->corners[i];
        Vec3 moved = matrix.TransformCoord({corner.x, corner.y, corner.z});
        corners[i] = {moved.x, moved.y, moved.z, corner.u, corner.v};
    }
    return GfxResultCode(DrawQuad(*d, quad->texture, corners));
}

HRESULT Canvas::DrawCharaFrame(const CharaTime& frame, float x, float y, const Quad* attachment, float scale)
{
    // Entries draw in list order, and depth testing is off, so later entries cover earlier ones.
    for (const PlaneEntry& entry : frame.entries) {
        const Plane& plane = entry.plane;
        if (entry.attach) {
            // The attachment's offset is scaled here but not rotated; DrawAttachment then turns
            // the quad by the entry's own angle. Without a quad, the entry draws nothing.
            if (attachment)
                DrawAttachment(attachment, x + scale * static_cast<float>(plane.px),
                               y + scale * static_cast<float>(plane.py), plane, scale);
            continue;
        }
        TexPlane picture;
        // Copies the Plane part of the entry, then adds the entry's texture.
        static_cast<Plane&>(picture) = plane;
        picture.texture = entry.texture;
        DrawPlane(picture, x, y, scale);
    }
    return S_OK;
}

HRESULT Canvas::DrawCharaAction(const CharaDef* definition, float x, float y, const std::string& action, float angle,
                                uint32_t time, const Quad* attachment, float scale)
{
    if (!definition)
        return E_POINTER;
    return DrawCharaFrame(definition->GetFrameByName(action, angle, time), x, y, attachment, scale);
}

HRESULT Canvas::DrawCharaFitted(const std::string& name, const Rect& rect, bool fit)
{
    CanvasResources* resources = GetCanvasResources();
    RefPtr<CharaDef> definition;
    if (!resources || !resources->FindCharaDef(name, definition) || !definition)
        return E_FAIL;
    // The midpoint uses integer division: left 10 and right 21 give 15. y is the rectangle's
    // bottom edge.
    float x = static_cast<float>((rect.left + rect.right) / 2);
    float y = static_cast<float>(rect.bottom);
    float scale = CharaFitScale(definition->Size(), definition->Hight(), rect, fit);
    // Time 0 and no attachment, so only the still image is drawn.
    return DrawCharaAction(definition.Get(), x, y, "image", CharaImageAngle, 0, nullptr, scale);
}

HRESULT Canvas::DrawSkillIcon(int skillId, int level, float x, float y)
{
    CanvasResources* resources = GetCanvasResources();
    TexRect base;
    TexRect icon;
    if (!resources || !resources->FindSkillPlanes(skillId, base, icon))
        return S_FALSE;
    DrawTexRect(base, x, y);
    DrawTexRect(icon, x, y);
    // Only the upper end is limited; a level above the maximum shows the mark for the maximum.
    TexRect mark = resources->FindLevelPlane(std::min(level, resources->MaxSkillLevel()));
    // Example: a 32×32 base and a 12×8 mark put the mark at (x + 20, y + 24).
    DrawTexRect(mark, x + static_cast<float>(base.w - mark.w), y + static_cast<float>(base.h - mark.h));
    return S_OK;
}

// ---- TextureCanvas ----

bool CopyWithColourKey(const GfxImage& source, uint32_t keyArgb, GfxImage& destination)
{
    // Sizes are checked before any byte is written, so on false the destination is untouched.
    if (source.width != destination.width || source.height != destination.height ||
        source.rgba.size() != destination.rgba.size())
        return false;
    // Example: 0xFF102030 gives the bytes 10 20 30 FF, which are compared with each four-byte
    // pixel.
    const uint8_t key[4] = {static_cast<uint8_t>(keyArgb >> 16), static_cast<uint8_t>(keyArgb >> 8),
                            static_cast<uint8_t>(keyArgb), static_cast<uint8_t>(keyArgb >> 24)};
    // The loop stops at the last whole pixel; any leftover bytes keep the destination's values.
    // The destination may be a copy of the source, as in CopyWithKey.
    for (size_t i = 0; i + 4 <= source.rgba.size(); i += 4) {
        if (std::memcmp(&source.rgba[i], key, 4) == 0)
            std::memset(&destination.rgba[i], 0, 4);
        else
            std::memcpy(&destination.rgba[i], &source.rgba[i], 4);
    }
    return true;
}

bool TextureCanvas::EnableColourKey(GfxFormat)
{
    // The format argument is not used, and the mode is always switched on.
    colourKeyMode = true;
    return true;
}

bool TextureCanvas::ColourKeyMode()
{
    return colourKeyMode;
}

void TextureCanvas::DisableColourKey()
{
    colourKeyMode = false;
}

TextureCanvas::~TextureCanvas()
{
    // Called by name because CanvasBase's destructor can only reach CanvasBase::End, which would
    // skip the key copy and the release of the intermediate.
    if (IsBegun())
        TextureCanvas::End();
}

HRESULT TextureCanvas::CreateIntermediate(GfxDevice* d)
{
    if (!d)
        return E_POINTER;
    // S_FALSE is not a failure, so Begin goes on and then checks whether the intermediate is
    // empty.
    if (!targetSurface.texture)
        return S_FALSE;
    uint32_t w = targetSurface.texture->Width();
    uint32_t h = targetSurface.texture->Height();
    // This device draws only into render targets; the target format is the
    // one without alpha that this mode exists for.
    HRESULT result = intermediate.CreateRenderTarget(d, w, h);
    if (FAILED(result)) {
        // A single retry, made after the device discards its managed resources.
        d->DiscardManagedResources();
        result = intermediate.CreateRenderTarget(d, w, h);
    }
    return result;
}

HRESULT TextureCanvas::Begin(GfxDevice* d, const Surface& surface)
{
    if (!ColourKeyMode())
        return Canvas::Begin(d, surface);
    // Stored before the intermediate is made, because CreateIntermediate takes its size from this
    // surface's texture.
    targetSurface = surface;
    HRESULT result = CreateIntermediate(d);
    if (FAILED(result))
        return result;
    if (intermediate.IsEmpty())
        return E_FAIL;
    Surface intermediateSurface;
    intermediate.GetSurface(intermediateSurface);
    result = Canvas::Begin(d, intermediateSurface);
    // On failure the intermediate is released, and IsBegun stays false.
    if (FAILED(result)) {
        intermediate.Release();
        return result;
    }
    // This call goes through this class's SetColour, so even the starting white is scaled. A white
    // texel drawn at full tint comes out near 239 of 255 instead of the key's 255.
    SetColour({1.0f, 1.0f, 1.0f, 1.0f});
    return S_OK;
}

GfxColour TextureCanvas::SetColour(const GfxColour& colour)
{
    if (!ColourKeyMode())
        return Canvas::SetColour(colour);
    // Only red, green and blue are scaled; alpha is kept as given.
    return Canvas::SetColour(
        {colour.r * TextColourScale, colour.g * TextColourScale, colour.b * TextColourScale, colour.a});
}

HRESULT TextureCanvas::Clear()
{
    if (!ColourKeyMode())
        return Canvas::Clear();
    // Returns S_FALSE when there is no intermediate, for example when Begin has not run in this
    // mode.
    if (intermediate.IsEmpty())
        return S_FALSE;
    // The clear picture goes straight into the window's texture. The intermediate is then filled
    // with the key, so whatever is not drawn over turns transparent at End.
    CopyClearImage();
    return ClearColour(ColourKey);
}

bool TextureCanvas::End()
{
    if (!ColourKeyMode())
        return Canvas::End();
    // The states and the target end before the read-back, and the intermediate is released only
    // after CopyWithKey has read it.
    Canvas::End();
    CopyWithKey();
    intermediate.Release();
    return true;
}

// The picture lands unscaled at the top left; the rest of the target becomes
// transparent black.
void TextureCanvas::CopyClearImage()
{
    CanvasResources* resources = GetCanvasResources();
    TexRect clear = resources ? resources->FindImage(ClearImagePath) : TexRect();
    const TextureRef& target = targetSurface.texture;
    if (!clear.texture || !target)
        return;
    GfxLockedRect locked;
    if (!clear.texture->Lock(locked))
        return;
    uint32_t w = target->Width();
    uint32_t h = target->Height();
    // The buffer starts zero-filled, so any part the clear picture does not cover stays
    // transparent black.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0);
    // Only the overlap is copied. Example: a 256×64 target and a 128×128 picture copy 64 rows of
    // 512 bytes each.
    uint32_t rows = std::min(h, clear.texture->Height());
    size_t rowBytes = static_cast<size_t>(std::min(w, clear.texture->Width())) * 4;
    // Source rows step by the lock's pitch, which may be wider than the pixel bytes of a row;
    // destination rows step by w × 4.
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * w * 4], locked.bits + static_cast<size_t>(y) * locked.pitch,
                    rowBytes);
    // Unlock runs before the target is filled, and is not reached when Lock has failed.
    clear.texture->Unlock();
    target->Fill(pixels.data(), w * 4);
}

void TextureCanvas::CopyWithKey()
{
    GfxDevice* d = GetDevice();
    const TextureRef& target = targetSurface.texture;
    if (!d || !target || intermediate.IsEmpty())
        return;
    GfxImage drawn;
    // Any early return here leaves the window's texture as it stood before End.
    if (d->ReadPixels(intermediate.Get(), drawn) != GfxStatus::Ok)
        return;
    // A copy of drawn gives CopyWithColourKey a destination of the same size.
    GfxImage keyed = drawn;
    // The texture is filled only when the read-back matches the target's size, with rows packed at
    // width × 4.
    if (CopyWithColourKey(drawn, ColourKey, keyed) && keyed.width == target->Width() &&
        keyed.height == target->Height())
        target->Fill(keyed.rgba.data(), keyed.width * 4);
}

} // namespace vorn2
