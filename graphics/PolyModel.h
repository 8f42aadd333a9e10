#pragma once

#include "base/Geometry.h"
#include "base/RefCounted.h"
#include "base/Result.h"
#include "graphics/MeshBuffer.h"
#include "graphics/TextureSource.h"
#include "platform/DiskFile.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

class XmlNode;

enum PolyPartType : int32_t {
    PolyTypeNone = 0,
    PolyTypeFan = 1,
    PolyTypeStrip = 2,
    PolyTypeIndexed = 3,
    PolyTypeWire = 4,
};

// One primitive group of a model: a triangle fan, a triangle strip, an
// indexed triangle list or a line strip, with its own vertices and texture.
// Copies share the buffers and the texture.
class PolyPart {
public:
    virtual ~PolyPart() = default;

    // From a "Poly" element. Triangle indices are limited to the vertices the
    // part draws from: its own, or the model's shared ones (sharedCount) when
    // it has none. E_FAIL when the part has no own vertex.
    HRESULT ParseXml(GfxDevice* device, TextureSource* textures, int32_t sharedCount, const XmlNode& element);
    // The texture is looked up afterwards (FindTexture).
    HRESULT ReadBinary(GfxDevice* device, DiskFile& file);
    HRESULT WriteBinary(DiskFile& file);
    // E_FAIL when the part names a texture that cannot be had.
    HRESULT FindTexture(TextureSource* textures);

    // Smooth (glow) or flat normals of the own vertices for the current type.
    void ComputeNormals();
    // Widens the model's bounds, radius, top and bottom by the own vertices.
    void AddBounds(RectF& bounds, float& radius, float& top, float& bottom) const;
    // Every triangle names a vertex of the list it is drawn from.
    bool IndicesWithin(int32_t sharedCount) const;

    // Main thread. E_FAIL for a type that is none of the four.
    HRESULT Draw(GfxDevice& device, MeshBuffer& shared);

    int32_t Type() const { return type; }
    bool Glow() const { return glow != 0; }
    const std::string& TextureName() const { return textureName; }
    const MeshBuffer& Vertices() const { return vertices; }
    const MeshBuffer& Triangles() const { return triangles; }
    const std::shared_ptr<GfxTexture>& Texture() const { return texture; }

private:
    int32_t type = PolyTypeNone;
    uint8_t glow = 0;
    std::string textureName;
    MeshBuffer vertices;
    MeshBuffer triangles;
    std::shared_ptr<GfxTexture> texture;
};

// A small 3D model: material, texture and parts. Written by hand as
// Poly/<name>.xml and compiled on first use into Poly/<name>.poly, which later
// loads read instead. Not changed after loading.
class PolyModel : public RefCounted {
public:
    PolyModel();

    // The compiled file when there is one, else the XML source (which is then
    // compiled). A damaged compiled file is refused and the XML source used in
    // its place; one of another version is refused with E_INVALIDARG.
    HRESULT Load(GfxDevice* device, TextureSource* textures, const char* name);
    // E_INVALIDARG for another version, E_FAIL for a damaged file or a
    // texture that cannot be had.
    HRESULT ReadBinary(GfxDevice* device, TextureSource* textures, DiskFile& file);
    HRESULT WriteBinary(DiskFile& file);
    // Parses the source at path and writes the compiled file next to it; the
    // model loads even when the compiled file cannot be written.
    HRESULT LoadXml(GfxDevice* device, TextureSource* textures, const std::string& path);
    HRESULT ParseXml(GfxDevice* device, TextureSource* textures, const XmlNode& root);

    // Main thread. Scaled, turned about z by angle half-turns, then moved.
    HRESULT Draw(GfxDevice& device, const Vec3& position, float angle, float scale);
    HRESULT DrawWithMatrix(GfxDevice& device, const Matrix& world);
    HRESULT DrawParts(GfxDevice& device);

    const std::string& TextureName() const { return textureName; }
    const RectF& Bounds() const { return bounds; }
    float Top() const { return top; }
    float Bottom() const { return bottom; }
    float Radius() const { return radius; }
    const std::vector<PolyPart>& Parts() const { return parts; }
    const std::shared_ptr<GfxTexture>& Texture() const { return texture; }
    bool HasMaterial() const { return materialFlag != 0; }
    const GfxMaterial& Material() const { return material; }
    const MeshBuffer& SharedVertices() const { return sharedVertices; }

    // The compiled file's path for a source path: the extension replaced by ".poly".
    static std::string CompiledPath(const std::string& sourcePath);

private:
    void ResetContent();
    HRESULT ReadStructure(GfxDevice* device, DiskFile& file);
    HRESULT FindTextures(TextureSource* textures);
    // Written beside and renamed into place, one writer a path at a time, so
    // readers never meet a half-written file.
    HRESULT WriteCompiled(const std::string& path);

    std::string textureName;
    RectF bounds;
    float top = 0.0f;
    float bottom = 0.0f;
    float radius = 0.0f;
    std::vector<PolyPart> parts;
    std::shared_ptr<GfxTexture> texture;
    uint8_t materialFlag = 0;
    GfxMaterial material;
    MeshBuffer sharedVertices;
};

} // namespace vorn2
