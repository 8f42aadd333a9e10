/*
 * Checks the land file reader and writer against files built field by field with ChunkBuilder. The
 * tests cover the byte layout of a saved flat land, save-then-load round trips, and chunks read in
 * any order. They also check that malformed files are refused without touching the loaded land,
 * and that failed saves leave the old file in place. Files go through the fixture's folder, and
 * land states are compared through Serialize output. Each chunk starts with an int32 id: 1 for the
 * header, 3 for geometry, 2 for groups.
 */
#include "base/ByteStream.h"
#include "terrain/TerrainTestSupport.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace vorn2::tests {
namespace {

// Land file chunks written field by field, as the format lays them out.
struct ChunkBuilder {
    // Collects every chunk in order; Bytes returns the whole file.
    ByteWriter out;

    // Chunk 1: a leading int 1 and float 1.0, then the columns, the rows, the cell width twice,
    // and a count followed by one int16 land type per triangle. With four types this is 36 bytes.
    ChunkBuilder& Header(int32_t cols, int32_t rows, float cellWidth, const std::vector<int16_t>& types)
    {
        out.PutI32(1);
        out.PutF32(1.0f);
        out.PutI32(cols);
        out.PutI32(rows);
        out.PutF32(cellWidth);
        out.PutF32(cellWidth);
        out.PutI32(static_cast<int32_t>(types.size()));
        for (int16_t type : types)
            out.PutI16(type);
        return *this;
    }
    // Chunk 3: the vertex count and eight floats per vertex, the triangles as triples, then the
    // plane count and planes, each written as the flat plane (0, 0, 1, -0).
    ChunkBuilder& Geometry(const std::vector<MeshVertex>& vertices, const std::vector<MeshTriangle>& triangles,
                           size_t planes)
    {
        out.PutI32(3);
        out.PutI32(static_cast<int32_t>(vertices.size()));
        for (const MeshVertex& v : vertices) {
            for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v})
                out.PutF32(f);
        }
        Triples(triangles);
        // The plane count is written on its own, so cases can give fewer planes than triangles.
        out.PutI32(static_cast<int32_t>(planes));
        for (size_t i = 0; i < planes; ++i) {
            for (float f : {0.0f, 0.0f, 1.0f, -0.0f})
                out.PutF32(f);
        }
        return *this;
    }
    // Chunk 2: the group count, then each group's name as a length and its bytes with no
    // terminator, followed by its triangles.
    ChunkBuilder& Groups(const std::vector<std::pair<std::string, std::vector<MeshTriangle>>>& groups)
    {
        out.PutI32(2);
        out.PutI32(static_cast<int32_t>(groups.size()));
        for (const auto& [name, triangles] : groups) {
            out.PutI32(static_cast<int32_t>(name.size()));
            out.PutBytes(name.data(), name.size());
            Triples(triangles);
        }
        return *this;
    }
    // Writes arbitrary int32 words, for chunk ids and counts that no well-formed land would have.
    ChunkBuilder& Raw(std::initializer_list<int32_t> words)
    {
        for (int32_t word : words)
            out.PutI32(word);
        return *this;
    }
    // A count followed by three uint16 indices per triangle, 6 bytes each.
    void Triples(const std::vector<MeshTriangle>& triangles)
    {
        out.PutI32(static_cast<int32_t>(triangles.size()));
        for (const MeshTriangle& t : triangles) {
            out.PutU16(t.a);
            out.PutU16(t.b);
            out.PutU16(t.c);
        }
    }
    std::string Bytes() const { return {out.Bytes().begin(), out.Bytes().end()}; }
};

// The flat land of 2 x 1 cells of 48.
const std::vector<MeshVertex> FlatVertices = {
    {0, 0, 0, 0, 0, 1, 0, 0},     {48, 0, 0, 0, 0, 1, 1, 0},     {96, 0, 0, 0, 0, 1, 2, 0},
    {24, 48, 0, 0, 0, 1, 0.5f, 1}, {72, 48, 0, 0, 0, 1, 1.5f, 1}, {120, 48, 0, 0, 0, 1, 2.5f, 1},
};
// These are the same four triangles BattleLand builds for a flat 2 x 1 land.
const std::vector<MeshTriangle> FlatTriangles = {{0, 1, 3}, {3, 1, 4}, {1, 2, 4}, {4, 2, 5}};

// The header says 4 columns because columns are twice the cell width. Layout: header 36 bytes,
// geometry to 268, planes at 268..331, then 45 bytes of groups, 5 of them the name "grass".
std::string FlatFile(const std::string& group = "grass")
{
    return ChunkBuilder()
        .Header(4, 1, 48.0f, {1, 1, 1, 1})
        .Geometry(FlatVertices, FlatTriangles, 4)
        .Groups({{group, FlatTriangles}})
        .Bytes();
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies four bytes out, so a float is read at any offset without an aligned access.
float FloatAt(const std::string& bytes, size_t offset)
{
    float value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

using LandFileTest = LandFixture;

TEST_F(LandFileTest, SavedFlatLandHasTheChunkLayoutByteForByte)
{
    MakeFlat(2, 1);
    ASSERT_EQ(land.Save("Land/Flat.lnd"), S_OK);
    const std::string saved = ReadBytes(folder.Path() / "Land/Flat.lnd");
    const std::string expected = FlatFile();
    // 372 bytes plus the 5-byte group name.
    ASSERT_EQ(saved.size(), 372u + 5u);
    // The plane region (268..331) holds d = -0 or 0 depending on the sign of
    // zero products; the values are compared there, the bytes everywhere else.
    EXPECT_EQ(saved.substr(0, 268), expected.substr(0, 268));
    EXPECT_EQ(saved.substr(332), expected.substr(332));
    for (size_t offset = 268; offset < 332; offset += 4)
        EXPECT_EQ(FloatAt(saved, offset), FloatAt(expected, offset)) << offset;
    // A successful save reports one "save" message.
    EXPECT_EQ(services.messages, std::vector<std::string>{"save"});
    // The temporary file the save writes through is gone after it succeeds.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Land/Flat.lnd.tmp"));
}

TEST_F(LandFileTest, SaveThenLoadGivesTheSameLand)
{
    // A 3 x 2 land with one rock triangle and one raised vertex has two groups and non-flat planes
    // to carry through the file.
    MakeFlat(3, 2);
    land.EditState().SelectChip(2, "", services.types);
    ASSERT_TRUE(land.SetTriangleType(device, 5));
    land.RaiseVertex(5, 20.0f);
    ASSERT_EQ(land.Save("Land/Round.lnd"), S_OK);
    std::vector<uint8_t> before;
    land.Serialize(before);

    BattleLand other(&services);
    other.Init(device);
    ASSERT_EQ(other.Load("Land/Round.lnd"), S_OK);
    std::vector<uint8_t> after;
    other.Serialize(after);
    // Serialize covers the whole land state, so equal output means the load restored everything
    // the save wrote.
    EXPECT_EQ(after, before);
    EXPECT_EQ(other.Path(), "Land/Round.lnd");
    EXPECT_EQ(other.Groups().size(), 2u);
    EXPECT_FLOAT_EQ(other.HeightAt(48, 48), land.HeightAt(48, 48));
}

TEST_F(LandFileTest, ReaderTakesChunksInAnyOrderAndStopsAtTrailingBytes)
{
    // Groups first; an unknown id; a second chunk 2 refills "grass" only;
    // then header, geometry and three stray bytes.
    const std::string file = ChunkBuilder()
                                 .Groups({{"grass", FlatTriangles}, {"rock", {{0, 1, 3}}}})
                                 .Raw({77})
                                 .Groups({{"grass", {{4, 2, 5}}}, {"", {}}})
                                 .Header(4, 1, 48.0f, {1, 2, 1, 1})
                                 .Geometry(FlatVertices, FlatTriangles, 4)
                                 .Bytes() +
                             std::string("\x01\x02\x03", 3);
    folder.Write("Land/Mixed.lnd", file);
    ASSERT_EQ(land.Load("Land/Mixed.lnd"), S_OK);
    ASSERT_EQ(land.Groups().size(), 3u);
    // The second groups chunk replaces grass's list with its one triangle, while rock from the
    // first chunk stays.
    EXPECT_EQ(land.Groups().at("grass").triangles.Count(), 1);
    EXPECT_EQ(land.Groups().at("grass").triangles.Triangles()[0], (MeshTriangle{4, 2, 5}));
    EXPECT_EQ(land.Groups().at("rock").triangles.Count(), 1);
    // A group with an empty name and no triangles is still kept as a group.
    EXPECT_EQ(land.Groups().at("").triangles.Count(), 0);
    // (47, 5) lies in triangle 1, which the header types mark as 2.
    EXPECT_EQ(land.Grid().TypeAt(47, 5), 2);
    EXPECT_EQ(land.Path(), "Land/Mixed.lnd");
}

TEST_F(LandFileTest, HostileFilesAreRefusedAndTheOldLandStays)
{
    folder.Write("Land/Good.lnd", FlatFile());
    ASSERT_EQ(land.Load("Land/Good.lnd"), S_OK);
    std::vector<uint8_t> good;
    land.Serialize(good);

    // 65537 vertices are more than 16-bit indices can address.
    std::vector<MeshVertex> tooMany(65537, MeshVertex{});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Builds a file without groups whose vertex at index has the given x and z.
    auto withVertex = [&](size_t index, float x, float z) {
        std::vector<MeshVertex> vertices = FlatVertices;
        vertices[index].x = x;
        vertices[index].z = z;
        return ChunkBuilder().Header(4, 1, 48.0f, {1, 1, 1, 1}).Geometry(vertices, FlatTriangles, 4).Bytes();
    };
    // The planes lie at 268, 16 bytes each: a, b, c, d.
    auto withPlaneValue = [&](size_t offset, float value) {
        std::string bytes = FlatFile();
        std::memcpy(bytes.data() + 268 + offset, &value, sizeof value);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"chunk 1 alone", ChunkBuilder().Header(4, 1, 48.0f, {1, 1, 1, 1}).Bytes()},
        {"huge vertex count",
         ChunkBuilder().Header(4, 1, 48.0f, {1, 1, 1, 1}).Raw({3, 0x7FFFFFFF, 0, 0}).Bytes()},
        {"huge type count", ChunkBuilder().Raw({1, 0x3F800000, 4, 1, 0x42400000, 0x42400000, 0x40000000}).Bytes()},
        {"huge group count", FlatFile() + ChunkBuilder().Raw({2, 0x10000000}).Bytes()},
        {"index past the vertices",
         ChunkBuilder()
             .Header(4, 1, 48.0f, {1, 1, 1, 1})
             .Geometry(FlatVertices, {{0, 1, 3}, {3, 1, 4}, {1, 2, 4}, {4, 2, 6}}, 4)
             .Bytes()},
        {"group index past the vertices", FlatFile() + ChunkBuilder().Groups({{"rock", {{0, 9, 1}}}}).Bytes()},
        {"odd column count",
         ChunkBuilder().Header(3, 1, 48.0f, {1, 1, 1}).Geometry(FlatVertices, {{0, 1, 3}, {3, 1, 4}, {1, 2, 4}}, 3).Bytes()},
        {"no rows", ChunkBuilder().Header(4, 0, 48.0f, {}).Geometry(FlatVertices, {}, 0).Bytes()},
        {"fewer planes than triangles",
         ChunkBuilder().Header(4, 1, 48.0f, {1, 1, 1, 1}).Geometry(FlatVertices, FlatTriangles, 3).Bytes()},
        {"cell width 0",
         ChunkBuilder().Header(4, 1, 0.0f, {1, 1, 1, 1}).Geometry(FlatVertices, FlatTriangles, 4).Bytes()},
        {"cell width NaN",
         ChunkBuilder().Header(4, 1, nan, {1, 1, 1, 1}).Geometry(FlatVertices, FlatTriangles, 4).Bytes()},
        {"group name of 256 bytes", FlatFile(std::string(256, 'g'))},
        {"cut inside the geometry", FlatFile().substr(0, 200)},
        {"vertex height NaN", withVertex(4, 72.0f, nan)},
        {"vertex x infinite", withVertex(2, infinity, 0.0f)},
        {"vertex height below every number", withVertex(0, 0.0f, -infinity)},
        {"plane d NaN", withPlaneValue(12, nan)},
        {"plane a infinite", withPlaneValue(2 * 16, infinity)},
        {"65537 vertices",
         ChunkBuilder().Header(4, 1, 48.0f, {1, 1, 1, 1}).Geometry(tooMany, FlatTriangles, 4).Bytes()},
    };
    // After each refusal, the serialized state, the path and the land type under (10, 5) must all
    // still be the good land's.
    for (const auto& c : cases) {
        folder.Write("Land/Bad.lnd", c.bytes);
        EXPECT_EQ(land.Load("Land/Bad.lnd"), E_FAIL) << c.what;
        std::vector<uint8_t> now;
        land.Serialize(now);
        EXPECT_EQ(now, good) << c.what;
        EXPECT_EQ(land.Path(), "Land/Good.lnd") << c.what;
        EXPECT_EQ(land.Grid().TypeAt(10, 5), 1) << c.what;
    }
    // A missing file fails and keeps the path as well.
    EXPECT_TRUE(FAILED(land.Load("Land/Missing.lnd")));
    EXPECT_EQ(land.Path(), "Land/Good.lnd");
    // A group name of 255 bytes is still a name.
    folder.Write("Land/Long.lnd", FlatFile(std::string(255, 'g')));
    EXPECT_EQ(land.Load("Land/Long.lnd"), S_OK);
}

TEST_F(LandFileTest, LoadRefusesNullAndAnUninitialisedLand)
{
    folder.Write("Land/Good.lnd", FlatFile());
    // Calling the base LandScape::Load directly with a null path is still refused as an argument
    // error.
    EXPECT_EQ(land.LandScape::Load(nullptr), E_INVALIDARG);
    BattleLand fresh(&services);
    // A land never given a device by Init fails both a load and a flat creation with E_FAIL.
    EXPECT_EQ(fresh.LandScape::Load("Land/Good.lnd"), E_FAIL);
    EXPECT_EQ(fresh.CreateFlat(1, 1, 48, 48), E_FAIL);
}

TEST_F(LandFileTest, FailedSaveKeepsTheOldFileAndReportsFailure)
{
    MakeFlat(2, 1);
    ASSERT_EQ(land.Save("Land/Keep.lnd"), S_OK);
    const std::string old = ReadBytes(folder.Path() / "Land/Keep.lnd");
    services.messages.clear();

    MakeFlat(3, 3);
    // A folder where the temporary file would go: it cannot be written.
    std::filesystem::create_directories(folder.Path() / "Land/Keep.lnd.tmp");
    EXPECT_TRUE(FAILED(land.Save("Land/Keep.lnd")));
    EXPECT_EQ(ReadBytes(folder.Path() / "Land/Keep.lnd"), old);
    // A failed save sends no "save" message.
    EXPECT_TRUE(services.messages.empty());
}

// The writer and the reader agree: a land the reader would refuse is not
// saved, the old file stays and the save answers failure.
TEST_F(LandFileTest, SaveRefusesWhatTheReaderWouldRefuse)
{
    const struct {
        const char* what;
        void (*spoil)(BattleLand& land);
    } cases[] = {
        {"group name of 256 bytes", [](BattleLand& land) { land.AssignAllToGroup(std::string(256, 'g')); }},
        {"height NaN", [](BattleLand& land) { land.AddHeight(4, std::numeric_limits<float>::quiet_NaN()); }},
        {"infinite height", [](BattleLand& land) { land.AddHeight(0, std::numeric_limits<float>::infinity()); }},
        {"height past the float range", [](BattleLand& land) {
             // Adding 3e38 twice goes past the float range, so the height overflows to infinity.
             land.AddHeight(1, 3e38f);
             land.AddHeight(1, 3e38f);
         }},
    };
    for (const auto& c : cases) {
        MakeFlat(2, 1);
        ASSERT_EQ(land.Save("Land/Keep.lnd"), S_OK);
        const std::string old = ReadBytes(folder.Path() / "Land/Keep.lnd");
        services.messages.clear();
        // The raise makes the land differ from the saved file, so finding the old bytes afterwards
        // proves the file was not rewritten.
        land.RaiseVertex(3, 6.0f);
        c.spoil(land);
        EXPECT_EQ(land.Save("Land/Keep.lnd"), E_FAIL) << c.what;
        EXPECT_EQ(ReadBytes(folder.Path() / "Land/Keep.lnd"), old) << c.what;
        EXPECT_TRUE(services.messages.empty()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Land/Keep.lnd.tmp")) << c.what;
    }

    // A name of 255 bytes is saved and read back.
    MakeFlat(2, 1);
    // A 255-byte name passes both the writer's check and the reader's.
    ASSERT_TRUE(land.AssignAllToGroup(std::string(255, 'g')));
    ASSERT_EQ(land.Save("Land/Long.lnd"), S_OK);
    BattleLand other(&services);
    other.Init(device);
    ASSERT_EQ(other.Load("Land/Long.lnd"), S_OK);
    EXPECT_EQ(other.Groups().count(std::string(255, 'g')), 1u);
}

} // namespace
} // namespace vorn2::tests
