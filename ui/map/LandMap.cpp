/*
 * Renders the active land once, seen from above, into a square picture and pastes it into the
 * window's texture. On each Draw it overlays unit dots and the camera's view rectangle. Paint sets
 * the size, colours and mapRect, then RenderLand draws the land through the camera's Display into
 * an offscreen target and sets scale, the map pixels per land unit. LandMapProjection uses that
 * scale to map land points to screen points for drawing, and screen clicks back to land points for
 * moving the camera. Draw releases the texture when the land changed after renderedAt. The
 * overlays are skipped while scale is 1 or more.
 */
#include "ui/map/LandMap.h"

#include "graphics/Canvas.h"
#include "graphics/Display.h"
#include "graphics/StateGuards.h"
#include "graphics/TransformSaver.h"
#include "ui/GameWindowManager.h"
#include "ui/LandView.h"
#include "ui/WindowHost.h"

#include <algorithm>
#include <vector>

namespace vorn2 {

namespace {

// Used for width or height when the definition gives less than 1.
constexpr int DefaultSize = 100;
constexpr const char* MapPlane = "land";
constexpr const char* Caption = "Map";
constexpr GfxColour OpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr GfxColour ViewShade{0.0f, 0.0f, 0.0f, 0.25f};

// 0xAARRGGBB; a missing attribute reads 0, fully transparent.
GfxColour ColourAttribute(const XmlNode& element, const char* name)
{
    // Example: 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128 / 255, about 0.5.
    const auto argb = static_cast<uint32_t>(element.GetAttrHex(name));
    auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; };
    return {channel(16), channel(8), channel(0), channel(24)};
}

bool HasBlockingWindow(WindowManager& manager)
{
    // Only a GameWindowManager can report a blocking window; any other manager counts as not
    // blocked.
    const auto* game = dynamic_cast<const GameWindowManager*>(&manager);
    return game && game->HasBlocking();
}

} // namespace

LandMapProjection::LandMapProjection(const RectF& land, const Rect& map, float scale)
    : landCentre(land.Center()),
      mapCentre{static_cast<float>(map.left + map.right) * 0.5f, static_cast<float>(map.top + map.bottom) * 0.5f},
      scale(scale)
{
}

Vec2 LandMapProjection::ToScreen(float x, float y) const
{
    // Example: land centre (50, 50), map centre (60, 60), scale 0.5; the land point (70, 50) maps
    // to (20 * 0.5 + 60, 0 + 60) = (70, 60).
    return {(x - landCentre.x) * scale + mapCentre.x, (y - landCentre.y) * scale + mapCentre.y};
}

Vec2 LandMapProjection::ToWorld(float px, float py) const
{
    if (!(scale > 0.0f))
        return {px, py};
    return {(px - mapCentre.x) / scale + landCentre.x, (py - mapCentre.y) / scale + landCentre.y};
}

LandMap::LandMap()
{
    autoPlace = true;
    closable = false;
    draggable = false;
    foldable = true;
}

LandMapProjection LandMap::Projection(const RectF& land) const
{
    // mapRect is window-relative; the offset puts the projection in screen coordinates, the same
    // ones mouse events and Draw use.
    return LandMapProjection(land, mapRect.OffsetCopy(x, y), scale);
}

HRESULT LandMap::Paint(GfxDevice* device, WindowManager& manager)
{
    // A kept texture returns S_FALSE, so nothing is rendered again until Draw releases it.
    if (!renderTexture.IsEmpty())
        return S_FALSE;
    const WindowDef* def = manager.Definitions().Find(KindName);
    if (!def)
        return E_FAIL;
    WindowHost& host = manager.Host();
    // This is taken before rendering; Draw compares land changes against it.
    renderedAt = host.Now();
    width = def->w < 1 ? DefaultSize : def->w;
    height = def->h < 1 ? DefaultSize : def->h;
    white = host.FindSystemPlane("white");
    ownColour = ColourAttribute(def->element, "col");
    otherColour = ColourAttribute(def->element, "enecol");
    // Reset here, so a render that fails or is skipped leaves Draw without overlays.
    scale = 1.0f;
    HRESULT result = renderTexture.CreateTarget(device, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    if (FAILED(result))
        return result;

    mapRect = Rect();
    if (const WindowPlane* plane = def->FindPlane(MapPlane))
        mapRect.SetPosSize(plane->x, plane->y, plane->w, plane->w);
    if (mapRect.Width() <= 0)
        return S_FALSE;

    Display* camera = host.Camera();
    LandView* land = host.ActiveLand();
    Texture picture;
    // A missing device, camera or land becomes E_FAIL. The texture is then released, so the next
    // Paint does not return early and tries again.
    result = !device || !camera || !land ? E_FAIL
                                         : picture.CreateRenderTarget(device, static_cast<uint32_t>(mapRect.Width()),
                                                                      static_cast<uint32_t>(mapRect.Height()));
    if (SUCCEEDED(result))
        result = RenderLand(*device, *camera, *land, picture);
    if (FAILED(result)) {
        renderTexture.Release();
        return result;
    }

    TextureCanvas canvas;
    if (FAILED(result = PaintBackground(device, canvas, manager)))
        return result;
    DrawTagText(manager, Caption, 8, 1);
    canvas.DrawTextureAt(picture, static_cast<float>(mapRect.left), static_cast<float>(mapRect.top));
    return S_OK;
}

HRESULT LandMap::RenderLand(GfxDevice& device, Display& camera, LandView& land, const Texture& picture)
{
    Surface surface;
    HRESULT result = picture.GetSurface(surface);
    if (FAILED(result))
        return result;
    const GfxFormat depthFormat = camera.PresentParams().depthFormat;
    RenderTarget target;
    // If the target cannot begin, the camera's device resources are discarded and the begin is
    // tried once more; a second failure is returned.
    if (FAILED(target.Begin(&device, surface, depthFormat))) {
        target.End();
        camera.DiscardResources();
        if (FAILED(result = target.Begin(&device, surface, depthFormat)))
            return result;
    }
    const RectF bounds = land.Bounds();
    // A zero-sized target or empty land bounds would divide by zero in the scale and world matrix
    // below.
    if (target.Width() == 0 || target.Height() == 0 || !(bounds.Width() > 0.0f) || !(bounds.Height() > 0.0f)) {
        target.End();
        return E_FAIL;
    }
    // The larger side fills the square. Example: land 200 x 100 with a map width of 100 gives
    // extent 200, scale 0.5 and invExtent 0.005.
    const float extent = std::max(bounds.Width(), bounds.Height());
    invExtent = 1.0f / extent;
    scale = static_cast<float>(mapRect.Width()) / extent;
    const Vec2 centre = bounds.Center();
    {
        // The block limits the transform saver and the state guards below, so they end before
        // target.End.
        SceneTransformSaver transforms(device);
        // Seen from straight above with y growing downwards, the whole land
        // fills the square picture.
        Matrix projection = Matrix::PerspectiveOffCenterLH(-0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 2.0f * extent);
        projection.Translate(0.0f, 0.0f, -1.0f);
        projection.Scale(1.0f, 1.0f, extent * 0.5f);
        projection.Translate(0.0f, 0.0f, 0.75f);
        transforms.projection.Set(ToGfxMatrix(projection));
        const Matrix view = Matrix::LookAtLH({centre.x, centre.y, extent}, {centre.x, centre.y, 0.0f},
                                             {0.0f, -1.0f, 0.0f});
        // Matters only when the device made the picture larger than asked.
        const Matrix world = Matrix::Scaling(static_cast<float>(mapRect.Width()) / static_cast<float>(target.Width()),
                                             static_cast<float>(mapRect.Height()) / static_cast<float>(target.Height()),
                                             1.0f);
        transforms.view.Set(ToGfxMatrix(world * view));
        transforms.world.Set(GfxMatrix());

        RenderStateGuard fog(device, GfxRenderState::FogEnable);
        RenderStateGuard ambient(device, GfxRenderState::Ambient);
        RenderStateGuard depth(device, GfxRenderState::ZEnable);
        RenderStateGuard normalize(device, GfxRenderState::NormalizeNormals);
        MaterialGuard material(device);
        fog.Set(0);
        ambient.Set(camera.AmbientColour());
        depth.Set(1);
        device.SetMaterial(camera.Material());
        normalize.Set(1);

        // The target's own scene is open, so this one may not begin.
        const bool began = SUCCEEDED(camera.BeginScene(false));
        // Colour and depth of the picture are cleared before the land is drawn over it.
        device.Clear(GfxClearTarget | GfxClearDepth, 0, 1.0f, 0);
        result = land.Draw(camera);
        // EndScene only follows a BeginScene that succeeded.
        if (began)
            camera.EndScene();
    }
    // The target is ended in every case, and the land's draw result is what is returned.
    target.End();
    return result;
}

HRESULT LandMap::Draw(Canvas& canvas, WindowManager& manager)
{
    WindowHost& host = manager.Host();
    LandView* land = host.ActiveLand();
    // Once the texture is dropped, Paint no longer returns early, so the picture is rebuilt from
    // the changed land.
    if (land && land->IsChangedSince(renderedAt))
        renderTexture.Release();
    HRESULT result = BaseWindow::Draw(canvas, manager);
    if (FAILED(result))
        return result;
    // A scale of 1 or more also covers a Paint that produced no land picture, so no overlays are
    // drawn then.
    if (scale >= 1.0f || !land)
        return S_FALSE;
    // The caller's colour is put back at the end, because dots and shade each set their own
    // colour.
    const GfxColour previous = canvas.SetColour(OpaqueWhite);
    const LandMapProjection projection = Projection(land->Bounds());
    DrawDots(canvas, manager, projection);
    Display* camera = host.Camera();
    // Without a camera there is no view rectangle, and the result is S_FALSE.
    result = camera ? DrawViewRect(canvas, *camera, projection) : S_FALSE;
    canvas.SetColour(previous);
    return result;
}

bool LandMap::UnitDot(const MapUnit& unit, const LandMapProjection& projection, Rect& dot, GfxColour& colour) const
{
    if (unit.hp <= 0 || unit.hiddenEnemy)
        return false;
    // Example: unit size 0.8 at scale 0.5 is 0.4, raised to a 1-pixel dot.
    const float size = std::max(unit.size * scale, 1.0f);
    const Vec2 centre = projection.ToScreen(unit.x, unit.y);
    dot.SetPosSize(TruncateToInt(centre.x - size / 2.0f), TruncateToInt(centre.y - size / 2.0f), TruncateToInt(size),
                   TruncateToInt(size));
    // Side 0 takes the "col" colour; every other side takes "enecol".
    colour = unit.side == 0 ? ownColour : otherColour;
    return true;
}

void LandMap::DrawDots(Canvas& canvas, WindowManager& manager, const LandMapProjection& projection)
{
    std::vector<MapUnit> units;
    // Units are collected anew on each draw, so the dots follow the battle live.
    manager.Host().Battle().CollectMapUnits(units);
    for (const MapUnit& unit : units) {
        Rect dot;
        GfxColour colour;
        if (!UnitDot(unit, projection, dot, colour))
            continue;
        canvas.SetColour(colour);
        // Each dot is the white plane tinted by the colour set just before.
        StretchWhite(canvas, dot);
    }
}

HRESULT LandMap::DrawViewRect(Canvas& canvas, Display& camera, const LandMapProjection& projection)
{
    // This is screen pixels per land unit at the camera's target; zero or NaN falls back to 1.
    float pixels = camera.PixelsPerUnit(camera.Target());
    if (!(pixels > 0.0f))
        pixels = 1.0f;
    // Example: a canvas 800 wide at 4 pixels a unit shows 200 land units, which at scale 0.5 is
    // 100 map pixels.
    const float w = scale * static_cast<float>(canvas.Width()) / pixels;
    const float h = scale * static_cast<float>(canvas.Height()) / pixels;
    const Vec2 centre = projection.ToScreen(camera.Target().x, camera.Target().y);
    Rect view;
    view.SetPosSize(TruncateToInt(centre.x - w / 2.0f), TruncateToInt(centre.y - h / 2.0f), TruncateToInt(w),
                    TruncateToInt(h));
    // Clipped to the window, so the shade stays within the minimap; nothing is drawn when nothing
    // of it is left.
    view.Intersect(Rect{x, y, x + width, y + height});
    if (view.Width() <= 0 || view.Height() <= 0)
        return S_FALSE;
    canvas.SetColour(ViewShade);
    return StretchWhite(canvas, view);
}

HRESULT LandMap::StretchWhite(Canvas& canvas, const Rect& destination)
{
    Rect source;
    source.SetPosSize(white.x, white.y, white.w, white.h);
    return canvas.DrawTextureRectStretched(white.texture, source, destination);
}

bool LandMap::CenterCamera(WindowManager& manager, int sx, int sy)
{
    WindowHost& host = manager.Host();
    Display* camera = host.Camera();
    LandView* land = host.ActiveLand();
    if (!camera || !land)
        return false;
    const Vec2 point = Projection(land->Bounds()).ToWorld(static_cast<float>(sx), static_cast<float>(sy));
    // The ground height at that point becomes the target's z.
    camera->SetTarget(point.x, point.y, land->HeightAt(point.x, point.y));
    return true;
}

bool LandMap::OnMouse(WindowManager& manager, MouseEvent& event)
{
    // While a blocking window is open, the event is swallowed, so the map neither moves the camera
    // nor passes it on.
    if (HasBlockingWindow(manager))
        return true;
    // A move with the left button held counts as well, so dragging across the picture keeps moving
    // the camera.
    const bool pressed = event.type == MouseEventType::LeftDown ||
                         (event.type == MouseEventType::Move && event.leftDown);
    // Window drags are left to BaseWindow. The hit test is in window coordinates, while
    // CenterCamera takes screen ones.
    if (!event.dragging && pressed && mapRect.Contains(event.x - x, event.y - y)) {
        CenterCamera(manager, event.x, event.y);
        return true;
    }
    return BaseWindow::OnMouse(manager, event);
}

void LandMap::DescribeParts(WindowManager&, std::vector<WindowPart>& parts)
{
    // Reported in screen coordinates, like Projection.
    parts.push_back({"map", "", mapRect.OffsetCopy(x, y)});
}

} // namespace vorn2
