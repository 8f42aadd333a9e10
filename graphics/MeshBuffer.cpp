/*
 * Keeps the records of a mesh (vertices or triangles) in a heap block held through a shared
 * Storage, and mirrors that block into a device vertex or index buffer on demand. Create builds
 * the block, and the read, copy and append paths all go through Create, then write the records
 * under a MeshBufferLock whose Lock marks the storage changed. DeviceVertices and DeviceIndices
 * create the device buffer lazily and copy the whole block into it while the changed flag is set,
 * so writes made under a lock reach the device on the next draw. Capacity and count live in each
 * MeshBuffer, while the records and the flag are shared by its copies.
 */
#include "graphics/MeshBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace vorn2 {

// Shared by every MeshBuffer copied from the same one; replacing a buffer's storage (Create, or a
// move from a larger copy) detaches only that buffer, and other holders keep the old records.
struct MeshBuffer::Storage {
    GfxDevice* device = nullptr;
    uint32_t recordSize = 0;
    // Capacity times recordSize, e.g. 16 triangles of 6 bytes give 96; the device buffers are
    // sized from this, not from the count.
    uint32_t byteSize = 0;
    std::unique_ptr<uint8_t[]> bytes;
    std::shared_ptr<GfxVertexBuffer> vertexBuffer;
    std::shared_ptr<GfxIndexBuffer> indexBuffer;
    bool changed = true; // the device copy is missing or out of date
};

namespace {

// Records of this size whose bytes still fit a 32-bit size.
int32_t MaxRecords(uint32_t recordSize)
{
    // Integer division keeps n * recordSize at or below INT32_MAX: for 32-byte vertices this is
    // 67108863 records (2147483616 bytes), so Create refuses 67108864.
    return static_cast<int32_t>(std::numeric_limits<int32_t>::max() / recordSize);
}

} // namespace

bool MeshBuffer::Create(GfxDevice* device, int32_t n, uint32_t recordSize)
{
    if (!device || n < 1 || n > MaxRecords(recordSize))
        return false;
    // Built apart from storage so that a failed allocation returns false with the old buffer,
    // capacity and count untouched.
    auto created = std::make_shared<Storage>();
    created->device = device;
    created->recordSize = recordSize;
    created->byteSize = static_cast<uint32_t>(n) * recordSize;
    // The nothrow form yields null instead of throwing when memory runs out, and the trailing ()
    // zero-fills every record.
    created->bytes.reset(new (std::nothrow) uint8_t[created->byteSize]());
    if (!created->bytes)
        return false;
    storage = std::move(created);
    capacity = n;
    count = 0;
    return true;
}

bool MeshBuffer::CreateVertices(GfxDevice* device, int32_t n)
{
    return Create(device, n, VertexSize);
}

bool MeshBuffer::CreateIndices(GfxDevice* device, int32_t n)
{
    return Create(device, n, TriangleSize);
}

bool MeshBuffer::CreateFilledVertices(GfxDevice* device, int32_t n)
{
    if (!CreateVertices(device, n))
        return false;
    // Every record, still zero from Create, now counts as in use.
    count = capacity;
    return true;
}

bool MeshBuffer::CreateFilledIndices(GfxDevice* device, int32_t n)
{
    if (!CreateIndices(device, n))
        return false;
    count = capacity;
    return true;
}

void MeshBuffer::Clear()
{
    ReleaseBuffer();
    capacity = 0;
    count = 0;
}

void MeshBuffer::ReleaseBuffer()
{
    // Copies that share the storage keep it alive; this buffer only stops referring to it.
    storage.reset();
}

bool MeshBuffer::Lock(void** data)
{
    if (!data || !storage)
        return false;
    *data = storage->bytes.get();
    // Set on every lock, whether the caller reads or writes, since any byte may change; the next
    // DeviceVertices or DeviceIndices call then uploads the whole block.
    storage->changed = true;
    return true;
}

bool MeshBuffer::Unlock()
{
    // Nothing is flushed here: the upload waits for the device accessors, which check the changed
    // flag.
    return storage != nullptr;
}

void MeshBuffer::SetCount(int32_t n)
{
    // Clamped to 0..capacity, e.g. 20 on a capacity of 16 becomes 16, so the count never reaches
    // past the records.
    count = std::clamp(n, 0, capacity);
}

GfxDevice* MeshBuffer::Device() const
{
    return storage ? storage->device : nullptr;
}

const MeshVertex* MeshBuffer::Vertices() const
{
    return storage ? reinterpret_cast<const MeshVertex*>(storage->bytes.get()) : nullptr;
}

const MeshTriangle* MeshBuffer::Triangles() const
{
    return storage ? reinterpret_cast<const MeshTriangle*>(storage->bytes.get()) : nullptr;
}

HRESULT MeshBuffer::ReadRecords(GfxDevice* device, DiskFile& file, uint32_t recordSize)
{
    int32_t n = 0;
    HRESULT result = file.Read(&n, sizeof n);
    if (FAILED(result))
        return result;
    // The product is taken in 64 bits so a huge count cannot wrap; e.g. 1000 vertices need 32000
    // bytes left. The check comes before Clear, so a refused count leaves the buffer as it was.
    if (n > 0 && static_cast<uint64_t>(n) * recordSize > file.BytesLeft())
        return E_FAIL;
    Clear();
    // A zero or negative count leaves the buffer cleared and is not an error.
    if (n <= 0)
        return S_OK;
    if (!Create(device, n, recordSize))
        return E_FAIL;
    count = capacity;
    MeshBufferLock lock(*this);
    if (!lock.Data())
        return E_FAIL;
    // The record size alone chooses the reader, so only VertexSize and TriangleSize are expected
    // here.
    return recordSize == VertexSize ? file.ReadVertexArray(lock.Data(), static_cast<uint32_t>(n))
                                    : file.ReadIndexTriples(lock.Data(), static_cast<uint32_t>(n));
}

HRESULT MeshBuffer::ReadVertices(GfxDevice* device, DiskFile& file)
{
    return ReadRecords(device, file, VertexSize);
}

HRESULT MeshBuffer::ReadIndices(GfxDevice* device, DiskFile& file)
{
    return ReadRecords(device, file, TriangleSize);
}

HRESULT MeshBuffer::WriteRecords(DiskFile& file, uint32_t recordSize)
{
    // The count, not the capacity, is written, so spare room is never saved; an empty buffer
    // writes just this field.
    HRESULT result = file.Write(&count, sizeof count);
    if (FAILED(result) || count == 0)
        return result;
    MeshBufferLock lock(*this);
    if (!lock.Data())
        return E_FAIL;
    const auto* bytes = static_cast<const uint8_t*>(lock.Data());
    for (int32_t i = 0; i < count; ++i) {
        // Records are written one at a time, and the first failure is returned as it is.
        result = file.Write(bytes + static_cast<size_t>(i) * recordSize, recordSize);
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

HRESULT MeshBuffer::WriteVertices(DiskFile& file)
{
    return WriteRecords(file, VertexSize);
}

HRESULT MeshBuffer::WriteIndices(DiskFile& file)
{
    return WriteRecords(file, TriangleSize);
}

bool MeshBuffer::CopyFrom(const MeshBuffer& source, int32_t minimum, uint32_t recordSize)
{
    // An empty source clears this buffer instead of failing.
    if (source.count < 1 || !source.storage) {
        Clear();
        return true;
    }
    // Filled in a temporary and moved in only at the end, so a failed Create leaves this buffer
    // unchanged.
    MeshBuffer copy;
    // Room beyond the source's count stays zeroed, e.g. a source count of 16 with minimum 32 gives
    // capacity 32 and count 16.
    if (!copy.Create(source.storage->device, std::max(source.count, minimum), recordSize))
        return false;
    copy.count = source.count;
    MeshBufferLock lock(copy);
    std::memcpy(lock.Data(), source.storage->bytes.get(), static_cast<size_t>(source.count) * recordSize);
    lock.Unlock();
    *this = std::move(copy);
    return true;
}

bool MeshBuffer::CopyVerticesFrom(const MeshBuffer& source, int32_t minimum)
{
    return CopyFrom(source, minimum, VertexSize);
}

bool MeshBuffer::CopyIndicesFrom(const MeshBuffer& source, int32_t minimum)
{
    return CopyFrom(source, minimum, TriangleSize);
}

bool MeshBuffer::AppendTriangle(GfxDevice* device, const MeshTriangle& triangle)
{
    constexpr int32_t Growth = 16;
    // With no records yet, the list starts with room for 16 triangles.
    if (capacity == 0 || !storage) {
        if (!CreateIndices(device, Growth))
            return false;
    } else if (count >= capacity) {
        // A full list moves into a buffer 16 larger, e.g. count 16 gives capacity 32; the new
        // storage has no device buffer yet, so the next draw creates one.
        MeshBuffer larger;
        if (!larger.CopyIndicesFrom(*this, count + Growth))
            return false;
        *this = std::move(larger);
    }
    MeshBufferLock lock(*this);
    if (!lock.Data())
        return false;
    // On both paths count is below capacity here, so this slot lies inside the records.
    lock.Triangles()[count] = triangle;
    ++count;
    return true;
}

bool MeshBuffer::RemoveTriangle(const MeshTriangle& triangle)
{
    const MeshTriangle* triangles = Triangles();
    if (!triangles)
        return false;
    const MeshTriangle* end = triangles + count;
    // Only the first count records are searched, and triangles compare by all three indices in
    // order.
    const MeshTriangle* found = std::find(triangles, end, triangle);
    if (found == end)
        return false;
    const auto index = static_cast<size_t>(found - triangles);
    MeshBufferLock lock(*this);
    MeshTriangle* records = lock.Triangles();
    // Shifts the tail down one record; e.g. removing index 1 of 4 moves records 2 and 3, 12 bytes.
    std::memmove(records + index, records + index + 1, (static_cast<size_t>(count) - index - 1) * TriangleSize);
    --count;
    return true;
}

const GfxVertexBuffer* MeshBuffer::DeviceVertices()
{
    if (!storage || storage->recordSize != VertexSize)
        return nullptr;
    Storage& s = *storage;
    // A device buffer is made once per storage, and a fresh one must be filled, so changed is set.
    if (!s.vertexBuffer) {
        // Sized for every record up to the capacity, e.g. 96 bytes hold 3 vertices.
        if (s.device->CreateVertexBuffer(GfxVertexLayout::PosNormalUv, s.byteSize / VertexSize,
                                         s.vertexBuffer) != GfxStatus::Ok)
            return nullptr;
        s.changed = true;
    }
    if (s.changed) {
        void* target = s.vertexBuffer->Lock();
        if (!target)
            return nullptr;
        // The whole block is copied, records beyond the count included.
        std::memcpy(target, s.bytes.get(), s.byteSize);
        s.vertexBuffer->Unlock();
        // Cleared only after a successful copy, so a failed device lock leaves the upload to be
        // tried again on the next call.
        s.changed = false;
    }
    return s.vertexBuffer.get();
}

const GfxIndexBuffer* MeshBuffer::DeviceIndices()
{
    if (!storage || storage->recordSize != TriangleSize)
        return nullptr;
    Storage& s = *storage;
    if (!s.indexBuffer) {
        // Three 16-bit indices per triangle: 96 bytes of storage give 16 triangles and 48 indices,
        // again 96 bytes, which matches the memcpy below.
        if (s.device->CreateIndexBuffer(s.byteSize / TriangleSize * 3, s.indexBuffer) != GfxStatus::Ok)
            return nullptr;
        s.changed = true;
    }
    if (s.changed) {
        uint16_t* target = s.indexBuffer->Lock();
        if (!target)
            return nullptr;
        std::memcpy(target, s.bytes.get(), s.byteSize);
        s.indexBuffer->Unlock();
        s.changed = false;
    }
    return s.indexBuffer.get();
}

bool MeshBufferLock::Lock(MeshBuffer& target)
{
    // Any mesh held so far is unlocked first, so one lock object never holds two meshes.
    Unlock();
    if (!target.Lock(&data)) {
        // Reset because a failed call may leave it unwritten, and Data() must read null after a
        // failure.
        data = nullptr;
        return false;
    }
    mesh = &target;
    return true;
}

void MeshBufferLock::Unlock()
{
    if (mesh)
        mesh->Unlock();
    mesh = nullptr;
    data = nullptr;
}

} // namespace vorn2
