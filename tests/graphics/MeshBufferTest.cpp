/*
 * Exercises MeshBuffer with a recording device: reading and writing counted vertex arrays through
 * DiskFile, failed creation, copying triangle indices, and the device vertex buffer. The fixture
 * points the global game folder at a temporary folder in SetUp and restores it in TearDown, so the
 * relative file names "mesh.bin" and "out.bin" land there. ReadVerticesFrom and WriteVertices pair
 * a file on disk with a MeshBuffer call, and can return any unread bytes so a test can see how far
 * a read went.
 */
#include "graphics/MeshBuffer.h"

#include "platform/DataPath.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace vorn2 {
namespace {

using tests::RecordingDevice;
using tests::TempFolder;

// The raw bytes of value in host byte order, as one count field of the file.
std::string Int32Bytes(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// One 32-byte vertex record. Only the first field (x) varies, so two records can be told apart; v
// is the last field.
std::string VertexBytes(float first)
{
    MeshVertex v{first, 2, 3, 0, 0, 1, 0.5f, 0.25f};
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

class MeshBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = GameFolder();
        SetGameFolder(folder.Path());
    }
    void TearDown() override { SetGameFolder(saved); }

    // Writes bytes to mesh.bin, opens it for reading and runs ReadVertices. When rest is given it
    // receives every byte the read left, which is how the cases check where reading stopped.
    HRESULT ReadVerticesFrom(const std::string& bytes, MeshBuffer& mesh, std::string* rest = nullptr)
    {
        folder.Write("mesh.bin", bytes);
        DiskFile file;
        EXPECT_EQ(file.Open("mesh.bin", false), S_OK);
        HRESULT result = mesh.ReadVertices(&device, file);
        if (rest) {
            rest->assign(static_cast<size_t>(file.BytesLeft()), '\0');
            file.Read(rest->data(), rest->size());
        }
        return result;
    }

    // Closes the file before reading it back, so that everything written is on disk when ifstream
    // opens it.
    std::string WriteVertices(MeshBuffer& mesh)
    {
        DiskFile file;
        EXPECT_EQ(file.Open("out.bin", true), S_OK);
        EXPECT_EQ(mesh.WriteVertices(file), S_OK);
        file.Close();
        std::ifstream in(folder.Path() / "out.bin", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TempFolder folder;
    std::filesystem::path saved;
    RecordingDevice device;
};

// Each mesh starts with capacity 9 and count 7, so an expected count of 7 shows that a failed read
// leaves the count untouched. A count of 0 or below reads no records and leaves the 32-byte record
// unread. A count of 0x7FFFFFFF needs far more records than the file holds, so it is refused after
// only the count is consumed.
TEST_F(MeshBufferTest, CountedArraysReadCountAndRecordsOrRefuseWhatTheFileCannotHold)
{
    struct Case {
        const char* name;
        std::string bytes;
        HRESULT result;
        int32_t count;      // after the read
        size_t restLeft;    // bytes still unread
    };
    const std::string two = Int32Bytes(2) + VertexBytes(1) + VertexBytes(4);
    const Case cases[] = {
        {"two records", two + "xy", S_OK, 2, 2},
        {"count 0 reads nothing more", Int32Bytes(0) + VertexBytes(1), S_OK, 0, 32},
        {"negative count reads as 0", Int32Bytes(-3) + VertexBytes(1), S_OK, 0, 32},
        {"file ends inside the records", Int32Bytes(2) + VertexBytes(1), E_FAIL, 7, 32},
        {"hostile count", Int32Bytes(0x7FFFFFFF), E_FAIL, 7, 0},
        {"file ends inside the count", std::string("\x01\x00", 2), E_FAIL, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshBuffer mesh;
        ASSERT_TRUE(mesh.CreateVertices(&device, 9));
        mesh.SetCount(7);
        std::string rest;
        EXPECT_EQ(ReadVerticesFrom(c.bytes, mesh, &rest), c.result);
        EXPECT_EQ(mesh.Count(), c.count);
        EXPECT_EQ(rest.size(), c.restLeft);
    }

    // A fresh mesh takes its capacity from the count it read (2), and writing it again reproduces
    // the input bytes exactly.
    MeshBuffer mesh;
    ASSERT_EQ(ReadVerticesFrom(two, mesh), S_OK);
    EXPECT_EQ(mesh.Capacity(), 2);
    EXPECT_EQ(mesh.Vertices()[1].x, 4.0f);
    EXPECT_EQ(mesh.Vertices()[1].v, 0.25f);
    EXPECT_EQ(WriteVertices(mesh), two);
}

TEST_F(MeshBufferTest, EmptyBufferWritesOnlyTheCountAndReadsBackEmpty)
{
    MeshBuffer empty;
    std::string bytes = WriteVertices(empty);
    EXPECT_EQ(bytes, Int32Bytes(0));
    MeshBuffer back;
    EXPECT_EQ(ReadVerticesFrom(bytes, back), S_OK);
    EXPECT_FALSE(back.HasBuffer());
    EXPECT_EQ(back.Capacity(), 0);
}

// Sizes of 0x7FFFFFFF / 32 + 1 vertices of 32 bytes, or 0x7FFFFFFF / 6 + 1 triangles of 6 bytes,
// do not fit 31 bits. Each failure leaves the filled buffer at capacity 4 and count 4.
TEST_F(MeshBufferTest, CreationFailsWithoutDeviceOrForSizesOutOf32BitsAndKeepsTheOldBuffer)
{
    MeshBuffer mesh;
    ASSERT_TRUE(mesh.CreateFilledVertices(&device, 4));
    EXPECT_FALSE(mesh.CreateVertices(nullptr, 8));
    EXPECT_FALSE(mesh.CreateVertices(&device, 0));
    EXPECT_FALSE(mesh.CreateVertices(&device, 0x7FFFFFFF / 32 + 1));
    EXPECT_FALSE(mesh.CreateIndices(&device, 0x7FFFFFFF / 6 + 1));
    EXPECT_EQ(mesh.Capacity(), 4);
    EXPECT_EQ(mesh.Count(), 4);
    // Filling needs no device buffer: that waits for the first draw.
    EXPECT_EQ(device.vertexBuffersCreated, 0);
}

// Triangle i holds i, i + 1, i + 2, so triangle 9 ends at 11. The 60 bytes compared are 10
// triangles of 6 bytes. Copying an empty source drops the buffer even though 100 is asked for.
TEST_F(MeshBufferTest, CopyKeepsSpareCapacityAndAnEmptySourceEmpties)
{
    MeshBuffer source;
    ASSERT_TRUE(source.CreateFilledIndices(&device, 10));
    {
        MeshBufferLock lock(source);
        for (uint16_t i = 0; i < 10; ++i)
            lock.Triangles()[i] = {i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2)};
    }
    MeshBuffer copy;
    ASSERT_TRUE(copy.CopyIndicesFrom(source, 100));
    EXPECT_EQ(copy.Capacity(), 100);
    EXPECT_EQ(copy.Count(), 10);
    EXPECT_EQ(copy.Device(), &device);
    EXPECT_EQ(copy.Triangles()[9].c, 11);
    EXPECT_EQ(std::memcmp(copy.Triangles(), source.Triangles(), 60), 0);

    ASSERT_TRUE(copy.CopyIndicesFrom(MeshBuffer(), 100));
    EXPECT_FALSE(copy.HasBuffer());
    EXPECT_EQ(copy.Capacity(), 0);
}

TEST_F(MeshBufferTest, DeviceCopyIsMadeOnceAndRefreshedAfterALock)
{
    MeshBuffer mesh;
    EXPECT_EQ(mesh.DeviceVertices(), nullptr);
    EXPECT_FALSE(mesh.Lock(nullptr));
    ASSERT_TRUE(mesh.CreateFilledVertices(&device, 2));
    void* data = nullptr;
    ASSERT_TRUE(mesh.Lock(&data));
    static_cast<MeshVertex*>(data)[1].x = 5.0f;
    EXPECT_TRUE(mesh.Unlock());

    // DeviceVertices returns a const pointer. The test locks the buffer only to read back what was
    // uploaded.
    auto* first = const_cast<GfxVertexBuffer*>(mesh.DeviceVertices());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<GfxVertexPosNormalUv*>(first->Lock())[1].x, 5.0f);
    {
        MeshBufferLock lock(mesh);
        lock.Vertices()[1].x = 6.0f;
    }
    // The same device buffer object is refreshed after the lock rather than created again, and
    // only one vertex buffer was created throughout.
    EXPECT_EQ(mesh.DeviceVertices(), first);
    EXPECT_EQ(static_cast<GfxVertexPosNormalUv*>(first->Lock())[1].x, 6.0f);
    EXPECT_EQ(device.vertexBuffersCreated, 1);
    EXPECT_EQ(mesh.DeviceIndices(), nullptr); // a vertex mesh has no indices
}

} // namespace
} // namespace vorn2
