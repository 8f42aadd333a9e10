/*
 * Tests for PolyModel, which builds a model from an XML source under Poly/, writes a compiled
 * .poly file beside it and reads that file on later loads. Sources go into a temporary game folder
 * and load through a recording device and a texture source that knows only a fixed set of names.
 * Bytes and Header build expected compiled files by hand, and MemoryFile feeds cut or altered
 * copies straight to ReadBinary. Other tests cover other versions, hostile files, rebuilding from
 * the source, concurrent compiles and the device state around drawing.
 */
#include "graphics/PolyModel.h"

#include "platform/DataPath.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vorn2 {
namespace {

using tests::RecordingDevice;
using tests::TempFolder;
namespace fs = std::filesystem;

// Little-endian bytes of a compiled file, field by field.
struct Bytes {
    std::string data;
    template <typename T>
    Bytes& Put(T value)
    {
        // Copies the value's raw object bytes, sizeof value of them, so chained calls lay fields
        // out back to back with no padding.
        data.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    Bytes& Floats(std::initializer_list<float> values)
    {
        for (float v : values)
            Put(v);
        return *this;
    }
};

// The header of a model without texture or shared vertices.
Bytes Header(std::initializer_list<float> boundsRadiusTopBottom, uint8_t materialFlag = 0)
{
    Bytes b;
    // Two single bytes hold the version that the version test alters, then two reserved bytes,
    // then a four-byte texture name length of zero, so no name follows.
    b.Put<uint8_t>(1).Put<uint8_t>(0).Put<uint16_t>(0).Put<uint32_t>(0);
    // The seven floats are four bounds, the radius, the top and the bottom. The flag byte and
    // seventeen material floats follow, making 105 bytes, where the shared vertex count starts.
    b.Floats(boundsRadiusTopBottom).Put(materialFlag);
    b.Floats({1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}); // the default material
    return b;
}

class Textures : public TextureSource {
public:
    std::shared_ptr<GfxTexture> GetTexture(const std::string& name) override
    {
        // Unknown names give null, which lets a test make a texture go missing.
        if (!known.count(name))
            return nullptr;
        // Made once per name and returned again afterwards, so tests can compare a model's texture
        // with made[name] by pointer.
        auto& texture = made[name];
        if (!texture)
            texture = std::make_shared<RecordingDevice::Texture>();
        return texture;
    }
    std::set<std::string> known{"Tex/a.png", "Tex/b.png"};
    std::map<std::string, std::shared_ptr<GfxTexture>> made;
};

const char* const OneFan = R"(<M><Poly type="fan">
  <V x="0" y="0" z="0" u="0" v="0"/><V x="1" y="0" z="0" u="1" v="0"/><V x="0" y="1" z="0" u="0" v="1"/>
</Poly></M>)";

// Every kind of part, a texture, a material and shared vertices.
const char* const Mixed = R"(<?xml version="1.0" encoding="Shift_JIS"?>
<Model tex="Tex/a.png">
  <Diffuse r="0.5" g="0.25" b="1" a="0.75"/>
  <Specular r="1" g="1" b="1" a="1" pow="20"/>
  <V x="0" y="0" z="0" u="0" v="0"/><V x="2" y="0" z="0" u="1" v="0"/><V x="0" y="2" z="0" u="0" v="1"/>
  <Poly type="strip" tex="Tex/b.png">
    <V x="12" y="-3" z="0" u="0" v="1"/><V x="12" y="-3" z="5" u="0" v="0"/>
    <V x="14" y="-3" z="0" u="1" v="1"/><V x="14" y="-3" z="5" u="1" v="0"/>
  </Poly>
  <Poly type="index" glow="1">
    <V x="-1" y="-1" z="2"/><V x="1" y="-1" z="2"/><V x="0" y="1" z="2"/><V x="0" y="0" z="4"/>
    <I a="0" b="1" c="3"/><I a="1" b="2" c="3"/><I a="2" b="0" c="3"/>
  </Poly>
  <Poly type="wire"><V x="0" y="0" z="-1"/><V x="1" y="1" z="-1"/></Poly>
  <Poly><I a="0" b="1" c="2"/></Poly>
</Model>)";

// A file held in memory, so that many cut and altered copies read fast.
class MemoryFile : public DiskFile {
public:
    explicit MemoryFile(std::string bytes) : bytes(std::move(bytes)) {}
    HRESULT Read(void* buffer, size_t count) override
    {
        // A read past the end fails and leaves the position unchanged, which is what a cut copy
        // needs.
        if (count > BytesLeft())
            return E_FAIL;
        std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        return S_OK;
    }
    uint64_t BytesLeft() const override { return bytes.size() - position; }

private:
    std::string bytes;
    size_t position = 0;
};

class PolyModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saves the current game folder so TearDown restores exactly what was there.
        saved = GameFolder();
        SetGameFolder(folder.Path());
    }
    void TearDown() override { SetGameFolder(saved); }

    void WriteSource(const std::string& name, const std::string& xml) { folder.Write("Poly/" + name + ".xml", xml); }
    void WriteCompiled(const std::string& name, const std::string& bytes)
    {
        folder.Write("Poly/" + name + ".poly", bytes);
    }
    std::string Compiled(const std::string& name)
    {
        std::ifstream in(folder.Path() / "Poly" / (name + ".poly"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    RefPtr<PolyModel> Load(const std::string& name, HRESULT expected = S_OK)
    {
        // A fresh model on every call, so no load sees what an earlier one built. The result is
        // checked here and the model is returned either way.
        RefPtr<PolyModel> model(new PolyModel);
        EXPECT_EQ(model->Load(&device, &textures, name.c_str()), expected) << name;
        return model;
    }

    HRESULT ReadBinary(const std::string& bytes)
    {
        // Reads the bytes without touching the disk or any source, so only the reader decides the
        // result.
        MemoryFile file(bytes);
        RefPtr<PolyModel> model(new PolyModel);
        return model->ReadBinary(&device, &textures, file);
    }

    TempFolder folder;
    fs::path saved;
    RecordingDevice device;
    Textures textures;
};

void ExpectNormal(const MeshVertex& v, float x, float y, float z)
{
    EXPECT_NEAR(v.nx, x, 1e-5f);
    EXPECT_NEAR(v.ny, y, 1e-5f);
    EXPECT_NEAR(v.nz, z, 1e-5f);
}

TEST_F(PolyModelTest, CompiledFileBytesOfTheEmptyAndTheOneFanModel)
{
    RefPtr<PolyModel> empty(new PolyModel);
    DiskFile file;
    // Opening with true writes the file, relative to the game folder, where the ifstream below
    // finds it.
    ASSERT_EQ(file.Open("empty.poly", true), S_OK);
    ASSERT_EQ(empty->WriteBinary(file), S_OK);
    file.Close();
    std::ifstream in(folder.Path() / "empty.poly", std::ios::binary);
    std::string emptyBytes{std::istreambuf_iterator<char>(in), {}};
    // An empty model writes the header and two zero counts: 105 + 4 + 4 = 113 bytes.
    Bytes expectedEmpty = Header({0, 0, 0, 0, 0, 0, 0}).Put<int32_t>(0).Put<int32_t>(0);
    EXPECT_EQ(emptyBytes.size(), 113u);
    EXPECT_EQ(emptyBytes, expectedEmpty.data);

    WriteSource("fan", OneFan);
    Load("fan");
    // After the header come the shared vertex count 0 and the part count 1. The part holds an
    // int32 1, a byte 0, a zero name length and the vertex count 3. Each vertex is eight floats
    // (position, normal (0,0,1), texture coordinates as in OneFan), then comes the triangle count
    // 0: 113 + 13 + 96 + 4 = 226.
    Bytes fan = Header({0, 0, 1, 1, 1, 0, 0}).Put<int32_t>(0).Put<int32_t>(1);
    fan.Put<int32_t>(1).Put<uint8_t>(0).Put<uint32_t>(0).Put<int32_t>(3);
    fan.Floats({0, 0, 0, 0, 0, 1, 0, 0}).Floats({1, 0, 0, 0, 0, 1, 1, 0}).Floats({0, 1, 0, 0, 0, 1, 0, 1});
    fan.Put<int32_t>(0);
    EXPECT_EQ(Compiled("fan").size(), 226u);
    EXPECT_EQ(Compiled("fan"), fan.data);
    // The compiled file is written through a temporary file, and none remains once Load returns.
    EXPECT_FALSE(fs::exists(folder.Path() / "Poly" / "fan.poly.tmp"));
}

TEST_F(PolyModelTest, CompiledModelReadsBackAsTheSourceBuiltIt)
{
    WriteSource("mixed", Mixed);
    RefPtr<PolyModel> source = Load("mixed");
    ASSERT_FALSE(Compiled("mixed").empty());
    fs::remove(folder.Path() / "Poly" / "mixed.xml"); // the second load can only read the compiled file
    RefPtr<PolyModel> compiled = Load("mixed");

    // Both models must agree on everything the source set.
    for (PolyModel* model : {source.Get(), compiled.Get()}) {
        SCOPED_TRACE(model == source.Get() ? "source" : "compiled");
        EXPECT_EQ(model->TextureName(), "Tex/a.png");
        EXPECT_EQ(model->Texture(), textures.made["Tex/a.png"]);
        EXPECT_TRUE(model->HasMaterial());
        EXPECT_EQ(model->Material().diffuse.g, 0.25f);
        EXPECT_EQ(model->Material().ambient.r, 1.0f); // absent: keeps the default
        EXPECT_EQ(model->Material().power, 20.0f);
        // Shared vertices do not count toward the bounds, or (0,2,0) would push bottom to 2. Left
        // -1 comes from the indexed part, top -3 and right 14 from the strip, and bottom 1 from
        // the indexed part's (0,1,2).
        EXPECT_EQ(model->Bounds().left, -1.0f);
        EXPECT_EQ(model->Bounds().top, -3.0f);
        EXPECT_EQ(model->Bounds().right, 14.0f);
        EXPECT_EQ(model->Bounds().bottom, 1.0f);
        // Top and Bottom span z: 5 from the strip and -1 from the wire.
        EXPECT_EQ(model->Top(), 5.0f);
        EXPECT_EQ(model->Bottom(), -1.0f);
        // The radius is the largest distance from the origin: the strip's (14,-3,5) gives sqrt(196
        // + 9 + 25).
        EXPECT_FLOAT_EQ(model->Radius(), std::sqrt(14.0f * 14.0f + 9.0f + 25.0f));
        EXPECT_EQ(model->SharedVertices().Count(), 3);
        ASSERT_EQ(model->Parts().size(), 4u);
        EXPECT_EQ(model->Parts()[0].Type(), PolyTypeStrip);
        EXPECT_EQ(model->Parts()[0].Texture(), textures.made["Tex/b.png"]);
        EXPECT_EQ(model->Parts()[1].Type(), PolyTypeIndexed);
        EXPECT_TRUE(model->Parts()[1].Glow());
        EXPECT_EQ(model->Parts()[2].Type(), PolyTypeWire);
        EXPECT_EQ(model->Parts()[3].Type(), PolyTypeIndexed);
    }
    for (size_t p = 0; p < 4; ++p) {
        const PolyPart& a = source->Parts()[p];
        const PolyPart& b = compiled->Parts()[p];
        ASSERT_EQ(a.Vertices().Count(), b.Vertices().Count());
        ASSERT_EQ(a.Triangles().Count(), b.Triangles().Count());
        if (a.Vertices().Count() > 0) {
            // Each vertex is 32 bytes and each triangle 6 (three 16-bit indices). A bytewise match
            // shows that positions, normals and texture coordinates survive the round trip.
            EXPECT_EQ(std::memcmp(a.Vertices().Vertices(), b.Vertices().Vertices(), a.Vertices().Count() * 32u), 0);
        }
        if (a.Triangles().Count() > 0) {
            EXPECT_EQ(std::memcmp(a.Triangles().Triangles(), b.Triangles().Triangles(), a.Triangles().Count() * 6u),
                      0);
        }
    }
    // Shared vertices keep zero normals.
    ExpectNormal(compiled->SharedVertices().Vertices()[1], 0, 0, 0);
}

TEST_F(PolyModelTest, NormalsFlatSmoothAndByType)
{
    struct Case {
        const char* name;
        const char* poly;
        std::vector<std::array<float, 3>> normals;
    };
    // The component of the unit vector halfway between +z and +x.
    const float h = std::sqrt(0.5f);
    // Each case lists one normal per vertex. Strips reverse every second face, so all four stay
    // +z. With glow="1", vertices at the same position average their normals: (0,0,1) and (1,0,0)
    // give (h,0,h). Without it, each vertex takes the normal of the last face naming it, so
    // vertices 0 and 1 take (0,1,0) from face 0,3,1.
    const Case cases[] = {
        {"fan", R"(<Poly type="fan"><V x="0" y="0" z="0"/><V x="1" y="0" z="0"/><V x="0" y="1" z="0"/></Poly>)",
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        {"strip: odd faces turned back",
         R"(<Poly type="strip"><V x="0" y="0" z="0"/><V x="1" y="0" z="0"/><V x="0" y="1" z="0"/>
            <V x="1" y="1" z="0"/></Poly>)",
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        // Two faces meeting at an edge held twice, in the planes z = 0 and x = 1.
        {"smooth merges the duplicated edge",
         R"(<Poly type="index" glow="1"><V x="0" y="0" z="0"/><V x="1" y="0" z="0"/><V x="1" y="1" z="0"/>
            <V x="1" y="0" z="0"/><V x="1" y="1" z="0"/><V x="1" y="0" z="-1"/>
            <I a="0" b="1" c="2"/><I a="3" b="5" c="4"/></Poly>)",
         {{0, 0, 1}, {h, 0, h}, {h, 0, h}, {h, 0, h}, {h, 0, h}, {1, 0, 0}}},
        {"flat keeps the face normals",
         R"(<Poly type="index"><V x="0" y="0" z="0"/><V x="1" y="0" z="0"/><V x="1" y="1" z="0"/>
            <V x="1" y="0" z="0"/><V x="1" y="1" z="0"/><V x="1" y="0" z="-1"/>
            <I a="0" b="1" c="2"/><I a="3" b="5" c="4"/></Poly>)",
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
        {"flat: the last face naming a vertex wins",
         R"(<Poly type="index"><V x="0" y="0" z="0"/><V x="1" y="0" z="0"/><V x="0" y="1" z="0"/>
            <V x="0" y="0" z="1"/><I a="0" b="1" c="2"/><I a="0" b="3" c="1"/></Poly>)",
         {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}}},
        {"strip type with triangles gets strip normals",
         R"(<Poly type="strip"><V x="0" y="0" z="0"/><V x="1" y="0" z="0"/><V x="0" y="1" z="0"/>
            <I a="0" b="2" c="1"/></Poly>)",
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        {"degenerate face and wire stay zero",
         R"(<Poly type="wire"><V x="0" y="0" z="0"/><V x="1" y="0" z="0"/></Poly>)", {{0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSource("n", std::string("<M>") + c.poly + "</M>");
        // Removes the compiled file so every case is built from its own source.
        fs::remove(folder.Path() / "Poly" / "n.poly");
        RefPtr<PolyModel> model = Load("n");
        ASSERT_EQ(model->Parts().size(), 1u);
        const MeshBuffer& v = model->Parts()[0].Vertices();
        ASSERT_EQ(static_cast<size_t>(v.Count()), c.normals.size());
        for (size_t i = 0; i < c.normals.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectNormal(v.Vertices()[i], c.normals[i][0], c.normals[i][1], c.normals[i][2]);
        }
    }
}

TEST_F(PolyModelTest, TriangleIndicesAreLimitedToTheVerticesDrawnFrom)
{
    WriteSource("idx", R"(<M><V/><V/><V/><V/><V/>
      <Poly type="strip"><V/><V/><V/><I a="7" b="-5" c="1"/></Poly>
      <Poly><I a="9" b="4" c="-1"/></Poly></M>)");
    RefPtr<PolyModel> model = Load("idx");
    ASSERT_EQ(model->Parts().size(), 2u);
    EXPECT_EQ(model->Parts()[0].Type(), PolyTypeIndexed);
    // Indices are clamped to the part's three own vertices: 7 becomes 2 and -5 becomes 0.
    const MeshTriangle own = model->Parts()[0].Triangles().Triangles()[0];
    EXPECT_EQ(own.a, 2);
    EXPECT_EQ(own.b, 0);
    EXPECT_EQ(own.c, 1);
    // Without own vertices the part draws from the five shared ones.
    const MeshTriangle shared = model->Parts()[1].Triangles().Triangles()[0];
    // Clamped to the five shared vertices instead: 9 becomes 4 and -1 becomes 0.
    EXPECT_EQ(shared.a, 4);
    EXPECT_EQ(shared.b, 4);
    EXPECT_EQ(shared.c, 0);
    // The second Load reads the compiled file, and the reader's range check accepts the clamped
    // indices.
    EXPECT_EQ(Load("idx")->Parts()[1].Triangles().Count(), 1); // and its compiled file is accepted
}

TEST_F(PolyModelTest, BoundsAlwaysHoldTheOrigin)
{
    WriteSource("high", R"(<M><Poly type="fan"><V x="11" y="12" z="3"/><V x="15" y="12" z="4"/>
      <V x="11" y="16" z="5"/></Poly></M>)");
    RefPtr<PolyModel> model = Load("high");
    // Every vertex lies at x ≥ 11, y ≥ 12 and z ≥ 3, yet the bounds start at 0 and Bottom is 0, so
    // the origin is always inside.
    EXPECT_EQ(model->Bounds().left, 0.0f);
    EXPECT_EQ(model->Bounds().top, 0.0f);
    EXPECT_EQ(model->Bounds().right, 15.0f);
    EXPECT_EQ(model->Bounds().bottom, 16.0f);
    EXPECT_EQ(model->Bottom(), 0.0f);
    EXPECT_EQ(model->Top(), 5.0f);
    // The radius still measures from the origin, here to (11,16,5): sqrt(121 + 256 + 25).
    EXPECT_FLOAT_EQ(model->Radius(), std::sqrt(11.0f * 11.0f + 16.0f * 16.0f + 25.0f));
}

TEST_F(PolyModelTest, AnotherVersionIsRefusedWithoutConsultingTheSource)
{
    WriteSource("v", OneFan);
    Bytes newer = Header({0, 0, 0, 0, 0, 0, 0}).Put<int32_t>(0).Put<int32_t>(0);
    // Version bytes other than 1 and 0, higher or lower, give E_INVALIDARG.
    for (auto version : {std::pair<char, char>{2, 0}, {1, 1}, {0, 0}}) {
        newer.data[0] = version.first;
        newer.data[1] = version.second;
        WriteCompiled("v", newer.data);
        Load("v", E_INVALIDARG);
        // The compiled file is left as written, so the source was not compiled over it.
        EXPECT_EQ(Compiled("v"), newer.data);
    }
    newer.data[0] = 1;
    newer.data[1] = 0;
    newer.data[2] = 7; // reserved bytes are not looked at
    EXPECT_EQ(ReadBinary(newer.data), S_OK);
}

TEST_F(PolyModelTest, TruncatedAndHostileFilesAreRefused)
{
    WriteSource("good", Mixed);
    Load("good");
    const std::string good = Compiled("good");
    ASSERT_EQ(ReadBinary(good), S_OK);
    // Every proper prefix of a good file must fail, from zero bytes up to one byte short.
    for (size_t length = 0; length < good.size(); ++length)
        ASSERT_EQ(ReadBinary(good.substr(0, length)), E_FAIL) << "cut at " << length;

    // Offsets in the one-fan model: shared count 105, part count 109, its
    // name length 118, vertex count 122, triangle count 222.
    WriteSource("fan", OneFan);
    Load("fan");
    const std::string fan = Compiled("fan");
    struct Case {
        const char* name;
        size_t offset;
        int32_t value;
    };
    // Each case writes one int32 over a count or length: negative, huge, or larger than the bytes
    // that follow. Every such file must give E_FAIL.
    const Case cases[] = {
        {"texture name length", 4, -1},
        {"shared vertex count", 105, 0x7FFFFFFF},
        {"part count", 109, 0x7FFFFFFF},
        {"negative part count", 109, -1},
        {"part texture name length", 118, 0x10000000},
        {"part vertex count", 122, 0x08000000},
        {"triangle count", 222, 0x40000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = fan;
        std::memcpy(bad.data() + c.offset, &c.value, sizeof c.value);
        EXPECT_EQ(ReadBinary(bad), E_FAIL);
    }
    // A triangle naming a vertex the part does not have.
    std::string outOfRange = fan;
    int32_t one = 1;
    // Sets the triangle count at 222 to 1, then appends indices 0, 1, 3 against a part of three
    // vertices.
    std::memcpy(outOfRange.data() + 222, &one, sizeof one);
    outOfRange += Bytes().Put<uint16_t>(0).Put<uint16_t>(1).Put<uint16_t>(3).data;
    EXPECT_EQ(ReadBinary(outOfRange), E_FAIL);
    // The low byte of the last index changes 3 to 2, which is in range, so the file reads.
    outOfRange[outOfRange.size() - 2] = 2;
    EXPECT_EQ(ReadBinary(outOfRange), S_OK);
}

TEST_F(PolyModelTest, DamagedCompiledFileIsRebuiltFromTheSource)
{
    WriteSource("fan", OneFan);
    Load("fan");
    const std::string good = Compiled("fan");
    // 150 bytes stops inside the fan's vertices.
    WriteCompiled("fan", good.substr(0, 150));
    RefPtr<PolyModel> model = Load("fan");
    EXPECT_EQ(model->Parts().size(), 1u);
    // The source is compiled again, and the rewritten file matches the good one byte for byte.
    EXPECT_EQ(Compiled("fan"), good);

    WriteCompiled("lost", good.substr(0, 150)); // no source to fall back on
    // With only a damaged compiled file and no source, the load fails.
    Load("lost", E_FAIL);
}

TEST_F(PolyModelTest, MissingTexturesRefuseTheCompiledFileButNotTheSource)
{
    WriteSource("tex", R"(<M tex="Tex/gone.png"><Poly type="fan" tex="Tex/gone.png"><V/><V/><V/></Poly></M>)");
    // Built from the source, an unknown texture name leaves null textures and the load still
    // succeeds.
    RefPtr<PolyModel> model = Load("tex");
    EXPECT_EQ(model->Texture(), nullptr);
    EXPECT_EQ(model->Parts()[0].Texture(), nullptr);
    // This load reads the compiled file, which names a texture the source cannot supply, and it
    // fails.
    Load("tex", E_FAIL);
    textures.known.insert("Tex/gone.png");
    // Once the name is known, the model gets its texture.
    EXPECT_NE(Load("tex")->Texture(), nullptr);
}

TEST_F(PolyModelTest, SourceProblemsAndNamesOutsideTheGameFolder)
{
    WriteSource("noparts", R"(<M><V/></M>)");
    // A model with no Poly fails and leaves no compiled file behind.
    Load("noparts", E_FAIL);
    EXPECT_FALSE(fs::exists(folder.Path() / "Poly" / "noparts.poly"));
    Load("missing", E_FAIL);
    RefPtr<PolyModel> model(new PolyModel);
    EXPECT_EQ(model->Load(&device, &textures, nullptr), E_FAIL);

    TempFolder outside;
    outside.Write("Poly/x.xml", OneFan);
    // A relative name whose .. parts reach the other temporary folder fails, and nothing is
    // written there.
    std::string escape = "../../" + outside.Path().filename().string() + "/Poly/x";
    Load(escape, E_FAIL);
    EXPECT_FALSE(fs::exists(outside.Path() / "Poly" / "x.poly"));
}

// A part with indices but nothing to index: the compiled file holds no
// triangles for it, so the reader takes the file and nothing compiles again.
TEST_F(PolyModelTest, IndicesWithoutAnyVertexSourceCompileToAReadableFile)
{
    // The first part is a plain fan. The second has indices but neither own vertices nor shared
    // ones to draw from.
    WriteSource("bare", R"(<M><Poly type="fan"><V/><V x="1"/><V y="1"/></Poly><Poly><I a="0" b="1" c="2"/></Poly></M>)");
    RefPtr<PolyModel> source = Load("bare");
    ASSERT_EQ(source->Parts().size(), 2u);
    EXPECT_EQ(source->Parts()[1].Type(), PolyTypeIndexed) << "an I child still makes the part indexed";
    EXPECT_EQ(source->Parts()[1].Triangles().Count(), 0);
    DiskFile file;
    ASSERT_EQ(file.Open("Poly/bare.poly", false), S_OK);
    RefPtr<PolyModel> read(new PolyModel);
    // Opening with false reads the compiled file, and the reader accepts a part with zero
    // triangles.
    EXPECT_EQ(read->ReadBinary(&device, &textures, file), S_OK);
    EXPECT_EQ(read->Parts().size(), 2u);
}

TEST_F(PolyModelTest, SampleModelsCompileAndReadBack)
{
    fs::copy(fs::path(VORN2_SOURCE_DIR) / "game" / "Poly", folder.Path() / "Poly");
    // Texture names used by the sample models, added so loads can resolve them.
    textures.known.insert("Tex/Poly/House.png");
    textures.known.insert("Tex/Poly/cursor.png");
    int models = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path() / "Poly")) {
        std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        // The first load compiles from the source and the second reads the compiled file.
        RefPtr<PolyModel> source = Load(name);
        RefPtr<PolyModel> compiled = Load(name);
        // The reader takes what the compiler wrote, or every load would compile again.
        DiskFile file;
        ASSERT_EQ(file.Open("Poly/" + name + ".poly", false), S_OK);
        RefPtr<PolyModel> read(new PolyModel);
        EXPECT_EQ(read->ReadBinary(&device, &textures, file), S_OK);
        EXPECT_EQ(read->Parts().size(), source->Parts().size());
        EXPECT_FALSE(source->Parts().empty());
        EXPECT_EQ(compiled->Parts().size(), source->Parts().size());
        EXPECT_EQ(compiled->Top(), source->Top());
        // The land's objects and the command cursor stand up; the effects' models lie flat.
        const bool standing =
            name == "crystal" || name == "house" || name == "rock" || name == "wall" || name == "cursor";
        if (standing)
            EXPECT_GT(source->Top() - source->Bottom(), 0.01f);
        else
            EXPECT_LT(std::fabs(source->Top() - source->Bottom()), 0.01f);
        ++models;
    }
    // At least two sample models must have been found and checked.
    EXPECT_GE(models, 2);
}

TEST_F(PolyModelTest, CompiledPathReplacesOnlyTheFileExtension)
{
    EXPECT_EQ(PolyModel::CompiledPath("Poly/tree.xml"), "Poly/tree.poly");
    // A dot in a folder name is left alone, and a name without an extension gets .poly appended.
    EXPECT_EQ(PolyModel::CompiledPath("Poly.d/tree"), "Poly.d/tree.poly");
    EXPECT_EQ(PolyModel::CompiledPath("Poly/a.b.xml"), "Poly/a.b.poly");
}

TEST_F(PolyModelTest, ConcurrentCompilesNeverLeaveABrokenFile)
{
    WriteSource("busy", Mixed);
    Load("busy");
    const std::string expected = Compiled("busy");
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::vector<std::thread> writers;
    // Three threads each compile the same source fifteen times while a fourth keeps reading the
    // compiled file.
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([&] {
            for (int i = 0; i < 15; ++i) {
                RefPtr<PolyModel> model(new PolyModel);
                model->LoadXml(&device, &textures, "Poly/busy.xml");
            }
        });
    }
    std::thread reader([&] {
        // The reader has its own texture source, so it shares no map with the writers.
        Textures ownTextures;
        while (!stop) {
            DiskFile file;
            // An open may fail while a writer replaces the file; such a pass is skipped, not
            // counted.
            if (FAILED(file.Open("Poly/busy.poly", false)))
                continue;
            RefPtr<PolyModel> model(new PolyModel);
            if (FAILED(model->ReadBinary(&device, &ownTextures, file)))
                ++badReads;
        }
    });
    for (std::thread& writer : writers)
        writer.join();
    stop = true;
    reader.join();
    // No read saw a partial file, the final file is exactly what one compile writes, and no
    // temporary file remains.
    EXPECT_EQ(badReads, 0);
    EXPECT_EQ(Compiled("busy"), expected);
    EXPECT_FALSE(fs::exists(folder.Path() / "Poly" / "busy.poly.tmp"));
}

TEST_F(PolyModelTest, DrawingSetsStatesPerPartAndRestoresThem)
{
    WriteSource("mixed", Mixed);
    RefPtr<PolyModel> model = Load("mixed");
    // Distinct world, material and shade mode values set before drawing, so the test can see that
    // Draw puts them back.
    GfxMatrix before;
    before.m[3][0] = 9.0f;
    device.SetTransform(GfxTransform::World, before);
    GfxMaterial outer;
    outer.diffuse.r = 0.125f;
    device.SetMaterial(outer);
    device.SetRenderState(GfxRenderState::ShadeMode, GfxShadeGouraud);

    // Position (10,20,30), turn 0.5 and scale 2.
    ASSERT_EQ(model->Draw(device, {10, 20, 30}, 0.5f, 2.0f), S_OK);

    ASSERT_EQ(device.draws.size(), 4u);
    const auto& strip = device.draws[0];
    EXPECT_EQ(strip.primitive, GfxPrimitive::TriangleStrip);
    // Four strip vertices make two triangles: the vertex count minus two.
    EXPECT_EQ(strip.primitiveCount, 2u);
    EXPECT_EQ(strip.shadeMode, GfxShadeFlat);
    EXPECT_EQ(strip.texture, textures.made["Tex/b.png"]);
    EXPECT_EQ(strip.material.diffuse.g, 0.25f);
    // Scale 2, a quarter turn, then the move: (1, 0, 0) lands at (10, 22, 30).
    EXPECT_NEAR(strip.world.m[0][0], 0.0f, 1e-6f);
    // m[0][1] = 2 is the image of +x after the quarter turn and the scale.
    EXPECT_NEAR(strip.world.m[0][1], 2.0f, 1e-6f);
    EXPECT_EQ(strip.world.m[3][1], 20.0f);

    const auto& indexed = device.draws[1];
    EXPECT_EQ(indexed.primitive, GfxPrimitive::TriangleList);
    EXPECT_EQ(indexed.primitiveCount, 3u);
    EXPECT_EQ(indexed.vertexCount, 4u);
    EXPECT_EQ(indexed.shadeMode, GfxShadeGouraud);
    EXPECT_EQ(indexed.texture, textures.made["Tex/b.png"]); // no texture of its own: the one set before
    EXPECT_EQ(device.draws[2].primitive, GfxPrimitive::LineStrip);
    // Two wire vertices make one line segment.
    EXPECT_EQ(device.draws[2].primitiveCount, 1u);
    const auto& fromShared = device.draws[3];
    // The last part has no vertices of its own and draws the three shared ones.
    EXPECT_EQ(fromShared.vertexCount, 3u);
    EXPECT_EQ(fromShared.vertices[1].x, 2.0f);

    // World, material and shade mode are all as they were before Draw.
    EXPECT_EQ(device.GetTransform(GfxTransform::World).m[3][0], 9.0f);
    EXPECT_EQ(device.GetMaterial().diffuse.r, 0.125f);
    EXPECT_EQ(device.GetRenderState(GfxRenderState::ShadeMode), GfxShadeGouraud);

    // Small parts draw nothing; an unknown type fails alone.
    WriteSource("small", R"(<M><Poly type="fan"><V/><V/></Poly><Poly type="wire"><V/></Poly>
      <Poly type="odd"><V/><V/><V/></Poly></M>)");
    device.draws.clear();
    RefPtr<PolyModel> small = Load("small");
    // DrawParts returns S_OK and issues no draw for the two-vertex fan, the one-vertex wire or the
    // odd type.
    EXPECT_EQ(small->DrawParts(device), S_OK);
    EXPECT_TRUE(device.draws.empty());
    MeshBuffer shared;
    // Drawing the odd part directly, with an empty shared buffer, returns E_FAIL.
    EXPECT_EQ(const_cast<PolyPart&>(small->Parts()[2]).Draw(device, shared), E_FAIL);
}

} // namespace
} // namespace vorn2
