#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/Result.h"
#include "graphics/Plane.h"

namespace vorn2 {

class GfxTexture;
class XmlNode;

// Where the data tables get their pictures: the plane sets of the item icons
// and skill icons and the skill image. The resource hub answers through its
// caches; tests answer without decoding images.
class PictureSource {
public:
    virtual ~PictureSource() = default;

    // The planes of the File elements of root as a plane set reads them
    // (replacing planes); S_OK only when at least one plane was read.
    virtual HRESULT LoadPlanes(const XmlNode& root, std::map<std::string, TexPlane>& planes) = 0;
    // The same keeping rectangles only.
    virtual HRESULT LoadRects(const XmlNode& root, std::map<std::string, TexRect>& rects) = 0;
    // The texture of one image file.
    virtual HRESULT LoadImage(const std::string& path, std::shared_ptr<GfxTexture>& texture) = 0;
};

} // namespace vorn2
