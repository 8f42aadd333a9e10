/*
 * Tests BattleLand's flat creation from size texts, its script path rule, vertex raising with the
 * slope limit, and the editor's height, paint, flood-fill and random-height operations. Each test
 * rebuilds the land with MakeFlat and reads vertices, triangles, land types and groups back
 * through the land's accessors. EditorTest adds helpers that build mouse events aimed at a vertex.
 * The random-height test reseeds the shared generator, so the expected heights can be replayed
 * from the same stream of numbers.
 */
#include "platform/MouseEvent.h"
#include "base/Text.h"
#include "platform/Random.h"
#include "terrain/TerrainTestSupport.h"

namespace vorn2::tests {
namespace {

using BattleLandTest = LandFixture;

// Copies a buffer's triangles into a vector so that whole meshes compare with EXPECT_EQ; an empty
// buffer gives an empty vector.
std::vector<MeshTriangle> TrianglesOf(const MeshBuffer& mesh)
{
    return {mesh.Triangles(), mesh.Triangles() + mesh.Count()};
}

TEST_F(BattleLandTest, FlatLandLaysOutTheStaggeredGrid)
{
    // Two cells across and one down give two rows of three vertices, 6 in all, and four triangles;
    // the row below is shifted half a cell, so up and down triangles alternate.
    MakeFlat(2, 1);
    EXPECT_EQ(land.VertexCount(), 6);
    EXPECT_EQ(TrianglesOf(land.Triangles()),
              (std::vector<MeshTriangle>{{0, 1, 3}, {3, 1, 4}, {1, 2, 4}, {4, 2, 5}}));
    // Every triangle starts as type 1, and all of them sit in the single "grass" group.
    EXPECT_EQ(land.LandTypes(), (std::vector<int16_t>{1, 1, 1, 1}));
    ASSERT_EQ(land.Groups().size(), 1u);
    EXPECT_EQ(TrianglesOf(land.Groups().at("grass").triangles), TrianglesOf(land.Triangles()));
    // A flat land's planes have c = 1 and d = 0, which makes z = 0 everywhere.
    for (const LandPlane& plane : land.Planes()) {
        EXPECT_EQ(plane.c, 1.0f);
        EXPECT_EQ(plane.d, 0.0f);
    }
    EXPECT_EQ(services.progress.front(), Utf8ToCp932("LandScape 作成中・・・"));

    // One cell across and two down: vertex 2 starts row 1, shifted half the 48-wide cell to x 24
    // at y 48, and u follows x in cells (24 / 48 = 0.5).
    MakeFlat(1, 2);
    const MeshVertex* v = land.Vertices().Vertices();
    EXPECT_EQ(v[2].x, 24);
    EXPECT_EQ(v[2].y, 48);
    EXPECT_EQ(v[2].u, 0.5f);
    EXPECT_EQ(v[2].v, 1.0f);
    // The next vertex of the row is a whole cell on, at 72 = 24 + 48, with u 1.5.
    EXPECT_EQ(v[3].x, 72);
    EXPECT_EQ(v[3].u, 1.5f);
    // Row 1's shift flips which diagonal splits its cell, so its triangles differ in shape from
    // row 0's.
    EXPECT_EQ(land.Triangles().Triangles()[2], (MeshTriangle{2, 3, 5}));
    EXPECT_EQ(land.Triangles().Triangles()[3], (MeshTriangle{4, 2, 5}));
}

// A failed load keeps the header and path of the last good one, which is why each rejected case
// repeats Big's values. Columns are twice the width, so 10 gives 20 and 255 gives 510. A size of 0
// or -3 with cell 0 still builds 1 x 1 cells of 48. A width or height of 256 is refused, and so is
// a huge width or height.
TEST_F(BattleLandTest, CreationTextsMakeFlatLandsUnderLand)
{
    const struct {
        const char* text;
        HRESULT result;
        int cols, rows;
        float cell;
        const char* path;
    } cases[] = {
        {"Field/10/8", S_OK, 20, 8, 48, "Land/Field.lnd"},
        {"x/0/-3/0/0", S_OK, 2, 1, 48, "Land/x.lnd"},
        {"Big/3/2/64/64", S_OK, 6, 2, 64, "Land/Big.lnd"},
        {"Two/5", E_INVALIDARG, 6, 2, 64, "Land/Big.lnd"},
        {"..\\up/2/2", E_INVALIDARG, 6, 2, 64, "Land/Big.lnd"},
        {"Huge/256/256", E_INVALIDARG, 6, 2, 64, "Land/Big.lnd"},
        {"Huge/2147483647/1", E_INVALIDARG, 6, 2, 64, "Land/Big.lnd"},
        {"Huge/1/2147483647", E_INVALIDARG, 6, 2, 64, "Land/Big.lnd"},
        {"Widest/255/255", S_OK, 510, 255, 48, "Land/Widest.lnd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(land.Load(c.text), c.result) << c.text;
        EXPECT_EQ(land.Header().cols, c.cols) << c.text;
        EXPECT_EQ(land.Header().rows, c.rows) << c.text;
        EXPECT_EQ(land.Header().cellWidth, c.cell) << c.text;
        EXPECT_EQ(land.Path(), c.path) << c.text;
    }
    // A null creation text is refused like a malformed one.
    EXPECT_EQ(land.Load(nullptr), E_INVALIDARG);
}

TEST_F(BattleLandTest, ScriptLandPathsStayInsideLand)
{
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {
        {"Land/a.lnd", true},        {"land\\sub\\a.lnd", true}, {"Land/../System/a.lnd", false},
        {"/Land/a.lnd", false},      {"C:Land/a.lnd", false},    {"Other/a.lnd", false},
        {"a.lnd", false},            {"Land/", false},           {"\\Land\\a.lnd", false},
    };
    // Only relative paths under Land, in either case and with either slash, that name a file pass;
    // a parent step, a root, a drive or a bare folder fails.
    for (const auto& c : cases)
        EXPECT_EQ(IsScriptLandPath(c.path), c.allowed) << c.path;
    // A refused load leaves the 2 x 2 land in place, with its 4 columns.
    MakeFlat(2, 2);
    EXPECT_EQ(land.Load("../outside.lnd"), E_INVALIDARG);
    EXPECT_EQ(land.Header().cols, 4);
}

TEST_F(BattleLandTest, RaisingAVertexPullsItsNeighboursToTheSlopeLimit)
{
    MakeFlat(8, 8);
    // The 8 x 8 land is 9 vertices wide, so this index is row 4, column 4.
    const int centre = 4 * 9 + 4; // row 4, column 4
    // Heights fall by 48 per ring from the raised vertex: 100, then 100 - 48 = 52, then 52 - 48 =
    // 4. Vertices farther out stay at 0.
    EXPECT_EQ(land.RaiseVertex(centre, 100.0f), 7);
    EXPECT_EQ(VertexZ(centre), 100.0f);
    // Ring 1 at 52, ring 2 at 4, the rest untouched.
    for (int v : {3 * 9 + 3, 3 * 9 + 4, 4 * 9 + 3, 4 * 9 + 5, 5 * 9 + 3, 5 * 9 + 4})
        EXPECT_EQ(VertexZ(v), 52.0f) << v;
    for (int v : {2 * 9 + 3, 4 * 9 + 2, 4 * 9 + 6, 6 * 9 + 4})
        EXPECT_EQ(VertexZ(v), 4.0f) << v;
    for (int v : {0, 4 * 9 + 1, 4 * 9 + 7, 8 * 9 + 8})
        EXPECT_EQ(VertexZ(v), 0.0f) << v;
    // Heights follow the moved vertices.
    const MeshVertex& top = land.Vertices().Vertices()[centre];
    // One unit from the vertex on a slope of 48 per 48 units, the plane gives about 99.
    EXPECT_NEAR(land.HeightAt(top.x, top.y + 1.0f), 99.0f, 1e-3f);
    // A zero amount and vertex indices outside [0, VertexCount) move nothing and return 0.
    EXPECT_EQ(land.RaiseVertex(centre, 0.0f), 0);
    EXPECT_EQ(land.RaiseVertex(-1, 5.0f), 0);
    EXPECT_EQ(land.RaiseVertex(land.VertexCount(), 5.0f), 0);
}

TEST_F(BattleLandTest, LargeRaisesSpreadAsAConeAroundTheVertex)
{
    MakeFlat(40, 40);
    // 40 cells give 41 vertices per row; this is row 20, column 20.
    const int centre = 20 * 41 + 20;
    // The raise is 40 slope steps high, so the cone reaches the land's edges.
    land.RaiseVertex(centre, 48.0f * 40);
    EXPECT_EQ(VertexZ(centre), 48.0f * 40);
    // 20 rows up and 20 columns left is 30 steps away.
    EXPECT_EQ(VertexZ(0), 48.0f * 10);
    // One row up is a single step: 48 * 39.
    EXPECT_EQ(VertexZ(centre - 41), 48.0f * 39);
}

class EditorTest : public LandFixture {
protected:
    // Builds a mouse event of the given type at a ground point; leftDown marks a drag with the
    // button held.
    MouseEvent At(MouseEventType type, const Vec3& ground, bool leftDown = false)
    {
        MouseEvent event;
        event.type = type;
        event.ground = ground;
        event.leftDown = leftDown;
        return event;
    }
    // Gives a ground point at height 0, half a unit along y from the vertex; the editor resolves
    // it back to that vertex.
    Vec3 VertexPoint(int vertex) const
    {
        const MeshVertex& v = land.Vertices().Vertices()[vertex];
        return {v.x, v.y + 0.5f, 0};
    }
};

TEST_F(EditorTest, HeightModePicksAndDragsWithinTheSlopeLimit)
{
    MakeFlat(6, 6);
    // The 6 x 6 land is 7 vertices wide: high is (2,2), low (2,3), below (3,3) and level (1,3).
    const int high = 2 * 7 + 2;
    const int low = 2 * 7 + 3;
    const int below = 3 * 7 + 3;
    const int level = 1 * 7 + 3;
    land.AddHeight(high, 30.0f);
    land.AddHeight(below, -20.0f);
    land.AddHeight(level, 10.0f);
    land.EditState().SetHeightMode();
    // Left-down in height mode picks the height under the cursor, here 30.
    EXPECT_TRUE(land.ApplyEdit(device, At(MouseEventType::LeftDown, VertexPoint(high)), false));
    EXPECT_EQ(land.EditState().pickedHeight, 30.0f);
    // Dragging onto low sets it to 30 and pulls below up to 30 - 48 = -18; level, at 20 below, is
    // within the limit and stays at 10.
    EXPECT_TRUE(land.ApplyEdit(device, At(MouseEventType::Move, VertexPoint(low), true), false));
    EXPECT_EQ(VertexZ(low), 30.0f);
    EXPECT_EQ(VertexZ(below), -18.0f);
    EXPECT_EQ(VertexZ(level), 10.0f);
}

TEST_F(EditorTest, ShiftDragSetsTheHeightAndReplanes)
{
    MakeFlat(6, 6);
    const int vertex = 3 * 7 + 3;
    land.EditState().SetHeightMode();
    land.EditState().pickedHeight = 100.0f;
    // With shift held, the drag sets the picked height exactly; the neighbours are not pulled.
    EXPECT_TRUE(land.ApplyEdit(device, At(MouseEventType::Move, VertexPoint(vertex), true), true));
    EXPECT_EQ(VertexZ(vertex), 100.0f);
    EXPECT_EQ(VertexZ(vertex + 1), 0.0f); // no pull on the neighbours
    const MeshVertex& v = land.Vertices().Vertices()[vertex];
    // The planes are rebuilt, so the height next to the vertex is near 100, and the vertex normal
    // now tilts.
    EXPECT_NEAR(land.HeightAt(v.x, v.y + 0.01f), 100.0f, 0.1f);
    EXPECT_LT(v.nz, 1.0f);
}

TEST_F(EditorTest, ShiftWheelRaisesOneVertexByTheHeightStep)
{
    MakeFlat(6, 6);
    const int vertex = 3 * 7 + 3;
    land.EditState().SetEditMode();
    // Shift turns the wheel into a raise of one vertex: three steps reach 18, so each step is 6.
    services.shift = true;
    for (int i = 0; i < 3; ++i) {
        MouseEvent wheel = At(MouseEventType::WheelUp, VertexPoint(vertex));
        EXPECT_TRUE(land.OnMouse(display, wheel));
    }
    EXPECT_EQ(VertexZ(vertex), 18.0f);
    EXPECT_EQ(VertexZ(vertex + 1), 0.0f);
    services.shift = false;
    MouseEvent plain = At(MouseEventType::WheelUp, VertexPoint(vertex));
    // Without shift the wheel is not handled here and nothing moves.
    EXPECT_FALSE(land.OnMouse(display, plain));
    EXPECT_EQ(VertexZ(vertex), 18.0f);
}

TEST_F(EditorTest, FloodFillPaintsTheWholeRegionOnce)
{
    MakeFlat(4, 3);
    // Chip 2 selects the type named "rock".
    land.EditState().SelectChip(2, "", services.types);
    EXPECT_EQ(land.EditState().chipName, "rock");
    // All 24 triangles of the 4 x 3 land are type 1 and joined, so one fill from triangle 5
    // repaints all of them; a second fill finds no grass to change.
    EXPECT_EQ(land.FloodFill(device, 5), 24);
    EXPECT_EQ(land.FloodFill(device, 5), 0);
    EXPECT_EQ(land.LandTypes(), std::vector<int16_t>(24, 2));
    ASSERT_EQ(land.Groups().size(), 1u); // the emptied grass group is gone
    EXPECT_EQ(land.Groups().at("rock").triangles.Count(), 24);

    // With chip 0 selected, neither a fill nor a click paints anything.
    land.EditState().SelectChip(0, "", services.types);
    EXPECT_EQ(land.FloodFill(device, 5), 0);
    EXPECT_FALSE(land.ApplyEdit(device, At(MouseEventType::LeftDown, {30, 10, 0}), false));
    EXPECT_EQ(land.LandTypes()[0], 2);
}

TEST_F(EditorTest, PaintingMovesATriangleBetweenGroupsWithoutLosingIt)
{
    MakeFlat(2, 2);
    land.EditState().SelectChip(7, "", services.types);
    EXPECT_EQ(land.EditState().chipName, "sand");
    // The point (10, 5) lies in triangle 0, which moves from grass (now 7 of 8) into a new sand
    // group.
    EXPECT_TRUE(land.ApplyEdit(device, At(MouseEventType::LeftDown, {10, 5, 0}), false));
    EXPECT_EQ(land.LandTypes()[0], 7);
    EXPECT_EQ(TrianglesOf(land.Groups().at("sand").triangles), (std::vector<MeshTriangle>{{0, 1, 3}}));
    EXPECT_EQ(land.Groups().at("grass").triangles.Count(), 7);

    // No device for the new group's buffer: the paint fails, the triangle stays.
    land.EditState().SelectChip(2, "", services.types);
    // Painting into a group that does not yet exist needs the device for its buffer; without one
    // the paint fails and changes nothing.
    EXPECT_FALSE(land.SetTriangleType(nullptr, 1));
    EXPECT_EQ(land.LandTypes()[1], 1);
    EXPECT_EQ(land.Groups().count("rock"), 0u);
    EXPECT_EQ(land.Groups().at("grass").triangles.Count(), 7);

    // Seventeen triangles into one group grow its list past 16.
    MakeFlat(3, 3);
    land.EditState().SelectChip(3, "", services.types);
    for (int t = 0; t < 17; ++t)
        ASSERT_TRUE(land.SetTriangleType(device, t)) << t;
    EXPECT_EQ(land.Groups().at("sand").triangles.Count(), 17);
    // Passing 16 doubles the capacity to 32.
    EXPECT_EQ(land.Groups().at("sand").triangles.Capacity(), 32);
    EXPECT_EQ(land.Groups().at("grass").triangles.Count(), 1);
}

TEST_F(EditorTest, ChipNumbersAreReadAsUnsignedBytes)
{
    const struct {
        const char* text;
        uint8_t number;
    } cases[] = {{"2", 2}, {"258", 2}, {"-1", 255}, {"abc", 0}};
    // The number is taken modulo 256: 258 gives 2, -1 gives 255, and text that is not a number
    // gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(LandEditState::ParseChipNumber(c.text), c.number) << c.text;
}

// Count times a random vertex rises, however few vertices the land has;
// only a count far above any use is capped.
TEST_F(EditorTest, RandomHeightsFromAFixedSeed)
{
    const struct {
        int n, m;
        int64_t raises; // at most; the exact count comes from the stream
    } cases[] = {{3, 5, 5}, {500, 500, 500}, {1000000000, 1000000000, BattleLand::MaxRandomRaises}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " to " + std::to_string(c.m));
        MakeFlat(4, 4);
        SeedRandom(1234);
        // Replays the draws RandomHeights makes: the raise count is n, plus one draw in [0, m - n]
        // when m > n, capped at the case's limit.
        const int64_t count = std::min<int64_t>(c.n + (c.m > c.n ? Random() % (c.m - c.n + 1) : 0), c.raises);
        std::vector<float> expected(25, 0.0f);
        for (int64_t i = 0; i < count; ++i) {
            // Each raise takes one draw for one of the 25 vertices and one draw for an amount of 0
            // to 4 steps of 6.
            const int vertex = Random() % 25;
            expected[static_cast<size_t>(vertex)] += static_cast<float>(Random() % 5) * 6.0f;
        }
        // Saves the next number, to check below that RandomHeights drew exactly as many numbers as
        // the replay.
        const int after = Random();
        SeedRandom(1234);
        EXPECT_TRUE(land.RandomHeights(c.n, c.m));
        for (int v = 0; v < 25; ++v)
            EXPECT_EQ(VertexZ(v), expected[static_cast<size_t>(v)]) << v;
        EXPECT_EQ(Random(), after) << "as many numbers drawn";
        // The planes are rebuilt after the raises, so HeightAt matches triangle 0's surface.
        EXPECT_EQ(land.HeightAt(24, 1), land.HeightOnTriangle(24, 1, 0));
    }

    // A land without vertices is left alone.
    BattleLand empty(&services);
    empty.Init(device);
    EXPECT_TRUE(empty.RandomHeights(5, 5));
    EXPECT_EQ(empty.VertexCount(), 0);
}

TEST_F(EditorTest, CursorTriangleIsDrawnWhileEditing)
{
    MakeFlat(2, 2);
    land.EditState().SetEditMode();
    MouseEvent move = At(MouseEventType::Move, {60, 60, 0});
    // In edit mode a move records the triangle under the cursor, here triangle 4.
    land.OnMouse(display, move);
    EXPECT_EQ(land.CursorTriangle(), 4);
    device->ClearRecords();
    ASSERT_EQ(land.Draw(display), S_OK);
    // The one grass group is drawn first; the second draw is the single cursor triangle, with the
    // cursor texture.
    ASSERT_EQ(device->Draws().size(), 2u);
    EXPECT_EQ(device->Draws()[1].primitiveCount, 1u);
    EXPECT_EQ(services.texturePaths.back(), "Tex/Poly/cursor.png");
}

} // namespace
} // namespace vorn2::tests
