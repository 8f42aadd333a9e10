#include "terrain/PathFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/terrain/TerrainTestSupport.h"

namespace vorn2 {

std::ostream& operator<<(std::ostream& out, const Vec3& v)
{
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

namespace {

// A flat battle land of 12 x 9 cells of 48, so a walk area from 24 to 576
// and 408, with the square model "square" of footprint (-10, -10, 10, 10).
class BlockLand {
public:
    BlockLand()
    {
        services.AddModel("square", tests::SquareModelXml(10));
        EXPECT_EQ(land.Init(device.get()), S_OK);
        EXPECT_EQ(land.CreateFlat(12, 9, 48, 48), S_OK);
    }

    void Place(const std::string& type, const std::string& model, float x, float y, float scale = 1.0f,
               float dir = 0.0f)
    {
        XmlNode element;
        ASSERT_EQ(element.LoadXml("<Poly type=\"" + type + "\" name=\"" + model + "\" x=\"" + std::to_string(x) +
                                  "\" y=\"" + std::to_string(y) + "\" scale=\"" + std::to_string(scale) +
                                  "\" dir=\"" + std::to_string(dir) + "\"/>"),
                  S_OK);
        ASSERT_TRUE(land.PlaceObject(element));
    }
    // A square block of the given half side.
    void AddBlock(float x, float y, float half) { Place("block", "square", x, y, half / 10.0f); }

    std::unique_ptr<NullGfxDevice> device = tests::MakeLandDevice();
    tests::FakeLandServices services{device.get()};
    BattleLand land{&services};
};

// A unit's circle sampled every half unit along the leg, a little thinner
// than the probe's circle so that only a leg that cuts through a block fails.
bool LegIsFree(const PathLand& land, const Vec3& from, const Vec3& to, float size)
{
    const float length = from.Distance(to);
    const int steps = static_cast<int>(length / 0.5f) + 1;
    for (int i = 0; i <= steps; ++i) {
        const Vec3 at = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
        if (land.HitObstacle(at, 0.9f * size))
            return false;
    }
    return true;
}

// A start that already touches a block is left out.
void ExpectLegsFree(const PathLand& land, const Vec3& start, const std::vector<Vec3>& route, float size)
{
    Vec3 from = start;
    for (const Vec3& to : route) {
        if (!land.HitObstacle(from, 0.9f * size)) {
            EXPECT_TRUE(LegIsFree(land, from, to, size)) << from << " to " << to;
        }
        from = to;
    }
}

void ExpectRoute(const std::vector<Vec3>& route, const std::vector<Vec3>& expected)
{
    ASSERT_EQ(route.size(), expected.size());
    for (size_t i = 0; i < route.size(); ++i) {
        EXPECT_NEAR(route[i].x, expected[i].x, 1e-3f) << "waypoint " << i;
        EXPECT_NEAR(route[i].y, expected[i].y, 1e-3f) << "waypoint " << i;
        EXPECT_NEAR(route[i].z, expected[i].z, 1e-3f) << "waypoint " << i;
    }
}

struct Block {
    float x, y, half;
};

struct RouteCase {
    const char* name;
    std::vector<Block> blocks;
    Vec3 start;
    Vec3 goal;
    bool found;
    std::vector<Vec3> route;
};

std::vector<Block> WallAtX200(float fromY, float toY, std::vector<float> gaps = {})
{
    std::vector<Block> wall;
    for (float y = fromY; y <= toY; y += 20.0f) {
        if (std::find(gaps.begin(), gaps.end(), y) == gaps.end())
            wall.push_back({200, y, 10});
    }
    return wall;
}

// Size 8: probes every 4 units, corners 9.6 outside a footprint, blocks of
// half side 10 grown to 18 by the unit's circle.
TEST(PathFinder, RoutesAroundBlocks)
{
    constexpr float size = 8.0f;
    const RouteCase cases[] = {
        {"open ground", {}, {100, 200, 0}, {300, 200, 0}, true, {{300, 200, 0}}},
        {"start on the goal", {}, {300, 200, 0}, {300, 200, 0}, true, {{300, 200, 0}}},
        // Both sides cost the same: the first corner tried wins, and the start
        // sees that corner directly.
        {"one block across the line", {{200, 200, 10}}, {100, 200, 0}, {300, 200, 0}, true,
         {{180.4f, 180.4f, 0}, {219.6f, 180.4f, 0}, {300, 200, 0}}},
        {"a wall with one gap", WallAtX200(30, 390, {110, 130}), {100, 300, 0}, {300, 300, 0}, true,
         {{180.4f, 130.4f, 0}, {219.6f, 130.4f, 0}, {300, 300, 0}}},
        // The nearest point to the goal that could be reached.
        {"a wall across the land", WallAtX200(30, 390), {100, 300, 0}, {300, 300, 0}, false,
         {{180, 300, 0}, {180.4f, 309.6f, 0}}},
        {"goal inside a block", {{300, 200, 20}}, {100, 200, 0}, {300, 200, 0}, false, {{268, 200, 0}}},
        // The last free point's wider circle touches the block: half a step back.
        {"goal inside a block, close call", {{300, 200, 20}}, {102.5f, 200, 0}, {300, 200, 0}, false,
         {{268.5f, 200, 0}}},
        // The unit first steps aside, 120 degrees from the block's centre.
        {"touching a block at the start", {{200, 200, 10}}, {185, 200, 0}, {300, 200, 0}, true,
         {{181, 206.9282f, 0}, {180.4f, 219.6f, 0}, {219.6f, 219.6f, 0}, {300, 200, 0}}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        BlockLand blocks;
        for (const Block& b : c.blocks)
            blocks.AddBlock(b.x, b.y, b.half);
        PathFinder finder(blocks.land, size);
        std::vector<Vec3> route;
        EXPECT_EQ(finder.FindPath(route, c.goal, c.start), c.found);
        ExpectRoute(route, c.route);
        ExpectLegsFree(blocks.land, c.start, route, size);
    }
}

TEST(PathFinder, GoalCircleMustLieInTheWalkArea)
{
    struct Case {
        Vec3 goal;
        bool found;
    };
    // Walk area from 24 to 576 and 408, size 8: the circle needs x - 8 >= 24
    // and x + 8 < 576.
    const Case cases[] = {
        {{32, 200, 0}, true},   {{31.9f, 200, 0}, false}, {{567.9f, 200, 0}, true},
        {{568, 200, 0}, false}, {{300, 32, 0}, true},     {{300, 400, 0}, false},
    };
    BlockLand blocks;
    for (const Case& c : cases) {
        PathFinder finder(blocks.land, 8.0f);
        std::vector<Vec3> route{{1, 2, 3}};
        EXPECT_EQ(finder.FindPath(route, c.goal, {300, 200, 0}), c.found) << c.goal;
        if (c.found)
            ExpectRoute(route, {c.goal});
        else
            ExpectRoute(route, {{1, 2, 3}}); // untouched
    }
}

// A character without a size would make the probe step 0.
TEST(PathFinder, SizesBelowOneCountAsOne)
{
    BlockLand blocks;
    blocks.AddBlock(200, 200, 10);
    for (float size : {0.0f, -5.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        PathFinder finder(blocks.land, size);
        EXPECT_EQ(finder.Size(), 1.0f) << size;
        std::vector<Vec3> route;
        EXPECT_TRUE(finder.FindPath(route, {300, 200, 0}, {100, 200, 0})) << size;
        ASSERT_FALSE(route.empty());
        ExpectLegsFree(blocks.land, {100, 200, 0}, route, 1.0f);
    }
    PathFinder exact(blocks.land, 1.5f);
    EXPECT_EQ(exact.Size(), 1.5f);
}

// The corners are 1.2 sizes outside the footprint in world units, whatever
// the block's scale and turn.
TEST(PathFinder, CornersFollowTheBlocksTransform)
{
    constexpr float size = 8.0f;
    struct Case {
        float scale;
        float dir;
    };
    const Case cases[] = {{1.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 0.25f}, {0.5f, 1.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", dir " << c.dir);
        BlockLand blocks;
        blocks.Place("block", "square", 200, 200, c.scale, c.dir);
        PathFinder finder(blocks.land, size);
        std::vector<Vec3> route;
        const Vec3 start{100, 200, 0};
        const Vec3 goal{300, 200, 0};
        EXPECT_TRUE(finder.FindPath(route, goal, start));
        ASSERT_GE(route.size(), 2u);
        ExpectLegsFree(blocks.land, start, route, size);
        EXPECT_TRUE(route.back().Equal(goal));
        Matrix toModel;
        toModel.ScaleUniform(c.scale);
        toModel.RotateZ(c.dir);
        toModel.Translate(200, 200, 0);
        toModel.Invert();
        const float corner = 10.0f + 1.2f * size / c.scale;
        for (size_t i = 0; i + 1 < route.size(); ++i) {
            const Vec3 q = toModel.TransformCoord(route[i]);
            EXPECT_NEAR(std::fabs(q.x), corner, 1e-3f) << "waypoint " << i;
            EXPECT_NEAR(std::fabs(q.y), corner, 1e-3f) << "waypoint " << i;
        }
    }
}

// A unit standing on an object's origin has no direction away from it: the
// search starts where it stands, and every way out of the footprint is shut.
TEST(PathFinder, NoRouteFromAnObjectsOrigin)
{
    BlockLand blocks;
    blocks.AddBlock(100, 200, 10);
    PathFinder finder(blocks.land, 8.0f);
    std::vector<Vec3> route;
    EXPECT_FALSE(finder.FindPath(route, {300, 200, 0}, {100, 200, 0}));
    EXPECT_TRUE(route.empty());
}

// Blocking and glass objects of a land turn the route; others do not.
TEST(PathFinder, UsesTheBlockingObjectsOfALand)
{
    struct Case {
        const char* type;
        std::vector<Vec3> route;
    };
    const Case cases[] = {
        {"block", {{180.4f, 180.4f, 0}, {219.6f, 180.4f, 0}, {300, 200, 0}}},
        {"glass", {{180.4f, 180.4f, 0}, {219.6f, 180.4f, 0}, {300, 200, 0}}},
        {"bridge", {{300, 200, 0}}},
        {"", {{300, 200, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BlockLand blocks;
        blocks.Place(c.type, "square", 200, 200);
        PathFinder finder(blocks.land, 8.0f);
        std::vector<Vec3> route;
        EXPECT_TRUE(finder.FindPath(route, {300, 200, 0}, {100, 200, 0}));
        ExpectRoute(route, c.route);
    }
}

} // namespace
} // namespace vorn2
