/*
 * Reads, checks and writes the binary land file behind LandMesh. Parse reads the bytes as a run of
 * 32-bit chunk ids, each followed by its body, and fills a local LandContent through the chunk
 * readers. Nothing reaches the caller until HasLandShape accepts the whole result. Load parses
 * into a temporary and only then swaps it in, so a failed load keeps the old land. Serialize
 * writes the chunks back with the record layouts the readers expect, and IsStorable applies
 * Parse's own shape check so that what is saved can be read back.
 */
#include "terrain/LandMesh.h"

#include "base/ByteStream.h"
#include "state/SaveFile.h"
#include "terrain/LandServices.h"
#include "terrain/LandTypeTable.h"

#include <algorithm>
#include <cmath>

namespace vorn2 {

namespace {

// Chunk ids as stored in the file. A repeated header or geometry chunk replaces what the earlier
// one read, while repeated group names reuse one group.
constexpr int32_t ChunkHeader = 1;
constexpr int32_t ChunkGroups = 2;
constexpr int32_t ChunkGeometry = 3;
// The least a group takes in a file: its name length and triangle count.
constexpr size_t SmallestGroupBytes = 8;

// Returns the existing group for a name, or inserts an empty one and asks the services for the
// texture the land type table gives that name. Because ReadMeshRecords clears the buffer first, a
// name seen twice keeps only its later triangle list.
TexGroup& FindOrCreateGroup(std::map<std::string, TexGroup>& groups, const std::string& name,
                            LandServices& services)
{
    auto found = groups.find(name);
    if (found != groups.end())
        return found->second;
    TexGroup& group = groups[name];
    group.texture = services.GetTexture(services.LandTypes().GetTexturePath(name));
    return group;
}

// A record count; a negative one reads as 0, one the rest of the file cannot
// hold is refused before anything is allocated.
bool ReadCount(ByteReader& reader, size_t recordSize, int32_t& count)
{
    if (!reader.GetI32(count))
        return false;
    if (count < 0)
        count = 0;
    // The product is taken in 64 bits so a count near 2^31 times a record size cannot wrap. For
    // example, 10 land types of 2 bytes need at least 20 bytes left.
    return static_cast<uint64_t>(count) * recordSize <= reader.Remaining();
}

// The record size picks a vertex or an index buffer, and the records are copied byte for byte, so
// the file layout is the in-memory record layout.
bool ReadMeshRecords(ByteReader& reader, GfxDevice* device, MeshBuffer& mesh, uint32_t recordSize)
{
    int32_t count = 0;
    if (!ReadCount(reader, recordSize, count))
        return false;
    // The buffer is emptied only after the count is known to fit, and a zero count leaves it empty
    // with no device buffer made.
    mesh.Clear();
    if (count == 0)
        return true;
    const bool made = recordSize == MeshBuffer::VertexSize ? mesh.CreateFilledVertices(device, count)
                                                           : mesh.CreateFilledIndices(device, count);
    if (!made)
        return false;
    // The lock exposes the new buffer's memory for the copy; a null pointer from it fails the
    // read.
    MeshBufferLock lock(mesh);
    return lock.Data() && reader.GetBytes(lock.Data(), static_cast<size_t>(count) * recordSize);
}

bool ReadHeaderChunk(ByteReader& reader, LandContent& content)
{
    int32_t count = 0;
    if (!reader.GetBytes(&content.header, sizeof content.header) ||
        !ReadCount(reader, sizeof(int16_t), count))
        return false;
    content.types.resize(static_cast<size_t>(count));
    return reader.GetBytes(content.types.data(), content.types.size() * sizeof(int16_t));
}

bool ReadGeometryChunk(ByteReader& reader, GfxDevice* device, LandContent& content)
{
    int32_t count = 0;
    // Vertices, triangles and planes are read in the fixed order Serialize writes them, and the
    // first run that is short or too large stops the chunk.
    if (!ReadMeshRecords(reader, device, content.vertices, MeshBuffer::VertexSize) ||
        !ReadMeshRecords(reader, device, content.triangles, MeshBuffer::TriangleSize) ||
        !ReadCount(reader, sizeof(LandPlane), count))
        return false;
    content.planes.resize(static_cast<size_t>(count));
    return reader.GetBytes(content.planes.data(), content.planes.size() * sizeof(LandPlane));
}

bool ReadGroupsChunk(ByteReader& reader, GfxDevice* device, LandServices& services, LandContent& content)
{
    int32_t count = 0;
    // Each group takes at least 8 bytes, so a group count the rest of the file cannot hold is
    // refused here.
    if (!ReadCount(reader, SmallestGroupBytes, count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0;
        // A name longer than MaxGroupName is refused, while a negative length reads as an empty
        // name and the triangle count follows at once.
        if (!reader.GetI32(length) || length > LandMesh::MaxGroupName)
            return false;
        std::string name(static_cast<size_t>(std::max(length, 0)), '\0');
        if (!reader.GetBytes(name.data(), name.size()))
            return false;
        TexGroup& group = FindOrCreateGroup(content.groups, name, services);
        if (!ReadMeshRecords(reader, device, group.triangles, MeshBuffer::TriangleSize))
            return false;
    }
    return true;
}

bool IndicesBelow(const MeshBuffer& mesh, int32_t vertexCount)
{
    const MeshTriangle* triangles = mesh.Triangles();
    for (int32_t i = 0; i < mesh.Count(); ++i) {
        const MeshTriangle& t = triangles[i];
        if (t.a >= vertexCount || t.b >= vertexCount || t.c >= vertexCount)
            return false;
    }
    return true;
}

bool IsCellSize(float size)
{
    return std::isfinite(size) && size > 0.0f;
}

// Heights and planes feed every query and the camera: none may be NaN or infinite.
bool HasFiniteGeometry(const LandContent& content)
{
    const MeshVertex* vertices = content.vertices.Vertices();
    for (int32_t i = 0; i < content.vertices.Count(); ++i) {
        const MeshVertex& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return false;
    }
    return std::all_of(content.planes.begin(), content.planes.end(), [](const LandPlane& p) {
        return std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.c) && std::isfinite(p.d);
    });
}

// The shape every query relies on: a type, a triangle and a plane for each
// cell of the header, vertices a 16-bit index can name, indices within them,
// finite positions and planes, group names the reader takes.
bool HasLandShape(const LandContent& content)
{
    const LandHeader& header = content.header;
    // cols counts triangles, two per cell, so it must be even and at least 2.
    if (header.cols < 2 || header.cols % 2 != 0 || header.rows < 1 || !IsCellSize(header.cellWidth) ||
        !IsCellSize(header.cellHeight))
        return false;
    // Counted in 64 bits so huge header values cannot overflow. For example, cols 4 and rows 3 ask
    // for 12 land types, 12 triangles and 12 planes.
    const int64_t cells = int64_t{header.cols} * header.rows;
    if (static_cast<int64_t>(content.types.size()) != cells || content.triangles.Count() != cells ||
        static_cast<int64_t>(content.planes.size()) != cells)
        return false;
    const int32_t vertexCount = content.vertices.Count();
    // At most MaxVertices so every vertex fits a 16-bit index, and at least one so that indices
    // have something to name.
    if (vertexCount < 1 || vertexCount > LandMesh::MaxVertices || !IndicesBelow(content.triangles, vertexCount))
        return false;
    for (const auto& [name, group] : content.groups) {
        // This is the limit the reader enforces, so a saved land cannot fail when it is read back.
        if (name.size() > static_cast<size_t>(LandMesh::MaxGroupName) || !IndicesBelow(group.triangles, vertexCount))
            return false;
    }
    return HasFiniteGeometry(content);
}

// Writes a count and then the raw records. With a count of 0 no records follow, which is what
// ReadMeshRecords expects.
void PutRecords(ByteWriter& writer, const MeshBuffer& mesh, uint32_t recordSize)
{
    writer.PutI32(mesh.Count());
    if (mesh.Count() > 0) {
        const void* records = recordSize == MeshBuffer::VertexSize ? static_cast<const void*>(mesh.Vertices())
                                                                   : static_cast<const void*>(mesh.Triangles());
        writer.PutBytes(records, static_cast<size_t>(mesh.Count()) * recordSize);
    }
}

} // namespace

// The normal is the cross product of the two edges from p1, scaled to unit length, and d makes p1
// satisfy the plane equation. For example, (0,0,0), (1,0,0) and (0,1,0) give normal (0,0,1) and d
// = 0.
LandPlane LandPlane::FromPoints(const Vec3& p1, const Vec3& p2, const Vec3& p3)
{
    Vec3 normal = Cross(p2 - p1, p3 - p1);
    normal.Normalize();
    return {normal.x, normal.y, normal.z, -Dot(normal, p1)};
}

// A null services pointer is replaced by the shared default, so services_ is never null.
LandMesh::LandMesh(LandServices* services) : services_(services ? services : &LandServices::None()) {}

LandMesh::~LandMesh() = default;

void LandMesh::Reset()
{
    content_ = LandContent{};
    path_.clear();
}

HRESULT LandMesh::Init(GfxDevice* device)
{
    Reset();
    device_ = device;
    ready_ = true;
    return S_OK;
}

void LandMesh::SetServices(LandServices* services)
{
    services_ = services ? services : &LandServices::None();
}

TexGroup& LandMesh::FindOrCreateTexGroup(const std::string& name)
{
    return FindOrCreateGroup(content_.groups, name, *services_);
}

HRESULT LandMesh::Load(const char* path)
{
    if (!path)
        return E_INVALIDARG;
    if (!ready_)
        return E_FAIL;
    const std::string newPath = path; // the path may be this land's own
    std::vector<uint8_t> bytes;
    HRESULT result = ReadFileContents(newPath, bytes);
    if (FAILED(result))
        return result;
    // Parsed into a temporary so that a read or parse failure leaves content_ and path_ untouched.
    LandContent parsed;
    result = Parse(bytes, device_, *services_, parsed);
    if (FAILED(result))
        return result;
    TakeContent(std::move(parsed));
    path_ = newPath;
    return S_OK;
}

void LandMesh::TakeContent(LandContent&& parsed)
{
    // The virtual Reset runs first, so a derived land drops state tied to the old mesh before the
    // new content lands.
    Reset();
    content_ = std::move(parsed);
}

HRESULT LandMesh::Parse(const std::vector<uint8_t>& bytes, GfxDevice* device, LandServices& services,
                        LandContent& content)
{
    // Works on a local copy so that content is written only when the whole file passes. Empty
    // bytes never enter the loop and then fail the shape check.
    LandContent parsed;
    ByteReader reader(bytes);
    int32_t id = 0;
    // The file ends where no further id can be read; unknown ids have no body.
    while (reader.GetI32(id)) {
        bool read = true;
        if (id == ChunkHeader)
            read = ReadHeaderChunk(reader, parsed);
        else if (id == ChunkGeometry)
            read = ReadGeometryChunk(reader, device, parsed);
        else if (id == ChunkGroups)
            read = ReadGroupsChunk(reader, device, services, parsed);
        if (!read)
            return E_FAIL;
    }
    // Chunks that are cut short are caught above. This rejects files that read fully but describe
    // an unusable land, including one with no header chunk.
    if (!HasLandShape(parsed))
        return E_FAIL;
    content = std::move(parsed);
    return S_OK;
}

bool LandMesh::IsStorable() const
{
    return HasLandShape(content_);
}

void LandMesh::Serialize(std::vector<uint8_t>& bytes) const
{
    ByteWriter writer;
    // Chunks go out in the order header, geometry, groups. The header chunk is the raw 20-byte
    // header followed by the land types and their count.
    writer.PutI32(ChunkHeader);
    writer.PutBytes(&content_.header, sizeof content_.header);
    writer.PutI32(static_cast<int32_t>(content_.types.size()));
    writer.PutBytes(content_.types.data(), content_.types.size() * sizeof(int16_t));

    writer.PutI32(ChunkGeometry);
    PutRecords(writer, content_.vertices, MeshBuffer::VertexSize);
    PutRecords(writer, content_.triangles, MeshBuffer::TriangleSize);
    writer.PutI32(static_cast<int32_t>(content_.planes.size()));
    writer.PutBytes(content_.planes.data(), content_.planes.size() * sizeof(LandPlane));

    writer.PutI32(ChunkGroups);
    // Groups leave in map order, which is bytewise name order, each as name length, name bytes and
    // its triangle records.
    writer.PutI32(static_cast<int32_t>(content_.groups.size()));
    for (const auto& [name, group] : content_.groups) {
        writer.PutI32(static_cast<int32_t>(name.size()));
        writer.PutBytes(name.data(), name.size());
        PutRecords(writer, group.triangles, MeshBuffer::TriangleSize);
    }
    bytes = std::move(writer.Bytes());
}

} // namespace vorn2
