#pragma once

#include "base/Result.h"
#include "platform/DiskFile.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <memory>

namespace vorn2 {

// One vertex of a model or land mesh, in memory and in files (32 bytes).
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(MeshVertex) == 32);

// One triangle: three 16-bit vertex indices (6 bytes).
struct MeshTriangle {
    uint16_t a, b, c;

    bool operator==(const MeshTriangle&) const = default;
};
static_assert(sizeof(MeshTriangle) == 6);

// The vertices or the triangles of one mesh, never both; the owner knows
// which. The records live in memory, so loader threads can create and fill
// buffers; the device buffer is made from them on the main thread when the
// mesh is first drawn, and refreshed after every lock. Copies share the
// records, as holders of one device buffer would.
class MeshBuffer {
public:
    static constexpr uint32_t VertexSize = sizeof(MeshVertex);
    static constexpr uint32_t TriangleSize = sizeof(MeshTriangle);

    // A new buffer of n records on the device, replacing the old one: capacity
    // n, count 0. False (and unchanged) for a null device, n < 1, or a size
    // in bytes that does not fit 32 bits or memory.
    bool CreateVertices(GfxDevice* device, int32_t n);
    bool CreateIndices(GfxDevice* device, int32_t n);
    // CreateVertices with the count at the capacity.
    bool CreateFilledVertices(GfxDevice* device, int32_t n);
    bool CreateFilledIndices(GfxDevice* device, int32_t n);

    void Clear();
    // Drops the records only; the owner resets capacity and count.
    void ReleaseBuffer();

    // The whole buffer for reading and writing; the device copy is refreshed
    // before the next draw. False for a null place or without a buffer.
    bool Lock(void** data);
    bool Unlock();

    // Counted record arrays: a 32-bit count, then the records. A negative
    // count reads as 0; a count the rest of the file cannot hold is refused
    // with E_FAIL and leaves the buffer unchanged.
    HRESULT ReadVertices(GfxDevice* device, DiskFile& file);
    HRESULT ReadIndices(GfxDevice* device, DiskFile& file);
    HRESULT WriteVertices(DiskFile& file);
    HRESULT WriteIndices(DiskFile& file);

    // A copy of the source's records in a buffer of at least minimum records,
    // on the source's device. A source without records empties this one.
    bool CopyVerticesFrom(const MeshBuffer& source, int32_t minimum);
    bool CopyIndicesFrom(const MeshBuffer& source, int32_t minimum);

    // Appends one triangle: an empty list first gets room for 16, a full one
    // is remade 16 larger with its triangles. False, nothing appended, when
    // a buffer cannot be made.
    bool AppendTriangle(GfxDevice* device, const MeshTriangle& triangle);
    // Removes the first equal triangle (the same indices in the same order),
    // the later ones moving down; false when there is none.
    bool RemoveTriangle(const MeshTriangle& triangle);

    int32_t Capacity() const { return capacity; }
    int32_t Count() const { return count; }
    // Appending owners move the count within the capacity.
    void SetCount(int32_t n);
    bool HasBuffer() const { return storage != nullptr; }
    GfxDevice* Device() const;

    // Read access to the records in memory; null without a buffer.
    const MeshVertex* Vertices() const;
    const MeshTriangle* Triangles() const;

    // The device buffers for drawing (main thread): created on first use and
    // refilled after a lock. Null without records or when the device refuses.
    const GfxVertexBuffer* DeviceVertices();
    const GfxIndexBuffer* DeviceIndices();

private:
    struct Storage;

    bool Create(GfxDevice* device, int32_t n, uint32_t recordSize);
    HRESULT ReadRecords(GfxDevice* device, DiskFile& file, uint32_t recordSize);
    HRESULT WriteRecords(DiskFile& file, uint32_t recordSize);
    bool CopyFrom(const MeshBuffer& source, int32_t minimum, uint32_t recordSize);

    std::shared_ptr<Storage> storage;
    int32_t capacity = 0;
    int32_t count = 0;
};

// Keeps one mesh locked for the life of the scope.
class MeshBufferLock {
public:
    MeshBufferLock() = default;
    explicit MeshBufferLock(MeshBuffer& mesh) { Lock(mesh); }
    MeshBufferLock(const MeshBufferLock&) = delete;
    MeshBufferLock& operator=(const MeshBufferLock&) = delete;
    ~MeshBufferLock() { Unlock(); }

    // Unlocks the mesh held so far, then locks this one; null data on failure.
    bool Lock(MeshBuffer& mesh);
    void Unlock();

    void* Data() const { return data; }
    MeshVertex* Vertices() const { return static_cast<MeshVertex*>(data); }
    MeshTriangle* Triangles() const { return static_cast<MeshTriangle*>(data); }

private:
    MeshBuffer* mesh = nullptr;
    void* data = nullptr;
};

} // namespace vorn2
