/*
 * Loads, saves and draws small polygon models made of parts that are triangle fans, strips,
 * indexed triangle lists or line strips. A model is read from a compiled binary file by
 * ReadStructure and then given its textures by FindTextures. Otherwise it comes from XML: ParseXml
 * reads the shared vertices, then each part, which computes its own normals and widens the model's
 * bounds, and LoadXml writes the binary for later loads. WriteBinary must write fields in the
 * order ReadStructure and PolyPart::ReadBinary read them. Drawing saves and restores the device's
 * world transform, its shade mode and, when the model has one, its material.
 */
#include "graphics/PolyModel.h"

#include "platform/DataPath.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <numeric>

namespace vorn2 {

namespace {

// The material is read and written as raw bytes, so its size is part of the file format.
static_assert(sizeof(GfxMaterial) == 68, "the material is stored as 17 packed floats");

constexpr uint8_t VersionMajor = 1;
constexpr uint8_t VersionMinor = 0;
// The least a part takes in a file: type, glow and three empty counts.
constexpr uint64_t SmallestPartBytes = 4 + 1 + 4 + 4 + 4;

Vec3 Position(const MeshVertex& v)
{
    return {v.x, v.y, v.z};
}

// The unit normal of the plane through three points; zero for a degenerate face.
Vec3 FaceNormal(const Vec3& p1, const Vec3& p2, const Vec3& p3)
{
    Vec3 normal = Cross(p2 - p1, p3 - p1);
    normal.Normalize();
    return normal;
}

HRESULT ReadCountedName(DiskFile& file, std::string& name)
{
    uint32_t length = 0;
    HRESULT result = file.Read(&length, sizeof length);
    if (FAILED(result))
        return result;
    // Checked before allocating, so a damaged length cannot ask for more memory than the file
    // still holds.
    if (length > file.BytesLeft())
        return E_FAIL;
    std::string bytes(length, '\0');
    if (length > 0) {
        result = file.ReadBytes(bytes.data(), length);
        if (FAILED(result))
            return result;
    }
    // Taken up to the first zero byte: stored bytes a, b, 0, c give the name "ab".
    name.assign(bytes.c_str());
    return S_OK;
}

HRESULT WriteCountedName(DiskFile& file, const std::string& name)
{
    return file.WriteCounted(name.data(), static_cast<uint32_t>(name.size()));
}

template <typename T>
HRESULT ReadValue(DiskFile& file, T& value)
{
    return file.Read(&value, sizeof value);
}

template <typename T>
HRESULT WriteValue(DiskFile& file, const T& value)
{
    return file.Write(&value, sizeof value);
}

std::shared_ptr<GfxTexture> LookUpTexture(TextureSource* textures, const std::string& name)
{
    if (name.empty() || !textures)
        return nullptr;
    return textures->GetTexture(name);
}

// One record per "V" child: position and texture coordinate, zero normal.
void ReadXmlVertices(GfxDevice* device, const XmlNode& parent, MeshBuffer& mesh)
{
    XmlNodeList list;
    // On any of these failures the function returns without writing a vertex.
    if (FAILED(list.Select(parent, "V")) || list.Count() == 0 || !mesh.CreateFilledVertices(device, list.Count()))
        return;
    MeshBufferLock lock(mesh);
    for (int i = 0; i < list.Count(); ++i) {
        XmlNode node = list.Item(i);
        // Normals stay zero here; PolyPart::ComputeNormals fills in a part's own vertices later.
        lock.Vertices()[i] = {node.GetAttrFloat("x"), node.GetAttrFloat("y"), node.GetAttrFloat("z"), 0.0f, 0.0f,
                              0.0f, node.GetAttrFloat("u"), node.GetAttrFloat("v")};
    }
}

// node is handed back so the caller can read more attributes of the same element, as ParseXml does
// for pow.
bool ReadXmlColour(const XmlNode& root, const char* name, GfxColour& colour, XmlNode& node)
{
    if (FAILED(root.SelectNode(name, node)))
        return false;
    colour = {node.GetAttrFloat("r"), node.GetAttrFloat("g"), node.GetAttrFloat("b"), node.GetAttrFloat("a")};
    return true;
}

// One writer at a time for each compiled file path.
std::mutex& CompileLock(const std::string& path)
{
    static std::mutex tableLock;
    // Entries are never erased and map nodes do not move, so the returned mutex stays valid after
    // tableLock is released.
    static std::map<std::string, std::mutex> locks;
    std::lock_guard guard(tableLock);
    return locks.try_emplace(path).first->second;
}

} // namespace

// ---- PolyPart ----

HRESULT PolyPart::ParseXml(GfxDevice* device, TextureSource* textures, int32_t sharedCount, const XmlNode& element)
{
    // An unknown or missing type string leaves type as it was, PolyTypeNone for a fresh part.
    std::string typeName = element.GetAttr("type");
    if (typeName == "strip")
        type = PolyTypeStrip;
    else if (typeName == "fan")
        type = PolyTypeFan;
    else if (typeName == "index")
        type = PolyTypeIndexed;
    else if (typeName == "wire")
        type = PolyTypeWire;
    // Any nonzero glow attribute is stored as 1, and glow is written to the binary file as one
    // byte.
    glow = element.GetAttrInt("glow") != 0 ? 1 : 0;
    textureName = element.GetAttr("tex");
    texture = LookUpTexture(textures, textureName);

    ReadXmlVertices(device, element, vertices);

    XmlNodeList list;
    const bool indexed = SUCCEEDED(list.Select(element, "I")) && list.Count() > 0;
    // Without any vertex the indices could name nothing, and the reader
    // refuses a part whose indices lie outside its vertex source.
    const int32_t sourceCount = vertices.Count() > 0 ? vertices.Count() : sharedCount;
    if (indexed && sourceCount > 0 && triangles.CreateFilledIndices(device, list.Count())) {
        // Indices are clamped into the vertex source and into the 16-bit range: with 10 source
        // vertices, 12 becomes 9 and -3 becomes 0; with 70000 source vertices the limit is 65535.
        int32_t last = std::min(sourceCount - 1, 0xFFFF);
        auto limit = [last](int32_t index) { return static_cast<uint16_t>(std::clamp(index, 0, last)); };
        MeshBufferLock lock(triangles);
        for (int i = 0; i < list.Count(); ++i) {
            XmlNode node = list.Item(i);
            lock.Triangles()[i] = {limit(node.GetAttrInt("a")), limit(node.GetAttrInt("b")),
                                   limit(node.GetAttrInt("c"))};
        }
    }
    // An untyped part with indices counts as indexed before its normals are computed.
    if (type == PolyTypeNone && indexed)
        type = PolyTypeIndexed;
    ComputeNormals();
    // Any part left with triangles is drawn as an indexed list, whatever type the element named.
    if (triangles.Count() > 0)
        type = PolyTypeIndexed;
    // A part that draws only from shared vertices returns E_FAIL even though its triangles were
    // built.
    return vertices.Count() > 0 ? S_OK : E_FAIL;
}

void PolyPart::ComputeNormals()
{
    const int32_t n = vertices.Count();
    // Nothing is computed for a part that draws from the model's shared vertices.
    if (n == 0)
        return;
    MeshBufferLock lock(vertices);
    MeshVertex* v = lock.Vertices();
    std::vector<Vec3> sums(static_cast<size_t>(n));

    // FaceNormal is only taken when all three corners are own vertices, and only corners that are
    // own vertices are updated, because indexed triangles may name vertices outside the own list.
    auto inside = [n](int64_t i) { return i >= 0 && i < n; };
    auto face = [&](int64_t a, int64_t b, int64_t c, bool negate) {
        Vec3 normal;
        if (inside(a) && inside(b) && inside(c)) {
            normal = FaceNormal(Position(v[a]), Position(v[b]), Position(v[c]));
            if (negate)
                normal = normal * -1.0f;
        }
        for (int64_t corner : {a, b, c}) {
            if (!inside(corner))
                continue;
            // Glow parts add up every face normal meeting at a vertex, which gives smooth shading.
            // Other parts keep only the last face's normal, which gives flat faces.
            if (glow)
                sums[corner] = sums[corner] + normal;
            else
                sums[corner] = normal;
        }
    };

    switch (type) {
    case PolyTypeFan:
        for (int64_t i = 2; i < n; ++i)
            face(0, i - 1, i, false);
        break;
    case PolyTypeStrip:
        // Every other strip triangle has reversed winding, so odd i is negated: triangle 1, 2, 3
        // faces the opposite way to 0, 1, 2 before negation.
        for (int64_t i = 2; i < n; ++i)
            face(i - 2, i - 1, i, i % 2 == 1);
        break;
    case PolyTypeIndexed:
        for (int32_t t = 0; t < triangles.Count(); ++t) {
            const MeshTriangle& tri = triangles.Triangles()[t];
            face(tri.a, tri.b, tri.c, false);
        }
        break;
    default:
        break;
    }

    if (glow) {
        // Vertices at exactly one position share their sums. Only such
        // vertices meet, so each group is merged on its own, in vertex order.
        std::vector<int32_t> order;
        for (int32_t i = 0; i < n; ++i) {
            // NaN positions are left out because they break the ordering the sort needs; those
            // vertices keep their own sums.
            if (!std::isnan(v[i].x) && !std::isnan(v[i].y) && !std::isnan(v[i].z))
                order.push_back(i);
        }
        auto less = [v](int32_t a, int32_t b) {
            if (v[a].x != v[b].x)
                return v[a].x < v[b].x;
            if (v[a].y != v[b].y)
                return v[a].y < v[b].y;
            return v[a].z < v[b].z;
        };
        std::stable_sort(order.begin(), order.end(), less);
        for (size_t start = 0; start < order.size();) {
            size_t end = start + 1;
            // In sorted order, an entry that is not greater than the group's first has the same
            // position (0.0 and -0.0 compare equal).
            while (end < order.size() && !less(order[start], order[end]))
                ++end;
            for (size_t i = start; i < end; ++i) {
                for (size_t j = i + 1; j < end; ++j) {
                    // For a group of two vertices with sums s1 and s2, both end with s1 + s2.
                    sums[order[i]] = sums[order[i]] + sums[order[j]];
                    sums[order[j]] = sums[order[i]];
                }
            }
            start = end;
        }
    }

    for (int32_t i = 0; i < n; ++i) {
        // A zero sum stays zero, as with a degenerate face.
        sums[i].Normalize();
        v[i].nx = sums[i].x;
        v[i].ny = sums[i].y;
        v[i].nz = sums[i].z;
    }
}

void PolyPart::AddBounds(RectF& box, float& radius, float& top, float& bottom) const
{
    // Only own vertices widen the bounds, and values are only ever widened. Starting from the
    // model's zeros, top is therefore never below 0 and bottom never above 0.
    const MeshVertex* v = vertices.Vertices();
    for (int32_t i = 0; i < vertices.Count(); ++i) {
        box.Include(v[i].x, v[i].y);
        // radius is the 3D distance from the model's origin, while box covers x and y only.
        radius = std::max(radius, Position(v[i]).Length());
        top = std::max(top, v[i].z);
        bottom = std::min(bottom, v[i].z);
    }
}

bool PolyPart::IndicesWithin(int32_t sharedCount) const
{
    // With no own vertices and no shared ones, any triangle fails the check.
    int32_t sourceCount = vertices.Count() > 0 ? vertices.Count() : sharedCount;
    const MeshTriangle* t = triangles.Triangles();
    for (int32_t i = 0; i < triangles.Count(); ++i) {
        if (t[i].a >= sourceCount || t[i].b >= sourceCount || t[i].c >= sourceCount)
            return false;
    }
    return true;
}

HRESULT PolyPart::ReadBinary(GfxDevice* device, DiskFile& file)
{
    // Fields come in the order WriteBinary writes them. The texture is not read and is left for
    // FindTexture.
    HRESULT result = ReadValue(file, type);
    if (SUCCEEDED(result))
        result = ReadValue(file, glow);
    if (SUCCEEDED(result))
        result = ReadCountedName(file, textureName);
    if (SUCCEEDED(result))
        result = vertices.ReadVertices(device, file);
    if (SUCCEEDED(result))
        result = triangles.ReadIndices(device, file);
    return result;
}

HRESULT PolyPart::WriteBinary(DiskFile& file)
{
    HRESULT result = WriteValue(file, type);
    if (SUCCEEDED(result))
        result = WriteValue(file, glow);
    if (SUCCEEDED(result))
        result = WriteCountedName(file, textureName);
    if (SUCCEEDED(result))
        result = vertices.WriteVertices(file);
    if (SUCCEEDED(result))
        result = triangles.WriteIndices(file);
    return result;
}

HRESULT PolyPart::FindTexture(TextureSource* textures)
{
    if (textureName.empty())
        return S_OK;
    texture = LookUpTexture(textures, textureName);
    // E_FAIL when a named texture cannot be found; texture is then null.
    return texture ? S_OK : E_FAIL;
}

HRESULT PolyPart::Draw(GfxDevice& device, MeshBuffer& shared)
{
    // A part without its own texture draws with whatever stage 0 holds, which is the model's
    // texture or an earlier part's.
    if (texture)
        device.SetTexture(0, texture);
    // Glow parts carry smoothed normals, so they shade Gouraud; the others shade flat.
    device.SetRenderState(GfxRenderState::ShadeMode, glow ? GfxShadeGouraud : GfxShadeFlat);

    const uint32_t n = static_cast<uint32_t>(vertices.Count());
    auto drawList = [&](GfxPrimitive primitive, uint32_t fewest, uint32_t primitives) -> HRESULT {
        // The count is unsigned, so too few vertices would wrap round: a one-vertex fan would ask
        // for 4294967295 primitives. Such parts draw nothing.
        if (n < fewest)
            return S_OK;
        const GfxVertexBuffer* buffer = vertices.DeviceVertices();
        if (!buffer)
            return E_FAIL;
        return GfxResultCode(device.DrawPrimitive(primitive, *buffer, 0, primitives));
    };

    switch (type) {
    case PolyTypeFan: return drawList(GfxPrimitive::TriangleFan, 3, n - 2);
    case PolyTypeStrip: return drawList(GfxPrimitive::TriangleStrip, 3, n - 2);
    case PolyTypeWire: return drawList(GfxPrimitive::LineStrip, 2, n - 1);
    case PolyTypeIndexed: {
        if (triangles.Count() == 0)
            return S_OK;
        // Indexed parts draw from their own vertices when they have any, otherwise from the
        // model's shared vertices, matching ParseXml and IndicesWithin.
        MeshBuffer& source = vertices.Count() > 0 ? vertices : shared;
        const GfxVertexBuffer* buffer = source.DeviceVertices();
        const GfxIndexBuffer* indices = triangles.DeviceIndices();
        if (!buffer || !indices)
            return E_FAIL;
        return GfxResultCode(device.DrawIndexedPrimitive(GfxPrimitive::TriangleList, *buffer, *indices, 0,
                                                         static_cast<uint32_t>(source.Count()), 0,
                                                         static_cast<uint32_t>(triangles.Count())));
    }
    // PolyTypeNone ends up here; DrawParts ignores the result.
    default: return E_FAIL;
    }
}

// ---- PolyModel ----

PolyModel::PolyModel()
{
    ResetContent();
}

void PolyModel::ResetContent()
{
    textureName.clear();
    bounds = {};
    top = bottom = radius = 0.0f;
    parts.clear();
    texture.reset();
    materialFlag = 0;
    material = {};
    // Diffuse and ambient start white, and keep that value when the XML names no such colour.
    material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    sharedVertices.Clear();
}

HRESULT PolyModel::Load(GfxDevice* device, TextureSource* textures, const char* name)
{
    if (!name)
        return E_FAIL;
    // Both files live under Poly/: the name "tree" gives Poly/tree.poly and Poly/tree.xml.
    const std::string base = std::string("Poly/") + name;
    DiskFile file;
    if (SUCCEEDED(file.Open(base + ".poly", false))) {
        HRESULT result = ReadStructure(device, file);
        // A texture failure after a good read is returned as is, without trying the XML.
        if (SUCCEEDED(result))
            return FindTextures(textures);
        if (result == E_INVALIDARG)
            return result;
        // A damaged compiled file: build again from the source when there is one.
        ResetContent();
    }
    // Also reached when the compiled file does not open at all.
    return LoadXml(device, textures, base + ".xml");
}

HRESULT PolyModel::ReadBinary(GfxDevice* device, TextureSource* textures, DiskFile& file)
{
    HRESULT result = ReadStructure(device, file);
    if (FAILED(result))
        return result;
    return FindTextures(textures);
}

HRESULT PolyModel::ReadStructure(GfxDevice* device, DiskFile& file)
{
    uint8_t version[4] = {};
    HRESULT result = file.Read(version, sizeof version);
    if (FAILED(result))
        return result;
    // Only major and minor are compared; the two trailing bytes are ignored.
    if (version[0] != VersionMajor || version[1] != VersionMinor)
        return E_INVALIDARG;

    float box[4] = {};
    result = ReadCountedName(file, textureName);
    if (SUCCEEDED(result))
        result = file.Read(box, sizeof box);
    if (SUCCEEDED(result))
        result = ReadValue(file, radius);
    if (SUCCEEDED(result))
        result = ReadValue(file, top);
    if (SUCCEEDED(result))
        result = ReadValue(file, bottom);
    if (SUCCEEDED(result))
        result = ReadValue(file, materialFlag);
    if (SUCCEEDED(result))
        result = ReadValue(file, material);
    if (SUCCEEDED(result))
        result = sharedVertices.ReadVertices(device, file);
    int32_t partCount = 0;
    if (SUCCEEDED(result))
        result = ReadValue(file, partCount);
    // Bounds are only set once every header field has arrived.
    if (FAILED(result))
        return result;
    bounds = {box[0], box[1], box[2], box[3]};

    // Each part takes at least SmallestPartBytes, so a count that cannot fit in the rest of the
    // file is treated as damage: 100 parts need at least 1700 bytes.
    if (partCount < 0 || static_cast<uint64_t>(partCount) * SmallestPartBytes > file.BytesLeft())
        return E_FAIL;
    parts.assign(static_cast<size_t>(partCount), PolyPart());
    for (PolyPart& part : parts) {
        result = part.ReadBinary(device, file);
        if (FAILED(result))
            return result;
        // Checked part by part so that drawing never indexes past its vertex buffer. A failure
        // counts as damage, so Load rebuilds the model from XML.
        if (!part.IndicesWithin(sharedVertices.Count()))
            return E_FAIL;
    }
    return S_OK;
}

HRESULT PolyModel::FindTextures(TextureSource* textures)
{
    // A missing texture in any part fails the whole model.
    for (PolyPart& part : parts) {
        if (FAILED(part.FindTexture(textures)))
            return E_FAIL;
    }
    if (textureName.empty())
        return S_OK;
    texture = LookUpTexture(textures, textureName);
    return texture ? S_OK : E_FAIL;
}

HRESULT PolyModel::WriteBinary(DiskFile& file)
{
    const uint8_t version[4] = {VersionMajor, VersionMinor, 0, 0};
    const float box[4] = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    // Version bytes come first, then the fields in the order ReadStructure reads them.
    HRESULT result = file.Write(version, sizeof version);
    if (SUCCEEDED(result))
        result = WriteCountedName(file, textureName);
    if (SUCCEEDED(result))
        result = file.Write(box, sizeof box);
    if (SUCCEEDED(result))
        result = WriteValue(file, radius);
    if (SUCCEEDED(result))
        result = WriteValue(file, top);
    if (SUCCEEDED(result))
        result = WriteValue(file, bottom);
    if (SUCCEEDED(result))
        result = WriteValue(file, materialFlag);
    if (SUCCEEDED(result))
        result = WriteValue(file, material);
    if (SUCCEEDED(result))
        result = sharedVertices.WriteVertices(file);
    const int32_t partCount = static_cast<int32_t>(parts.size());
    if (SUCCEEDED(result))
        result = WriteValue(file, partCount);
    // Stops at the first failed write and returns that result.
    for (PolyPart& part : parts) {
        if (FAILED(result))
            break;
        result = part.WriteBinary(file);
    }
    return result;
}

std::string PolyModel::CompiledPath(const std::string& sourcePath)
{
    size_t dot = sourcePath.rfind('.');
    size_t slash = sourcePath.rfind('/');
    std::string path = sourcePath;
    // A dot counts as an extension only when it comes after the last slash: "Poly/tree.xml" gives
    // "Poly/tree.poly", but "a.b/tree" gives "a.b/tree.poly".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.resize(dot);
    return path + ".poly";
}

HRESULT PolyModel::LoadXml(GfxDevice* device, TextureSource* textures, const std::string& path)
{
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    result = ParseXml(device, textures, root);
    if (FAILED(result))
        return result;
    // The result of the write is ignored; the next Load compiles again.
    WriteCompiled(CompiledPath(path));
    return S_OK;
}

HRESULT PolyModel::WriteCompiled(const std::string& path)
{
    std::filesystem::path target;
    if (!ResolveDataPath(path, target))
        return E_FAIL;
    // The lock is keyed by the resolved path, not by the path as given.
    std::lock_guard guard(CompileLock(target.string()));
    DiskFile file;
    return ReplaceDataFile(path, file, [this](DiskFile& out) { return WriteBinary(out); });
}

HRESULT PolyModel::ParseXml(GfxDevice* device, TextureSource* textures, const XmlNode& root)
{
    // An empty tex attribute means the model has no texture of its own.
    textureName = root.GetAttr("tex");
    texture = LookUpTexture(textures, textureName);

    XmlNode node;
    bool found = ReadXmlColour(root, "Diffuse", material.diffuse, node);
    // |= goes on to read every colour, where || would stop at the first one found.
    found |= ReadXmlColour(root, "Ambient", material.ambient, node);
    found |= ReadXmlColour(root, "Emissive", material.emissive, node);
    if (ReadXmlColour(root, "Specular", material.specular, node)) {
        // node now holds the Specular element, so pow comes from it.
        material.power = node.GetAttrFloat("pow");
        found = true;
    }
    // materialFlag is 1 when any of the four colour elements exists; colours that are missing keep
    // their earlier values.
    materialFlag = found ? 1 : 0;

    // Shared vertices are read first so that each part knows how many it may index.
    ReadXmlVertices(device, root, sharedVertices);

    XmlNodeList list;
    // Only a model with no Poly element fails. Bounds, top, bottom and radius grow from each
    // part's own vertices.
    if (FAILED(list.Select(root, "Poly")) || list.Count() == 0)
        return E_FAIL;
    parts.assign(static_cast<size_t>(list.Count()), PolyPart());
    for (int i = 0; i < list.Count(); ++i) {
        // A part that fails stays as it came out.
        parts[i].ParseXml(device, textures, sharedVertices.Count(), list.Item(i));
        parts[i].AddBounds(bounds, radius, top, bottom);
    }
    return S_OK;
}

HRESULT PolyModel::Draw(GfxDevice& device, const Vec3& position, float angle, float scale)
{
    Matrix world;
    // Scale, then turn, then move: the model turns about its own origin and ends up at position.
    world.ScaleUniform(scale);
    world.RotateZ(angle);
    world.Translate(position.x, position.y, position.z);
    return DrawWithMatrix(device, world);
}

HRESULT PolyModel::DrawWithMatrix(GfxDevice& device, const Matrix& world)
{
    // The caller's world transform is put back after the parts are drawn.
    GfxMatrix saved = device.GetTransform(GfxTransform::World);
    GfxMatrix matrix;
    // Copied bytewise, so Matrix and GfxMatrix must share one layout.
    std::memcpy(matrix.m, world.m, sizeof matrix.m);
    device.SetTransform(GfxTransform::World, matrix);
    HRESULT result = DrawParts(device);
    device.SetTransform(GfxTransform::World, saved);
    return result;
}

HRESULT PolyModel::DrawParts(GfxDevice& device)
{
    // Parts change the shade mode, so the caller's mode is restored afterwards.
    uint32_t shadeMode = device.GetRenderState(GfxRenderState::ShadeMode);
    // The model's texture is set first; parts that have their own replace it.
    device.SetTexture(0, texture);
    // The device material is swapped, and later restored, only when the model has one.
    if (materialFlag) {
        GfxMaterial saved = device.GetMaterial();
        device.SetMaterial(material);
        for (PolyPart& part : parts)
            part.Draw(device, sharedVertices);
        device.SetMaterial(saved);
    } else {
        for (PolyPart& part : parts)
            part.Draw(device, sharedVertices);
    }
    device.SetRenderState(GfxRenderState::ShadeMode, shadeMode);
    // Failures of parts are not passed on.
    return S_OK;
}

} // namespace vorn2
