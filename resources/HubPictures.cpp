/*
 * Reads plane and rect sets for the data tables through short-lived PlaneSet and RectPlaneSet
 * objects tied to the hub's plane-set cache, then copies out their maps, and takes images from the
 * hub's image cache.
 */
#include "resources/HubPictures.h"

#include "graphics/PlaneSet.h"
#include "resources/ResourceHub.h"

namespace vorn2 {

HRESULT HubPictures::LoadPlanes(const XmlNode& root, std::map<std::string, TexPlane>& planes)
{
    PlaneSet set(&hub_.PlaneSets());
    const HRESULT result = set.Load(device_, root, false);
    // The map is copied out even when Load failed, and the result is returned unchanged.
    planes = set.Planes();
    return result;
}

HRESULT HubPictures::LoadRects(const XmlNode& root, std::map<std::string, TexRect>& rects)
{
    RectPlaneSet set(&hub_.PlaneSets());
    const HRESULT result = set.Load(device_, root, false);
    rects = set.Rects();
    return result;
}

HRESULT HubPictures::LoadImage(const std::string& path, std::shared_ptr<GfxTexture>& texture)
{
    texture = hub_.Images().Get(path).texture;
    return texture ? S_OK : E_FAIL;
}

} // namespace vorn2
