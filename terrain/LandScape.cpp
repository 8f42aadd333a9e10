/*
 * Adds ground queries, picking, camera dragging, movement checks, placed object lists and drawing
 * to LandMesh. Heights come from the plane of the triangle under a point, and Pick, SweepTo and
 * object setup all read them. Objects live in four lists by kind, and only blocks and glasses stop
 * movement. Each edit stamps modificationTime through MarkChanged so that IsChangedSince can
 * report settled changes. A successful load clears every object through the virtual Reset and then
 * rebuilds the walk grid from the new header.
 */
#include "terrain/LandScape.h"

#include "platform/MouseEvent.h"
#include "base/StringHelpers.h"
#include "base/Value.h"
#include "graphics/Display.h"
#include "terrain/LandServices.h"
#include "xml/XmlNode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace vorn2 {

namespace {

// How often Pick refines its height, and how near in pixels is near enough.
constexpr int PickRounds = 15;
constexpr float PickTolerance = 2.0f;

} // namespace

// Sets the surface draw's states: counter-clockwise culling, lighting on, and wrapped texture
// addressing on stage 0.
LandScape::SurfaceStates::SurfaceStates(GfxDevice& device)
    : cull(device, GfxRenderState::CullMode), lighting(device, GfxRenderState::Lighting),
      addressU(device, 0, GfxStageState::AddressU), addressV(device, 0, GfxStageState::AddressV),
      texture(device, 0)
{
    cull.Set(GfxCullCounterClockwise);
    lighting.Set(1);
    addressU.Set(GfxAddressWrap);
    addressV.Set(GfxAddressWrap);
}

// The grid keeps a pointer to the land types vector in content_, which the base builds first.
// Loading move-assigns into that same vector, so the pointer stays valid.
LandScape::LandScape(LandServices* services) : LandMesh(services), grid(&content_.types) {}

LandScape::~LandScape() = default;

void LandScape::Reset()
{
    // Clears the object lists too, so loading a new land drops every placed object.
    ClearObjects();
    LandMesh::Reset();
}

HRESULT LandScape::Load(const char* path)
{
    HRESULT result = LandMesh::Load(path);
    if (FAILED(result))
        return result;
    // Reached only after a successful load; a failed load leaves the grid and change time as they
    // were.
    MarkChanged();
    InitGrid();
    return S_OK;
}

void LandScape::InitGrid()
{
    const LandHeader& header = Header();
    grid.Init(header.cols, header.rows, header.cellWidth, header.cellHeight);
}

void LandScape::MarkChanged()
{
    modificationTime = Services().Now();
}

int LandScape::TriangleAt(float x, float y) const
{
    const LandHeader& header = Header();
    return LookUpTriangle(x, y, header.cols, header.rows, header.cellWidth, header.cellHeight);
}

float LandScape::HeightOnTriangle(float x, float y, int triangle) const
{
    const std::vector<LandPlane>& planes = Planes();
    if (triangle < 0 || static_cast<size_t>(triangle) >= planes.size())
        return 0.0f;
    const LandPlane& p = planes[static_cast<size_t>(triangle)];
    // Solves a x + b y + c z + d = 0 for z. For example, plane (0, 0, 1, -5) gives z = 5
    // everywhere.
    const float numerator = -p.d - p.a * x - p.b * y;
    return p.c != 0.0f ? numerator / p.c : numerator;
}

Vec3 LandScape::ParsePosition(std::string_view text) const
{
    StringList parts;
    parts.Split(std::string(text).c_str());
    float values[3] = {};
    for (size_t i = 0; i < 3; ++i)
        TextToFloat(parts.At(i), values[i]);
    return {values[0], values[1], HeightAt(values[0], values[1]) + values[2]};
}

Vec3 LandScape::GetCentre() const
{
    const LandHeader& header = Header();
    // cols counts two triangles per cell, so cols times cellWidth over 4 is half the land's cell
    // width. For example, cols 8 and width 48 give x 96.
    return {static_cast<float>(header.cols) * header.cellWidth / 4,
            static_cast<float>(header.rows) * header.cellHeight / 2, 0.0f};
}

RectF LandScape::Bounds() const
{
    const LandHeader& header = Header();
    // Odd vertex rows stand half a cell to the right of even ones.
    const float halfCells = header.cols > 0 ? static_cast<float>(header.cols) + 1.0f : 0.0f;
    // For example, cols 8 and cellWidth 48 give 9 half cells, a width of 216: four cells plus the
    // half-cell stagger.
    return {0.0f, 0.0f, halfCells * header.cellWidth / 2, static_cast<float>(header.rows) * header.cellHeight};
}

Vec3 LandScape::Pick(const View& view, int screenX, int screenY) const
{
    const float sx = static_cast<float>(screenX);
    const float sy = static_cast<float>(screenY);
    // Starts from the ray's point at height 0. If the ground there projects more than 2 pixels off
    // on either axis, the guess height moves halfway toward the ground height and the ray is
    // sampled again, for at most 15 rounds.
    Vec3 point = view.PickAtHeight(sx, sy, 0.0f);
    float z = HeightAt(point.x, point.y);
    float height = 0.0f;
    for (int round = 0; round < PickRounds; ++round) {
        const Vec3 screen = view.WorldToScreen({point.x, point.y, z});
        if (std::fabs(screen.x - sx) < PickTolerance && std::fabs(screen.y - sy) < PickTolerance)
            break;
        height = (z + height) / 2;
        point = view.PickAtHeight(sx, sy, height);
        z = HeightAt(point.x, point.y);
    }
    return {point.x, point.y, z};
}

bool LandScape::IsChangedSince(double time) const
{
    // True only for a change after time that is at least ChangeSettleTime old, so a run of edits
    // is reported once it stops.
    return modificationTime > time && modificationTime + ChangeSettleTime <= Services().Now();
}

RefPtr<LandObject> LandScape::HitObject(const Vec3& point, float radius) const
{
    // Only blocks and glasses stop movement; blocks are asked first.
    RefPtr<LandObject> hit = blocks.FirstHit(point, radius);
    return hit ? hit : glasses.FirstHit(point, radius);
}

bool LandScape::IsPassable(const Vec3& point, float objectRadius, float edgeRadius) const
{
    if (HitObject(point, objectRadius))
        return false;
    // Objects are tested with objectRadius and the walk grid with edgeRadius.
    return grid.ContainsCircle(point.x, point.y, edgeRadius);
}

// Every walk ends: passable steps stay on the walk rectangle, so a step that
// leaves it or no longer moves the point stops a walk toward a target however
// far; a line without a direction (not finite) stays at its start.
Vec3 LandScape::SweepTo(const Vec3& target, const Vec3& from, float objectRadius) const
{
    const Vec3 d = target - from;
    float remaining = d.Length();
    Vec3 result = target;
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) {
        result = from;
    } else if (remaining > 0.0f) {
        // A length that overflows while its parts stay finite is scaled down first by
        // SweepStepToward.
        const Vec3 step = std::isfinite(remaining) ? d * (SweepStep / remaining) : SweepStepToward(d);
        Vec3 p = from;
        for (; remaining > 0.0f; remaining -= SweepStep) {
            const Vec3 next = p + step;
            // A step that no longer moves p or is blocked ends the walk at the last passable
            // point. Finishing every step leaves the result at target.
            if (next.Equal(p) || !IsPassable(next, objectRadius, SweepEdgeRadius)) {
                result = p;
                break;
            }
            p = next;
        }
    }
    result.z = HeightAt(result.x, result.y);
    return result;
}

Vec3 LandScape::PlacementPoint(const Vec3& point) const
{
    const RectF& walk = grid.WalkRect();
    // Without a walk area only the infinities lie beyond it.
    const bool hasArea = walk.Width() > 0.0f && walk.Height() > 0.0f;
    const float reach = hasArea ? std::max(walk.Width(), walk.Height()) : std::numeric_limits<float>::max();
    const auto bring = [reach](float value, float low, float high) {
        if (std::isnan(value))
            return (low + high) / 2;
        if (value < low - reach)
            return low;
        // For example, with walk x from 0 to 100 and reach 100: -150 comes back to 0, -50 stays
        // and 250 becomes 100. NaN goes to the middle.
        return value > high + reach ? high : value;
    };
    return {bring(point.x, walk.left, walk.right), bring(point.y, walk.top, walk.bottom), point.z};
}

// A step of SweepStep along a line whose length overflows a float: measured
// on the line scaled down by its largest part.
Vec3 LandScape::SweepStepToward(const Vec3& d)
{
    // Dividing by the largest part puts every part within 1 and the length between 1 and the
    // square root of 3, so it no longer overflows. For example, (3e38, 3e38, 0) becomes (1, 1, 0).
    const Vec3 unit = d * (1.0f / std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}));
    return unit * (SweepStep / unit.Length());
}

bool LandScape::PlaceObject(const XmlNode& element)
{
    // The change is stamped before anything is tried, so it holds even when no object is placed or
    // removed.
    MarkChanged();
    const std::string type = element.GetAttr("type");
    if (type == "delete") {
        const Vec3 point{element.GetAttrFloat("x"), element.GetAttrFloat("y"), element.GetAttrFloat("z")};
        return RemoveObjectsAt(point) > 0;
    }
    LandObjectList* list = &others;
    // Any type other than block, glass and bridge, including none, goes to others.
    if (type == "block")
        list = &blocks;
    else if (type == "glass")
        list = &glasses;
    else if (type == "bridge")
        list = &bridges;
    return static_cast<bool>(list->AddFromXml(element, *this));
}

RefPtr<LandObject> LandScape::AddPolyObject(const std::string& modelName, const Vec3& position, float dir,
                                            float scale)
{
    LandObject::Placement placement;
    placement.position = position;
    placement.dir = dir;
    placement.scale = scale;
    RefPtr<LandObject> object = others.Add(modelName, *this, placement);
    MarkChanged();
    return object;
}

int LandScape::RemoveObjectsAt(const Vec3& point)
{
    const int removed =
        others.RemoveHits(point) + blocks.RemoveHits(point) + glasses.RemoveHits(point) + bridges.RemoveHits(point);
    if (removed > 0)
        MarkChanged();
    return removed;
}

int LandScape::RemoveObject(const LandObject* object)
{
    // An object listed in several lists counts once for each.
    const int removed = others.Remove(object) + blocks.Remove(object) + glasses.Remove(object) +
                        bridges.Remove(object);
    if (removed > 0)
        MarkChanged();
    return removed;
}

void LandScape::ClearObjects()
{
    blocks.Clear();
    glasses.Clear();
    others.Clear();
    bridges.Clear();
}

bool LandScape::OnMouse(Display& display, MouseEvent& event)
{
    switch (event.type) {
    case MouseEventType::RightDown:
        // Right button down starts a drag and captures the mouse until DragEnd releases it.
        Services().CaptureMouse(true);
        event.dragStartType = MouseEventType::RightDown;
        event.dragging = true;
        return true;
    case MouseEventType::Move: {
        if (!event.dragging)
            return false;
        // Both cursor positions are picked on the plane z = 0 and the target moves by their
        // difference, so the ground under the cursor follows it.
        const Vec3 previous = display.PickAtHeight(static_cast<float>(event.prevX), static_cast<float>(event.prevY), 0);
        const Vec3 current = display.PickAtHeight(static_cast<float>(event.x), static_cast<float>(event.y), 0);
        // A pick along the horizon or a plane standing on edge gives no
        // finite answer; the camera then stays where it is.
        const float dx = previous.x - current.x;
        const float dy = previous.y - current.y;
        if (std::isfinite(dx) && std::isfinite(dy))
            display.MoveTarget(dx, dy, 0.0f);
        const Vec3 target = display.Target();
        // The target is then lifted or lowered onto the ground at its new x, y.
        const float dz = HeightAt(target.x, target.y) - target.z;
        if (std::isfinite(dz))
            display.MoveTarget(0.0f, 0.0f, dz);
        Services().SetListenerPosition(display.Target());
        return true;
    }
    case MouseEventType::DragEnd:
        event.dragging = false;
        Services().CaptureMouse(false);
        return true;
    default:
        return false;
    }
}

HRESULT LandScape::DrawSurface(GfxDevice& device)
{
    const GfxVertexBuffer* vertices = content_.vertices.DeviceVertices();
    // With no device vertex buffer there is nothing to draw, and this is not an error.
    if (!vertices)
        return S_OK;
    const uint32_t vertexCount = static_cast<uint32_t>(content_.vertices.Count());
    for (auto& [name, group] : content_.groups) {
        // Groups with no texture or triangles, or with no device index buffer, are skipped.
        if (!group.texture || group.triangles.Count() < 1)
            continue;
        const GfxIndexBuffer* indices = group.triangles.DeviceIndices();
        if (!indices)
            continue;
        device.SetTexture(0, group.texture);
        device.DrawIndexedPrimitive(GfxPrimitive::TriangleList, *vertices, *indices, 0, vertexCount, 0,
                                    static_cast<uint32_t>(group.triangles.Count()));
    }
    return S_OK;
}

HRESULT LandScape::Draw(RenderDevice& display)
{
    GfxDevice* device = display.Device();
    if (!device)
        return E_POINTER;
    SurfaceStates states(*device);
    return DrawSurface(*device);
}

HRESULT LandScape::DrawObjects(RenderDevice& display)
{
    GfxDevice* device = display.Device();
    if (!device)
        return E_POINTER;
    // Bridges, blocks and others are drawn in that order; glasses are not drawn here.
    bridges.DrawAll(*device);
    blocks.DrawAll(*device);
    others.DrawAll(*device);
    return S_OK;
}

} // namespace vorn2
