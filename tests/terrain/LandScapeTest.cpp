#include "terrain/TerrainTestSupport.h"

#include "platform/MouseEvent.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

namespace vorn2::tests {
namespace {

using LandScapeTest = LandFixture;

TEST_F(LandScapeTest, TriangleAtFollowsTheStaggerOnEvenAndOddRows)
{
    MakeFlat(2, 2);
    const struct {
        float x, y;
        int triangle;
    } cases[] = {
        {10, 5, 0},   {40, 5, 0},   {47, 5, 1},  {24, 47.9f, 0}, {50, 40, 1}, {72, 1, 2},
        {25, 60, 5},  {60, 60, 4},  {47, 95, 5}, {48.2f, 95, 4}, {72, 95, 7},
        {10, 100, -1}, {-10, 5, 0}, {200, 5, -1}, {10, -50, -1},  {1e30f, 5, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(land.TriangleAt(c.x, c.y), c.triangle) << c.x << "," << c.y;
        EXPECT_EQ(land.Grid().TriangleAt(c.x, c.y), c.triangle) << c.x << "," << c.y;
    }
}

TEST_F(LandScapeTest, WalkRectangleIsTheFullyCoveredPartLessHalfACell)
{
    MakeFlat(2, 2);
    const RectF walk = land.Grid().WalkRect();
    EXPECT_EQ(walk.left, 24);
    EXPECT_EQ(walk.top, 24);
    EXPECT_EQ(walk.right, 96);
    EXPECT_EQ(walk.bottom, 72);
    EXPECT_TRUE(land.Grid().ContainsCircle(40, 40, 16));
    EXPECT_FALSE(land.Grid().ContainsCircle(40, 40, 17));
    EXPECT_EQ(land.GetCentre().x, 48);
    EXPECT_EQ(land.GetCentre().y, 48);
}

// The bounds reach the last vertex of the odd rows, half a cell right of
// the even rows' last one.
TEST_F(LandScapeTest, BoundsCoverEveryVertex)
{
    for (const auto& [w, h] : {std::pair{2, 1}, std::pair{1, 1}, std::pair{3, 4}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        MakeFlat(w, h);
        const RectF bounds = land.Bounds();
        float right = 0.0f;
        float bottom = 0.0f;
        const MeshVertex* v = land.Vertices().Vertices();
        for (int i = 0; i < land.VertexCount(); ++i) {
            EXPECT_GE(v[i].x, bounds.left);
            EXPECT_GE(v[i].y, bounds.top);
            right = std::max(right, v[i].x);
            bottom = std::max(bottom, v[i].y);
        }
        EXPECT_EQ(bounds.right, right);
        EXPECT_EQ(bounds.bottom, bottom);
    }
}

// A plane all but standing on edge gives an infinite height; a pan over it
// leaves the camera where it was rather than at an infinite height.
TEST_F(LandScapeTest, PanningNeverGivesTheCameraANonFiniteHeight)
{
    MakeFlat(2, 1);
    ASSERT_EQ(land.Save("Land/Edge.lnd"), S_OK);
    std::ifstream in(folder.Path() / "Land/Edge.lnd", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 377u);
    const float plane[4] = {0.0f, 0.0f, std::numeric_limits<float>::denorm_min(), -1.0f};
    for (size_t offset = 268; offset < 332; offset += sizeof plane)
        std::memcpy(bytes.data() + offset, plane, sizeof plane); // the four planes
    folder.Write("Land/Edge.lnd", bytes);
    ASSERT_EQ(land.Load("Land/Edge.lnd"), S_OK);
    ASSERT_TRUE(std::isinf(land.HeightAt(48, 24)));

    display.SetBounds(land.Bounds());
    display.SetTarget(48, 24, 0);
    MouseEvent event;
    event.type = MouseEventType::RightDown;
    ASSERT_TRUE(land.OnMouse(display, event));
    event.type = MouseEventType::Move; // in place: the target stays over the steep plane
    event.prevX = event.x = 320;
    event.prevY = event.y = 240;
    ASSERT_TRUE(land.OnMouse(display, event));
    EXPECT_TRUE(std::isfinite(display.Target().x));
    EXPECT_TRUE(std::isfinite(display.Target().y));
    EXPECT_EQ(display.Target().z, 0.0f);
}

// Heights from the planes match the surface through the three corners of
// the triangle under the point, on a land with random heights.
TEST_F(LandScapeTest, HeightAtInterpolatesTheTriangleUnderThePoint)
{
    MakeFlat(6, 5);
    SeedRandom(7);
    land.RandomHeights(40, 40);
    const MeshVertex* v = land.Vertices().Vertices();
    for (int i = 0; i < 200; ++i) {
        const float x = 24.0f + static_cast<float>(Random() % 2400) / 10.0f;
        const float y = static_cast<float>(Random() % 2400) / 10.0f;
        const int t = land.TriangleAt(x, y);
        ASSERT_GE(t, 0);
        const MeshTriangle& tri = land.Triangles().Triangles()[t];
        const MeshVertex &a = v[tri.a], &b = v[tri.b], &c = v[tri.c];
        const float det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        const float wa = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / det;
        const float wb = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / det;
        const float wc = 1.0f - wa - wb;
        EXPECT_GE(std::min({wa, wb, wc}), -1e-4f) << x << "," << y;
        EXPECT_NEAR(land.HeightAt(x, y), wa * a.z + wb * b.z + wc * c.z, 1e-2f) << x << "," << y;
    }
    EXPECT_EQ(land.HeightAt(-100, -100), 0.0f);
}

TEST_F(LandScapeTest, ParsePositionAddsTheGroundHeight)
{
    MakeFlat(4, 4);
    land.RaiseVertex(land.NearestVertex({96, 96, 0}), 30.0f);
    const float ground = land.HeightAt(100, 90);
    ASSERT_GT(ground, 0.0f);
    const struct {
        const char* text;
        Vec3 expected;
    } cases[] = {
        {"100/50", {100, 50, land.HeightAt(100, 50)}},
        {"100/90/20", {100, 90, ground + 20}},
        {"", {0, 0, land.HeightAt(0, 0)}},
        {"abc/x/y", {0, 0, land.HeightAt(0, 0)}},
        {"100//5", {100, 0, land.HeightAt(100, 0) + 5}},
    };
    for (const auto& c : cases) {
        const Vec3 p = land.ParsePosition(c.text);
        EXPECT_TRUE(p.Equal(c.expected)) << c.text << ": " << p.x << "/" << p.y << "/" << p.z;
    }
}

TEST_F(LandScapeTest, ChangesCountOnlyOnceTheyAreHalfASecondOld)
{
    services.now = 1000.0;
    MakeFlat(2, 2);
    ASSERT_EQ(land.Load("Field/2/2"), S_OK);
    const struct {
        double now, since;
        bool changed;
    } cases[] = {{1000, 900, false}, {1499, 900, false}, {1500, 900, true}, {1500, 1000, false}};
    for (const auto& c : cases) {
        services.now = c.now;
        EXPECT_EQ(land.IsChangedSince(c.since), c.changed) << c.now << " " << c.since;
    }
}

class LandObjectTest : public LandFixture {
protected:
    void SetUp() override
    {
        LandFixture::SetUp();
        services.AddModel("wall", SquareModelXml(10));
        MakeFlat(10, 10);
    }

    bool Place(const std::string& attributes)
    {
        XmlNode element;
        const std::string name = attributes.find("name=") == std::string::npos ? "name=\"wall\" " : "";
        EXPECT_TRUE(SUCCEEDED(element.LoadXml("<Poly " + name + attributes + "/>")));
        return land.PlaceObject(element);
    }
};

TEST_F(LandObjectTest, FootprintHitGrowsByTheCircleInModelUnits)
{
    LandObject::Placement placement;
    placement.position = {200, 200, 0};
    placement.scale = 2.0f;
    RefPtr<LandObject> object = land.AddPolyObject("wall", placement.position, 0.0f, 2.0f);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->Radius(), std::sqrt(200.0f));
    const struct {
        Vec3 point;
        float radius;
        bool hit;
    } cases[] = {
        {{222, 200, 0}, 4, true},   // 11 model units out, 2 of radius: 9 < 10
        {{222, 200, 0}, 1.9f, false},
        {{219.9f, 200, 0}, 0, true},
        {{220, 200, 0}, 0, false},  // the far edges are open
        {{180, 200, 0}, 0, true},   // the near edges are closed
        {{200, 200, 40}, 0, false}, // under the footprint but out of 3D reach (28.3)
        {{200, 200, 28}, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(object->Hit(c.point, c.radius), c.hit) << c.point.x << "," << c.point.z << " r " << c.radius;
}

TEST_F(LandObjectTest, MatricesScaleThenTiltThenTurnThenMove)
{
    land.RaiseVertex(land.NearestVertex({240, 240, 0}), 10.0f);
    const float ground = land.HeightAt(240, 240);
    ASSERT_TRUE(Place("type=\"block\" x=\"240\" y=\"240\" z=\"5\" scale=\"-3\" angle=\"90\" dir=\"0.5\""));
    const LandObject& object = *land.BlockObjects().Objects()[0];
    EXPECT_EQ(object.Scale(), 1.0f);
    EXPECT_FLOAT_EQ(object.Position().z, ground + 5);
    // Model +y tilts a quarter turn about x to +z; model +x turns half a
    // half-turn about z to +y.
    const Vec3 up = object.World().TransformCoord({0, 10, 0});
    EXPECT_NEAR(up.x, 240, 1e-3f);
    EXPECT_NEAR(up.y, 240, 1e-3f);
    EXPECT_NEAR(up.z, ground + 15, 1e-3f);
    const Vec3 side = object.World().TransformCoord({10, 0, 0});
    EXPECT_NEAR(side.x, 240, 1e-3f);
    EXPECT_NEAR(side.y, 250, 1e-3f);
    const Vec3 back = object.InverseWorld().TransformCoord(side);
    EXPECT_NEAR(back.x, 10, 1e-3f);
    EXPECT_NEAR(back.y, 0, 1e-3f);

    ASSERT_TRUE(Place("x=\"100\" y=\"100\" scale=\"2\""));
    EXPECT_EQ(land.OtherObjects().Objects()[0]->Scale(), 2.0f);
}

TEST_F(LandObjectTest, TypeChoosesTheListAndDeleteMeasuresIn3D)
{
    EXPECT_TRUE(Place("type=\"block\" x=\"100\" y=\"100\""));
    EXPECT_TRUE(Place("type=\"glass\" x=\"100\" y=\"150\""));
    EXPECT_TRUE(Place("type=\"bridge\" x=\"150\" y=\"100\""));
    EXPECT_TRUE(Place("type=\"Block\" x=\"150\" y=\"150\""));
    EXPECT_FALSE(Place("type=\"block\" name=\"missing\" x=\"1\" y=\"1\""));
    EXPECT_EQ(land.BlockObjects().Count(), 1);
    EXPECT_EQ(land.GlassObjects().Count(), 1);
    EXPECT_EQ(land.BridgeObjects().Count(), 1);
    EXPECT_EQ(land.OtherObjects().Count(), 1);

    // Blocking objects first, then glass; bridges and others never block.
    EXPECT_EQ(land.HitObject({100, 100, 0}, 0).Get(), land.BlockObjects().Objects()[0].Get());
    EXPECT_EQ(land.HitObject({100, 150, 0}, 0).Get(), land.GlassObjects().Objects()[0].Get());
    EXPECT_FALSE(land.HitObject({150, 100, 0}, 0));

    // Two overlapping objects at one point go together.
    EXPECT_TRUE(Place("type=\"block\" x=\"105\" y=\"100\""));
    XmlNode remove;
    ASSERT_TRUE(SUCCEEDED(remove.LoadXml("<Poly type=\"delete\" x=\"102\" y=\"100\" z=\"0\"/>")));
    services.now = 50;
    EXPECT_TRUE(land.PlaceObject(remove));
    EXPECT_EQ(land.BlockObjects().Count(), 0);
    EXPECT_EQ(land.ModificationTime(), 50);
    EXPECT_FALSE(land.PlaceObject(remove));

    // An object on ground 60 high is out of reach of a point at height 0.
    land.RaiseVertex(land.NearestVertex({240, 192, 0}), 60.0f);
    ASSERT_TRUE(Place("x=\"240\" y=\"192\""));
    ASSERT_FLOAT_EQ(land.OtherObjects().Objects()[1]->Position().z, 60.0f);
    EXPECT_EQ(land.RemoveObjectsAt({240, 192, 0}), 0);
    EXPECT_EQ(land.RemoveObjectsAt({240, 192, 60}), 1);

    RefPtr<LandObject> stranger(new LandObject);
    EXPECT_EQ(land.RemoveObject(stranger.Get()), 0);
    RefPtr<LandObject> glass = land.GlassObjects().Objects()[0];
    EXPECT_EQ(land.RemoveObject(glass.Get()), 1);
    EXPECT_EQ(land.GlassObjects().Count(), 0);
}

TEST_F(LandObjectTest, PassabilityAndSweepStopBeforeObjectsAndEdges)
{
    ASSERT_TRUE(Place("type=\"block\" x=\"240\" y=\"200\""));
    const struct {
        Vec3 point;
        bool passable;
    } cases[] = {
        {{100, 100, 0}, true},
        {{235, 200, 0}, false}, // on the object
        {{226, 200, 0}, false}, // within the object radius 5 of its footprint
        {{224, 200, 0}, true},
        {{200, 200, 0}, true},
        {{40, 100, 0}, false},  // within 48 of the left edge of the walk rectangle
        {{72, 100, 0}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(land.IsPassable(c.point, 5, 48), c.passable) << c.point.x << "," << c.point.y;

    // Steps of 16 toward the object: 200 and 216 are free, 232 is blocked.
    const Vec3 swept = land.SweepTo({300, 200, 0}, {200, 200, 0}, 5);
    EXPECT_FLOAT_EQ(swept.x, 216);
    EXPECT_FLOAT_EQ(swept.y, 200);
    EXPECT_EQ(swept.z, land.HeightAt(216, 200));
    // Target equal to the start: the target on the ground.
    land.RaiseVertex(land.NearestVertex({100, 100, 0}), 12.0f);
    const Vec3 same = land.SweepTo({100, 100, 50}, {100, 100, 50}, 5);
    EXPECT_EQ(same.z, land.HeightAt(100, 100));
    // A free line reaches the target exactly.
    const Vec3 free = land.SweepTo({150, 130, 0}, {100, 100, 0}, 5);
    EXPECT_EQ(free.x, 150);
    EXPECT_EQ(free.y, 130);
}

// Walks toward targets however far, or in no direction at all, end on the
// land; on a land of 10 x 10 cells the walk rectangle is (24, 24, 480, 456).
TEST_F(LandScapeTest, SweepsTowardTargetsBeyondAnyLandEndOnIt)
{
    MakeFlat(10, 10);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3 from{200, 200, 0};
    const struct {
        Vec3 target;
        float x, y;
    } cases[] = {
        {{1e20f, 200, 0}, 424, 200},        // the last step that keeps 48 inside the right edge
        {{-3e38f, 200, 0}, 72, 200},        // its length overflows a float
        {{3e38f, 3e38f, 0}, 403.65f, 403.65f},
        {{inf, 200, 0}, 200, 200},          // no direction: the walk stays at its start
        {{nan, nan, 0}, 200, 200},
        {{300, 250, 0}, 300, 250},
    };
    for (const auto& c : cases) {
        const Vec3 swept = land.SweepTo(c.target, from, 5);
        EXPECT_NEAR(swept.x, c.x, 0.01f) << c.target.x << "," << c.target.y;
        EXPECT_NEAR(swept.y, c.y, 0.01f) << c.target.x << "," << c.target.y;
    }
}

// Placements farther off the land than it is wide or high (456), or at no
// number, come onto it; those nearer its edges stay. A land without a walk
// area moves only the infinities and NaN.
TEST_F(LandScapeTest, PlacementsFarOffTheLandAreBroughtOntoIt)
{
    MakeFlat(10, 10);
    BattleLand none{&services};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const LandScape& on;
        Vec3 point;
        float x, y;
    } cases[] = {
        {land, {200, 300, 0}, 200, 300},
        {land, {-432, 912, 0}, -432, 912},
        {land, {-433, 913, 0}, 24, 456},
        {land, {1e38f, -1e38f, 0}, 480, 24},
        {land, {inf, -inf, 0}, 480, 24},
        {land, {nan, 300, 0}, 252, 300},
        {none, {200, 1e38f, 0}, 200, 1e38f},
        {none, {inf, nan, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        const Vec3 placed = c.on.PlacementPoint(c.point);
        EXPECT_EQ(placed.x, c.x) << c.point.x << "," << c.point.y;
        EXPECT_EQ(placed.y, c.y) << c.point.x << "," << c.point.y;
    }
}

// Move types read the land type under a point through the grid.
TEST_F(LandScapeTest, MoveTypeFactorsFollowThePaintedGround)
{
    folder.Write("Data/MovType.xml",
                 "<M><MoveType name=\"walk\" default=\"0.5\"><Mov name=\"rock\" mov=\"0\"/>"
                 "<Mov name=\"sand\" mov=\"0.2\" dmg=\"2\" unradar=\"1\"/></MoveType></M>");
    ASSERT_EQ(services.types.LoadMoveTypes("Data/MovType.xml"), S_OK);
    MakeFlat(2, 2);
    land.EditState().SelectChip(2, "", services.types);
    ASSERT_TRUE(land.SetTriangleType(device, 0));
    land.EditState().SelectChip(7, "", services.types);
    ASSERT_TRUE(land.SetTriangleType(device, 5));
    const MoveType& walk = services.types.FindMoveType("walk");
    const struct {
        float x, y;
        float mov, dmg;
        int unradar;
    } cases[] = {{10, 5, 0, 1, 0}, {47, 5, 0.5f, 1, 0}, {25, 60, 0.2f, 2, 1}, {10, 100, 0.5f, 1, 0}};
    for (const auto& c : cases) {
        const MoveEntry& entry = walk.Entry(land.Grid().TypeAt(c.x, c.y));
        EXPECT_EQ(entry.mov, c.mov) << c.x << "," << c.y;
        EXPECT_EQ(entry.dmg, c.dmg) << c.x << "," << c.y;
        EXPECT_EQ(entry.unradar, c.unradar) << c.x << "," << c.y;
    }
}

TEST_F(LandScapeTest, DrawsOneIndexedListPerTexturedGroupAndRestoresItsStates)
{
    MakeFlat(2, 2);
    land.EditState().SelectChip(2, "", services.types);
    ASSERT_TRUE(land.SetTriangleType(device, 3));
    land.EditState().SelectChip(9, "untextured", services.types);
    services.missingTextures = true;
    ASSERT_TRUE(land.SetTriangleType(device, 4));

    Display noDevice;
    EXPECT_EQ(land.Draw(noDevice), E_POINTER);

    device->SetRenderState(GfxRenderState::CullMode, GfxCullNone);
    device->SetRenderState(GfxRenderState::Lighting, 0);
    device->SetStageState(0, GfxStageState::AddressU, GfxAddressClamp);
    device->SetStageState(0, GfxStageState::AddressV, GfxAddressMirror);
    device->ClearRecords();
    ASSERT_EQ(land.Draw(display), S_OK);
    ASSERT_EQ(device->Draws().size(), 2u); // grass and rock; the untextured group is skipped
    const NullGfxDraw& grass = device->Draws()[0];
    EXPECT_EQ(grass.primitive, GfxPrimitive::TriangleList);
    EXPECT_EQ(grass.primitiveCount, 6u);
    EXPECT_EQ(grass.indices.size(), 18u);
    EXPECT_EQ(device->Draws()[1].primitiveCount, 1u);
    EXPECT_EQ(device->GetRenderState(GfxRenderState::CullMode), GfxCullNone);
    EXPECT_EQ(device->GetRenderState(GfxRenderState::Lighting), 0u);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::AddressU), GfxAddressClamp);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::AddressV), GfxAddressMirror);
    const std::vector<std::string> calls = device->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetRenderState CullMode"), calls.end());
}

} // namespace
} // namespace vorn2::tests
