/*
 * Sets up, hit-tests and draws models placed on a land, and keeps them in lists. A LandObject
 * binds its model through the land's services, raises itself onto the ground under it and builds
 * its world matrix and inverse once. Hit then uses the inverse to test circles in the model's own
 * space. LandObjectList holds objects in insertion order and rebuilds its grid after every add or
 * removal, so grid answers match the list.
 */
#include "terrain/LandObject.h"

#include "graphics/StateGuards.h"
#include "terrain/LandScape.h"
#include "terrain/LandServices.h"
#include "xml/XmlNode.h"

#include <algorithm>
#include <optional>

namespace vorn2 {

bool LandObject::SetupFromXml(const XmlNode& element, LandScape& land)
{
    Placement placement;
    placement.position = {element.GetAttrFloat("x"), element.GetAttrFloat("y"), element.GetAttrFloat("z")};
    placement.rev = element.GetAttrInt("rev") != 0;
    placement.nonefog = element.GetAttrInt("nonefog") != 0;
    // The attribute is in degrees while Placement takes half-turns, so 90 becomes 0.5.
    placement.angle = element.GetAttrFloat("angle") * (1.0f / 180.0f);
    placement.scale = element.GetAttrFloat("scale");
    placement.dir = element.GetAttrFloat("dir");
    return Setup(element.GetAttr("name"), land, placement);
}

bool LandObject::BindModel(const std::string& modelName, LandScape& land)
{
    // On failure the object keeps whatever model it had. Footprint and radius are the model's own,
    // unscaled values.
    RefPtr<PolyModel> found = land.Services().GetModel(modelName);
    if (!found)
        return false;
    model = found;
    footprint = model->Bounds();
    radius = model->Radius();
    return true;
}

bool LandObject::Setup(const std::string& modelName, LandScape& land, const Placement& placement)
{
    if (!BindModel(modelName, land))
        return false;
    position = placement.position;
    scale = placement.scale > 0.0f ? placement.scale : 1.0f;
    rev = placement.rev;
    nonefog = placement.nonefog;
    // The placement's z is a height above the ground at x, y.
    position.z += land.HeightAt(position.x, position.y);

    // Scaled first, then tilted, turned and moved.
    world = Matrix::Identity();
    world.ScaleUniform(scale);
    world.RotateX(placement.angle);
    world.RotateZ(placement.dir);
    world.Translate(position.x, position.y, position.z);
    inverseWorld = world.Inverse();
    return true;
}

bool LandObject::Hit(const Vec3& point, float r) const
{
    // A sphere test comes first. For example, radius 10 at scale 2 with r 5 gives reach 25, so
    // points whose squared distance exceeds 625 miss.
    const float reach = radius * scale + r;
    if (position.DistanceSq(point) > reach * reach)
        return false;
    const Vec3 q = inverseWorld.TransformCoord(point);
    // In model space the circle's radius shrinks by the scale; the footprint is grown by it, with
    // left and top inclusive and right and bottom exclusive.
    const float g = r / scale;
    return q.x + g >= footprint.left && q.y + g >= footprint.top && q.x - g < footprint.right &&
           q.y - g < footprint.bottom;
}

HRESULT LandObject::Draw(GfxDevice& device)
{
    if (!model)
        return E_PENDING;
    RenderStateGuard fog(device, GfxRenderState::FogEnable);
    if (nonefog)
        fog.Set(0);
    // Models marked rev draw with depth test, lighting and culling all off.
    if (rev) {
        RenderStateGuard depth(device, GfxRenderState::ZEnable);
        RenderStateGuard lighting(device, GfxRenderState::Lighting);
        RenderStateGuard cull(device, GfxRenderState::CullMode);
        depth.Set(0);
        lighting.Set(0);
        cull.Set(GfxCullNone);
        return model->DrawWithMatrix(device, world);
    }
    std::optional<RenderStateGuard> normalize;
    // A scaled world matrix changes normal lengths, so normals are renormalized only when scale is
    // not 1.
    if (scale != 1.0f) {
        normalize.emplace(device, GfxRenderState::NormalizeNormals);
        normalize->Set(1);
    }
    return model->DrawWithMatrix(device, world);
}

RefPtr<LandObject> LandObjectList::Append(RefPtr<LandObject> object, bool made)
{
    // A failed setup drops the object and returns null; otherwise the grid is rebuilt over the
    // whole list.
    if (!made)
        return {};
    objects.push_back(object);
    grid.Rebuild(objects);
    return object;
}

RefPtr<LandObject> LandObjectList::AddFromXml(const XmlNode& element, LandScape& land)
{
    RefPtr<LandObject> object(new LandObject);
    const bool made = object->SetupFromXml(element, land);
    return Append(object, made);
}

RefPtr<LandObject> LandObjectList::Add(const std::string& modelName, LandScape& land,
                                       const LandObject::Placement& placement)
{
    RefPtr<LandObject> object(new LandObject);
    const bool made = object->Setup(modelName, land, placement);
    return Append(object, made);
}

RefPtr<LandObject> LandObjectList::FirstHit(const Vec3& point, float radius) const
{
    const int first = grid.FirstHit(objects, point, radius);
    return first >= 0 ? objects[static_cast<size_t>(first)] : RefPtr<LandObject>();
}

int LandObjectList::RemoveHits(const Vec3& point)
{
    const size_t before = objects.size();
    // Tests with radius 0, so only objects whose footprint holds the point are removed.
    std::erase_if(objects, [&point](const RefPtr<LandObject>& object) { return object->Hit(point, 0.0f); });
    grid.Rebuild(objects);
    return static_cast<int>(before - objects.size());
}

int LandObjectList::Remove(const LandObject* object)
{
    // Matched by address; only the first entry goes even if the object is listed twice.
    auto found = std::find_if(objects.begin(), objects.end(),
                              [object](const RefPtr<LandObject>& listed) { return listed.Get() == object; });
    if (found == objects.end())
        return 0;
    objects.erase(found);
    grid.Rebuild(objects);
    return 1;
}

void LandObjectList::Clear()
{
    objects.clear();
    grid.Rebuild(objects);
}

HRESULT LandObjectList::DrawAll(GfxDevice& device)
{
    // Each object's result, such as E_PENDING for one without a model, is ignored.
    for (const RefPtr<LandObject>& object : objects)
        object->Draw(device);
    return S_OK;
}

} // namespace vorn2
