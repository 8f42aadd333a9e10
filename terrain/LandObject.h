#pragma once

#include "base/RefCounted.h"
#include "base/Result.h"
#include "base/Geometry.h"
#include "graphics/PolyModel.h"
#include "terrain/ObjectGrid.h"
#include "terrain/PathLand.h"

#include <string>
#include <vector>

namespace vorn2 {

class LandScape;
class XmlNode;

// A polygon model set on a land: moved, turned about z, tilted about x and
// scaled once at setup, never moved afterwards. Answers whether a circle
// touches its footprint.
class LandObject : public RefCounted, public PathObstacle {
public:
    // Where, how and how large a model stands; z is a height above the ground.
    struct Placement {
        Vec3 position;
        float dir = 0.0f;   // turn about z in half-turns
        float scale = 1.0f; // not above 0 means 1
        float angle = 0.0f; // tilt about x in half-turns
        bool nonefog = false;
        bool rev = false;
    };

    // The attributes name, x, y, z, rev, nonefog, angle (degrees), scale and dir.
    bool SetupFromXml(const XmlNode& element, LandScape& land);
    // False when the model cannot be had.
    bool Setup(const std::string& modelName, LandScape& land, const Placement& placement);
    bool BindModel(const std::string& modelName, LandScape& land);

    // The circle (point, radius) is within reach in 3D and overlaps the
    // footprint grown by the radius.
    bool Hit(const Vec3& point, float radius) const;
    // E_PENDING without a model.
    HRESULT Draw(GfxDevice& device);

    const RefPtr<PolyModel>& Model() const { return model; }
    const Vec3& Position() const override { return position; }
    const RectF& Footprint() const override { return footprint; }
    float Radius() const { return radius; }
    float Scale() const override { return scale; }
    bool Rev() const { return rev; }
    bool NoneFog() const { return nonefog; }
    const Matrix& World() const override { return world; }
    const Matrix& InverseWorld() const { return inverseWorld; }

private:
    RefPtr<PolyModel> model;
    Vec3 position;
    RectF footprint;
    float radius = 0.0f;
    float scale = 1.0f;
    bool rev = false;
    bool nonefog = false;
    Matrix world;
    Matrix inverseWorld;
};

// Placed objects in the order they were added, filed in a grid for hit tests.
class LandObjectList {
public:
    virtual ~LandObjectList() = default;

    // The new object, appended; null when its model cannot be had.
    RefPtr<LandObject> AddFromXml(const XmlNode& element, LandScape& land);
    RefPtr<LandObject> Add(const std::string& modelName, LandScape& land, const LandObject::Placement& placement);
    // The first object the circle touches, or null.
    RefPtr<LandObject> FirstHit(const Vec3& point, float radius) const;
    // Removes every object the point touches; how many.
    int RemoveHits(const Vec3& point);
    // Removes the first entry of the object; 1, or 0 when it is not listed.
    int Remove(const LandObject* object);
    void Clear();
    HRESULT DrawAll(GfxDevice& device);

    int Count() const { return static_cast<int>(objects.size()); }
    const std::vector<RefPtr<LandObject>>& Objects() const { return objects; }

private:
    RefPtr<LandObject> Append(RefPtr<LandObject> object, bool made);

    std::vector<RefPtr<LandObject>> objects;
    ObjectGrid grid;
};

} // namespace vorn2
