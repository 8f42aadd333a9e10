#pragma once

#include "data/PictureSource.h"

namespace vorn2 {

class GfxDevice;
class ResourceHub;

// Pictures for the data tables through the hub: plane sets read with the
// hub's plane-set and image caches, images from its image cache.
class HubPictures : public PictureSource {
public:
    HubPictures(ResourceHub& hub, GfxDevice* device) : hub_(hub), device_(device) {}

    HRESULT LoadPlanes(const XmlNode& root, std::map<std::string, TexPlane>& planes) override;
    HRESULT LoadRects(const XmlNode& root, std::map<std::string, TexRect>& rects) override;
    HRESULT LoadImage(const std::string& path, std::shared_ptr<GfxTexture>& texture) override;

private:
    ResourceHub& hub_;
    GfxDevice* device_;
};

} // namespace vorn2
