#pragma once

#include "base/Result.h"
#include "base/Geometry.h"
#include "graphics/MeshBuffer.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn2 {

class LandServices;

// The first 20 bytes of a land file's chunk 1, as stored.
struct LandHeader {
    float value = 1.0f;
    int32_t cols = 0; // triangles per triangle row: twice the cells per row
    int32_t rows = 0; // triangle rows
    float cellWidth = 48.0f;
    float cellHeight = 48.0f;
};
static_assert(sizeof(LandHeader) == 20);

// The plane of one triangle: a x + b y + c z + d = 0 with (a, b, c) of unit length.
struct LandPlane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    // Through three points in that order; all zero normal for a degenerate triangle.
    static LandPlane FromPoints(const Vec3& p1, const Vec3& p2, const Vec3& p3);
    Vec3 Normal() const { return {a, b, c}; }
};
static_assert(sizeof(LandPlane) == 16);

// The triangles drawn with one land type's texture. A group whose image
// cannot be had keeps its triangles but is not drawn.
struct TexGroup {
    std::shared_ptr<GfxTexture> texture;
    MeshBuffer triangles;
};

// Everything a land file holds. Land types, triangles and planes run in
// triangle order; groups in bytewise name order.
struct LandContent {
    LandHeader header;
    std::map<std::string, TexGroup> groups;
    std::vector<int16_t> types;
    MeshBuffer vertices;
    MeshBuffer triangles;
    std::vector<LandPlane> planes;
};

// The triangle mesh under every landscape: a staggered grid of triangles with
// heights at the vertices, a land type and a plane for each triangle, and the
// triangles sorted into texture groups by land type name. Reads and writes
// the land file format: chunks of a 32-bit id and a body, 1 (header and
// types), 3 (geometry) and 2 (texture groups), in any order on reading.
class LandMesh {
public:
    static constexpr int32_t MaxVertices = 65536; // 16-bit indices
    static constexpr int32_t MaxGroupName = 255;

    explicit LandMesh(LandServices* services = nullptr);
    LandMesh(const LandMesh&) = delete;
    LandMesh& operator=(const LandMesh&) = delete;
    virtual ~LandMesh();

    // Empties the mesh; the ready flag stays.
    virtual void Reset();
    // E_INVALIDARG for null, E_FAIL before Init, the open failure for a file
    // that cannot be read, E_FAIL for a file that is cut short or of the wrong
    // shape. A failed load leaves the land as it was.
    virtual HRESULT Load(const char* path);
    // Takes the device buffers are made on and marks the mesh ready.
    virtual HRESULT Init(GfxDevice* device);

    // Null returns to the default services.
    void SetServices(LandServices* services);
    LandServices& Services() const { return *services_; }

    // The group of the name, made with the land type's texture when missing.
    TexGroup& FindOrCreateTexGroup(const std::string& name);

    // A land file's bytes into content, on the device; E_FAIL for bytes cut
    // short inside a chunk or a land of the wrong shape.
    static HRESULT Parse(const std::vector<uint8_t>& bytes, GfxDevice* device, LandServices& services,
                         LandContent& content);
    // Whether Parse takes back what Serialize writes: a land of another shape
    // (a group name too long, a non-finite height) is not to be saved.
    bool IsStorable() const;
    // The chunks 1, 3 and 2 of the land, with the counts in use.
    void Serialize(std::vector<uint8_t>& bytes) const;

    bool IsReady() const { return ready_; }
    GfxDevice* Device() const { return device_; }
    const std::string& Path() const { return path_; }
    const LandHeader& Header() const { return content_.header; }
    const std::map<std::string, TexGroup>& Groups() const { return content_.groups; }
    const std::vector<int16_t>& LandTypes() const { return content_.types; }
    const std::vector<LandPlane>& Planes() const { return content_.planes; }
    const MeshBuffer& Vertices() const { return content_.vertices; }
    const MeshBuffer& Triangles() const { return content_.triangles; }
    int32_t VertexCount() const { return content_.vertices.Count(); }
    int32_t TriangleCount() const { return content_.triangles.Count(); }

protected:
    // Replaces the mesh with a parsed one (after the virtual Reset).
    void TakeContent(LandContent&& parsed);

    LandContent content_;
    std::string path_;

private:
    LandServices* services_;
    GfxDevice* device_ = nullptr;
    bool ready_ = false;
};

} // namespace vorn2
