#pragma once

#include "base/RefCounted.h"
#include "base/Result.h"
#include "graphics/Plane.h"
#include "graphics/PlaneSources.h"
#include "platform/gfx/GfxDevice.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vorn2 {

class XmlNode;

// Attribute readers of plane elements, shared by every reader of planes:
// "x", "y", "w", "h" as integers, and "px", "py" as integers with "a" as a
// float. A missing attribute reads 0.
void ReadRectAttrs(const XmlNode& element, Plane& plane);
void ReadRectAttrs(const XmlNode& element, TexRect& rect);
void ReadAnchorAttrs(const XmlNode& element, Plane& plane);

// Named planes of plane files. A plane file is a root element whose "File"
// children either name another plane file in "src" (all of its planes are
// taken, the File's own planes ignored) or an image in "path" whose "Plane"
// children are cut from it. Names are case-sensitive; a later plane of the
// same name replaces the earlier one. Images and "src" files come from the
// sources the set is given; a set without sources has neither.
class PlaneSet {
public:
    explicit PlaneSet(PlaneSources* sources = nullptr) : sources_(sources) {}
    virtual ~PlaneSet();

    // Reads the File elements of root; keep = false empties the set first.
    // S_OK only when the set gained at least one new name: E_FAIL otherwise,
    // and for a "src" file that cannot be loaded (also one that includes
    // itself); E_POINTER for an image that cannot be had. A failing File stops
    // the load and keeps what came before it.
    virtual HRESULT Load(GfxDevice* device, const XmlNode& root, bool keep);
    // The same for a plane file; E_FAIL when it cannot be read.
    virtual HRESULT LoadFile(GfxDevice* device, std::string_view path, bool keep);

    // The named plane, or an all-zero plane without texture.
    void Find(TexPlane& plane, const std::string& name) const;
    // E_FAIL for an element without name; otherwise enters or replaces it.
    HRESULT ReadPlane(const std::shared_ptr<GfxTexture>& texture, const XmlNode& element);

    const std::map<std::string, TexPlane>& Planes() const { return planes; }
    void Clear() { planes.clear(); }

private:
    PlaneSources* sources_;
    std::map<std::string, TexPlane> planes;
};

// A plane set with a reference count, as the plane-set cache hands it out.
class SharedPlaneSet : public RefCounted, public PlaneSet {
public:
    explicit SharedPlaneSet(PlaneSources* sources) : PlaneSet(sources) {}
};

// The same over rectangles only: "px", "py" and "a" are not read. Entries
// taken from a "src" file keep that file's textures.
class RectPlaneSet {
public:
    explicit RectPlaneSet(PlaneSources* sources = nullptr) : sources_(sources) {}
    virtual ~RectPlaneSet();

    virtual HRESULT Load(GfxDevice* device, const XmlNode& root, bool keep);
    virtual HRESULT LoadFile(GfxDevice* device, std::string_view path, bool keep);

    void Find(TexRect& rect, const std::string& name) const;
    HRESULT ReadPlane(const std::shared_ptr<GfxTexture>& texture, const XmlNode& element);

    const std::map<std::string, TexRect>& Rects() const { return rects; }
    void Clear() { rects.clear(); }

private:
    PlaneSources* sources_;
    std::map<std::string, TexRect> rects;
};

} // namespace vorn2
