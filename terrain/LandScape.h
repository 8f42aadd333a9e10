#pragma once

#include "base/Geometry.h"
#include "graphics/StateGuards.h"
#include "terrain/LandGrid.h"
#include "terrain/LandMesh.h"
#include "terrain/LandObject.h"
#include "terrain/PathLand.h"

#include <string>
#include <string_view>

namespace vorn2 {

class Display;
class RenderDevice;
class View;
class XmlNode;
struct MouseEvent;

// A land that units and markers live on: the mesh, the walk grid, four lists
// of placed objects and the time of the last change, with the ground queries
// the rest of the game asks. Queries read the stored planes and header only,
// so they need no buffer and work on any thread that does not edit the land.
class LandScape : public LandMesh, public PathLand {
public:
    // How long a change must be old before it counts for IsChangedSince.
    static constexpr double ChangeSettleTime = 500.0;
    // The step and the edge radius of SweepTo.
    static constexpr float SweepStep = 16.0f;
    static constexpr float SweepEdgeRadius = 48.0f;

    explicit LandScape(LandServices* services = nullptr);
    ~LandScape() override;

    void Reset() override;
    HRESULT Load(const char* path) override;
    // Right-button panning; true when the event was used.
    virtual bool OnMouse(Display& display, MouseEvent& event);
    // One indexed triangle list per texture group that has a texture. E_POINTER without a device.
    virtual HRESULT Draw(RenderDevice& display);
    // Bridges, then blocking objects, then the others; glass is never drawn.
    HRESULT DrawObjects(RenderDevice& display);

    int TriangleAt(float x, float y) const;
    // 0 for a triangle below 0 (or one the land does not have).
    float HeightOnTriangle(float x, float y, int triangle) const;
    float HeightAt(float x, float y) const { return HeightOnTriangle(x, y, TriangleAt(x, y)); }
    // "x/y/z" with z above the ground; missing or empty parts 0.
    Vec3 ParsePosition(std::string_view text) const;
    Vec3 GetCentre() const;
    // The land's extent on the ground: where the camera target may go.
    RectF Bounds() const;
    // The ground point under a pixel.
    Vec3 Pick(const View& view, int screenX, int screenY) const;
    bool IsChangedSince(double time) const;
    void MarkChanged();

    // The first blocking object the circle touches, else the first glass one.
    RefPtr<LandObject> HitObject(const Vec3& point, float radius) const;
    bool IsPassable(const Vec3& point, float objectRadius, float edgeRadius) const;
    // The list holds the object, so the pointer outlives the reference.
    const PathObstacle* HitObstacle(const Vec3& point, float radius) const override
    {
        return HitObject(point, radius).Get();
    }
    bool WalkContainsCircle(float x, float y, float radius) const override { return grid.ContainsCircle(x, y, radius); }
    // The farthest point toward the target reachable in steps of 16, on the ground.
    Vec3 SweepTo(const Vec3& target, const Vec3& from, float objectRadius) const;
    // Where something placed at the point stands: a coordinate that is not
    // finite, or that lies farther off the walk rectangle than the rectangle
    // is wide or high, is brought to the rectangle (NaN to its middle); what
    // stands near the land's edges stays.
    Vec3 PlacementPoint(const Vec3& point) const;

    // The event element "Poly": "type" block, glass, bridge or delete, any
    // other value an ordinary object.
    bool PlaceObject(const XmlNode& element);
    RefPtr<LandObject> AddPolyObject(const std::string& modelName, const Vec3& position, float dir, float scale);
    int RemoveObjectsAt(const Vec3& point);
    int RemoveObject(const LandObject* object);
    void ClearObjects();

    const LandGrid& Grid() const { return grid; }
    const LandObjectList& BlockObjects() const { return blocks; }
    const LandObjectList& GlassObjects() const { return glasses; }
    const LandObjectList& OtherObjects() const { return others; }
    const LandObjectList& BridgeObjects() const { return bridges; }
    double ModificationTime() const { return modificationTime; }

protected:
    // The land's render states, set for the life of the scope and put back.
    class SurfaceStates {
    public:
        explicit SurfaceStates(GfxDevice& device);

    private:
        RenderStateGuard cull;
        RenderStateGuard lighting;
        TextureStageGuard addressU;
        TextureStageGuard addressV;
        StageTextureGuard texture;
    };
    // The texture groups over the shared vertices, with the states set.
    HRESULT DrawSurface(GfxDevice& device);
    void InitGrid();

    LandGrid grid;
    double modificationTime = 0.0;

private:
    static Vec3 SweepStepToward(const Vec3& d);

    LandObjectList blocks;
    LandObjectList glasses;
    LandObjectList others;
    LandObjectList bridges;
};

} // namespace vorn2
