/*
 * Loads named texture rectangles from XML plane files into two kinds of set: PlaneSet keeps whole
 * planes with offset and rotation, and RectPlaneSet keeps rectangles only. Both Load methods hand
 * lambdas to the shared LoadPlaneFile. It walks the File elements, and each one either copies a
 * whole referenced set or reads Plane children against an image texture taken from the sources.
 * LoadFile goes through LoadSetFile, which keeps the path on a per-thread stack for the length of
 * the load, so a file reached again through its own src chain is refused instead of loading itself
 * without end.
 */
#include "graphics/PlaneSet.h"

#include "xml/AttrNames.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <algorithm>
#include <vector>

namespace vorn2 {

namespace {

// The plane files this thread is loading, innermost last: a file met again
// inside its own load includes itself through "src" and is refused.
thread_local std::vector<std::string> filesInLoad;

// Pushes the path onto filesInLoad on construction when it is absent and pops it on destruction,
// so the stack stays balanced on every early return.
class FileLoadScope {
public:
    explicit FileLoadScope(std::string_view path)
    {
        // A path already on this thread's stack is not pushed again; Entered() then reports false
        // and the caller gives up. Paths are compared as exact strings, so two spellings of one
        // file do not match.
        entered = std::find(filesInLoad.begin(), filesInLoad.end(), path) == filesInLoad.end();
        if (entered)
            filesInLoad.emplace_back(path);
    }
    ~FileLoadScope()
    {
        // Only an entered scope pops, and scopes end innermost first, so pop_back removes exactly
        // its own path.
        if (entered)
            filesInLoad.pop_back();
    }
    FileLoadScope(const FileLoadScope&) = delete;
    FileLoadScope& operator=(const FileLoadScope&) = delete;

    bool Entered() const { return entered; }

private:
    bool entered = false;
};

// The load shared by both kinds of set: each File either takes a whole source
// file (copyFrom) or cuts its Plane children from an image (readPlane).
template <typename Map, typename CopyFrom, typename ReadPlane>
HRESULT LoadPlaneFile(PlaneSources* sources, Map& entries, const XmlNode& root, bool keep, CopyFrom copyFrom,
    ReadPlane readPlane)
{
    // With keep = true, the file merges into the existing entries.
    if (!keep)
        entries.clear();
    // Success is measured against this size, so a file that only redefines existing names ends in
    // E_FAIL: e.g. keep = true with 5 entries and a file redefining 2 of them still leaves 5.
    size_t countBefore = entries.size();
    XmlNodeList files;
    HRESULT result = files.Select(root, AttrNames::File);
    if (FAILED(result))
        return result;
    for (int i = 0; i < files.Count(); ++i) {
        XmlNode file = files.Item(i);
        std::string source = file.GetAttr(AttrNames::src);
        if (!source.empty()) {
            // Without sources, a src File fails with E_FAIL.
            RefPtr<SharedPlaneSet> set = sources ? sources->PlaneSetFile(source) : nullptr;
            if (!set)
                return E_FAIL;
            copyFrom(*set);
            // The Plane children of a src File are skipped.
            continue;
        }
        std::shared_ptr<GfxTexture> texture =
            sources ? sources->ImageTexture(file.GetAttr(AttrNames::path)) : nullptr;
        // Without sources or image, the load stops here with E_POINTER and keeps the entries read
        // from earlier Files.
        if (!texture)
            return E_POINTER;
        XmlNodeList planeElements;
        result = planeElements.Select(file, AttrNames::Plane);
        if (FAILED(result))
            return result;
        for (int j = 0; j < planeElements.Count(); ++j)
            readPlane(texture, planeElements.Item(j));
    }
    return entries.size() > countBefore ? S_OK : E_FAIL;
}

// Loads a plane file into either kind of set, refusing a file that is already
// being loaded further up the chain of `src` references.
template <typename Set>
HRESULT LoadSetFile(Set& set, GfxDevice* device, std::string_view path, bool keep)
{
    // The scope must last through set.Load, because a src lookup that loads another plane file on
    // this thread does so inside that call.
    FileLoadScope scope(path);
    if (!scope.Entered())
        return E_FAIL;
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    // The device is passed through, and both Load methods here ignore it.
    return set.Load(device, root, keep);
}

} // namespace

void ReadRectAttrs(const XmlNode& element, Plane& plane)
{
    plane.x = element.GetAttrInt(AttrNames::x);
    plane.y = element.GetAttrInt(AttrNames::y);
    plane.w = element.GetAttrInt(AttrNames::w);
    plane.h = element.GetAttrInt(AttrNames::h);
}

// A separate overload because TexRect does not derive from Plane; the same four attributes are
// read.
void ReadRectAttrs(const XmlNode& element, TexRect& rect)
{
    rect.x = element.GetAttrInt(AttrNames::x);
    rect.y = element.GetAttrInt(AttrNames::y);
    rect.w = element.GetAttrInt(AttrNames::w);
    rect.h = element.GetAttrInt(AttrNames::h);
}

void ReadAnchorAttrs(const XmlNode& element, Plane& plane)
{
    plane.px = element.GetAttrInt(AttrNames::px);
    plane.py = element.GetAttrInt(AttrNames::py);
    plane.a = element.GetAttrFloat(AttrNames::a);
}

PlaneSet::~PlaneSet() = default;

HRESULT PlaneSet::Load(GfxDevice*, const XmlNode& root, bool keep)
{
    // Planes from a src set are copied whole, with the texture shared, and replace entries of the
    // same name.
    auto copyFrom = [this](const PlaneSet& source) {
        for (const auto& [name, plane] : source.Planes())
            planes[name] = plane;
    };
    auto readPlane = [this](const std::shared_ptr<GfxTexture>& texture, const XmlNode& element) {
        ReadPlane(texture, element);
    };
    return LoadPlaneFile(sources_, planes, root, keep, copyFrom, readPlane);
}

HRESULT PlaneSet::LoadFile(GfxDevice* device, std::string_view path, bool keep)
{
    return LoadSetFile(*this, device, path, keep);
}

void PlaneSet::Find(TexPlane& plane, const std::string& name) const
{
    auto found = planes.find(name);
    // A miss assigns a default TexPlane, so the output never keeps what the caller had in it.
    plane = found == planes.end() ? TexPlane() : found->second;
}

HRESULT PlaneSet::ReadPlane(const std::shared_ptr<GfxTexture>& texture, const XmlNode& element)
{
    std::string name = element.GetAttr(AttrNames::name);
    if (name.empty())
        return E_FAIL;
    TexPlane plane;
    ReadRectAttrs(element, plane);
    ReadAnchorAttrs(element, plane);
    plane.texture = texture;
    // operator[] inserts or overwrites, which gives the last-wins rule for duplicate names.
    planes[name] = std::move(plane);
    return S_OK;
}

RectPlaneSet::~RectPlaneSet() = default;

HRESULT RectPlaneSet::Load(GfxDevice*, const XmlNode& root, bool keep)
{
    // The source here is a PlaneSet: px, py and a are dropped, while x, y, w, h and the texture
    // carry over.
    auto copyFrom = [this](const PlaneSet& source) {
        for (const auto& [name, plane] : source.Planes())
            rects[name] = TexRect{plane.x, plane.y, plane.w, plane.h, plane.texture};
    };
    auto readPlane = [this](const std::shared_ptr<GfxTexture>& texture, const XmlNode& element) {
        ReadPlane(texture, element);
    };
    return LoadPlaneFile(sources_, rects, root, keep, copyFrom, readPlane);
}

HRESULT RectPlaneSet::LoadFile(GfxDevice* device, std::string_view path, bool keep)
{
    return LoadSetFile(*this, device, path, keep);
}

void RectPlaneSet::Find(TexRect& rect, const std::string& name) const
{
    auto found = rects.find(name);
    // A miss gives an empty TexRect with a null texture.
    rect = found == rects.end() ? TexRect() : found->second;
}

HRESULT RectPlaneSet::ReadPlane(const std::shared_ptr<GfxTexture>& texture, const XmlNode& element)
{
    std::string name = element.GetAttr(AttrNames::name);
    if (name.empty())
        return E_FAIL;
    TexRect rect;
    ReadRectAttrs(element, rect);
    rect.texture = texture;
    rects[name] = std::move(rect);
    return S_OK;
}

} // namespace vorn2
