// The 1,000 routes of the path-finder benchmark's land, pinned bit for bit.
#include "terrain/PathFinder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/BlockedLand.h"

namespace vorn2 {
namespace {

// Whether the goal was reached, the number of waypoints and an FNV-1a hash of
// the bit patterns of their coordinates.
std::string DescribeRoute(bool reached, const std::vector<Vec3>& route)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const Vec3& waypoint : route) {
        for (float coordinate : {waypoint.x, waypoint.y, waypoint.z}) {
            std::uint32_t bits = std::bit_cast<std::uint32_t>(coordinate);
            for (int byte = 0; byte < 4; ++byte, bits >>= 8) {
                hash ^= bits & 0xffu;
                hash *= 0x100000001b3u;
            }
        }
    }
    char line[64];
    std::snprintf(line, sizeof line, "%d %zu %016" PRIx64, reached ? 1 : 0, route.size(), hash);
    return line;
}

// The fixture was recorded from the finder that probed every object of the
// land at each step: a faster finder must find exactly the same routes.
TEST(PathFinderRoutes, BenchmarkRoutesStayTheSame)
{
    std::ifstream fixture(std::string(VORN2_SOURCE_DIR) + "/tests/terrain/BlockedLandRoutes.txt");
    ASSERT_TRUE(fixture) << "tests/terrain/BlockedLandRoutes.txt";
    std::vector<std::string> expected;
    for (std::string line; std::getline(fixture, line);)
        expected.push_back(line);
    ASSERT_EQ(expected.size(), static_cast<size_t>(tests::BlockedLand::Searches));

    const tests::BlockedLand scene;
    ASSERT_EQ(scene.land.BlockObjects().Count(), tests::BlockedLand::Blocks);
    int changed = 0;
    for (size_t i = 0; i < scene.pairs.size(); ++i) {
        PathFinder finder(scene.land, tests::BlockedLand::UnitSize);
        std::vector<Vec3> route;
        const bool reached = finder.FindPath(route, scene.pairs[i].goal, scene.pairs[i].start);
        const std::string actual = DescribeRoute(reached, route);
        if (actual != expected[i] && ++changed <= 10)
            ADD_FAILURE() << "route " << i << ": " << actual << ", recorded " << expected[i];
    }
    EXPECT_EQ(changed, 0);
}

} // namespace
} // namespace vorn2
