#pragma once

#include "base/Result.h"
#include "base/Geometry.h"
#include "graphics/Texture.h"

#include <map>
#include <string>
#include <string_view>

namespace vorn2 {

class XmlNode;

// The window skin: the picture every window frame is cut from in nine
// parts. The skin files are numbered in the order System/System.xml lists
// them; the part layout (System/WindowTexture.xml) is the same for all.
class WindowTexture : public Texture {
public:
    static constexpr const char* PartsPath = "System/WindowTexture.xml";

    // The File children of the Window element; true when there was one.
    virtual bool ReadFileList(const XmlNode& element);
    // The part layout and the skin of the number, falling back to skin 0.
    HRESULT Load(GfxDevice* device, int number);
    // An unlisted number takes the smallest listed one; E_FAIL without any.
    HRESULT SelectSkin(GfxDevice* device, int number);
    // Left, top, right, bottom in the skin picture; all zero when undefined.
    Rect PlaneRect(std::string_view name) const;
    // Reads the Plane children of the layout's root.
    void ReadParts(const XmlNode& root);

    const std::map<int, std::string>& Files() const { return files; }

private:
    std::map<int, std::string> files;
    std::map<std::string, Rect, std::less<>> partRects; // x, y, w, h
};

} // namespace vorn2
