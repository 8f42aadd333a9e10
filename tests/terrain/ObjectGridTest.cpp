// The grid behind the land's hit tests answers as a scan of the whole list.
#include "terrain/LandScape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/terrain/TerrainTestSupport.h"

namespace vorn2::tests {
namespace {

class ObjectGridTest : public LandFixture {
protected:
    void SetUp() override
    {
        LandFixture::SetUp();
        services.AddModel("wall", SquareModelXml(10));
        MakeFlat(10, 10);
    }

    void Place(const std::string& type, float x, float y, float scale, float dir, float z = 0.0f)
    {
        XmlNode element;
        ASSERT_EQ(element.LoadXml("<Poly type=\"" + type + "\" name=\"wall\" x=\"" + std::to_string(x) + "\" y=\"" +
                                  std::to_string(y) + "\" z=\"" + std::to_string(z) + "\" scale=\"" +
                                  std::to_string(scale) + "\" dir=\"" + std::to_string(dir) + "\"/>"),
                  S_OK);
        ASSERT_TRUE(land.PlaceObject(element));
    }

    // What every hit test must answer: the first blocking object in list
    // order that the circle touches, else the first glass one.
    const LandObject* ScanForHit(const Vec3& point, float radius) const
    {
        for (const LandObjectList* list : {&land.BlockObjects(), &land.GlassObjects()}) {
            for (const RefPtr<LandObject>& object : list->Objects()) {
                if (object->Hit(point, radius))
                    return object.Get();
            }
        }
        return nullptr;
    }

    // Points on rings just inside and just outside each object's reach, where
    // a grid that files an object too narrowly would miss it, and where
    // overlapping objects compete for the first place.
    std::vector<Vec3> PointsAroundObjects(float radius) const
    {
        std::vector<Vec3> points;
        for (const LandObjectList* list : {&land.BlockObjects(), &land.GlassObjects()}) {
            for (const RefPtr<LandObject>& object : list->Objects()) {
                const float reach = object->Radius() * object->Scale() + std::fabs(radius);
                for (float ring : {0.0f, 0.5f * reach, 0.99f * reach, reach, 1.01f * reach}) {
                    for (int turn = 0; turn < 16; ++turn) {
                        Vec3 offset{ring, 0.0f, 0.0f};
                        offset.RotateXY(static_cast<float>(turn) / 8.0f);
                        points.push_back(object->Position() + offset);
                    }
                }
            }
        }
        return points;
    }

    int ExpectHitsAsScan(const char* stage)
    {
        SCOPED_TRACE(stage);
        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
        constexpr float inf = std::numeric_limits<float>::infinity();
        int hits = 0;
        for (float radius : {0.0f, 4.0f, 14.4f, 60.0f, 900.0f, -6.0f, inf, nan}) {
            std::vector<Vec3> points = PointsAroundObjects(std::isfinite(radius) ? radius : 0.0f);
            points.insert(points.end(), {{-5000, 240, 0}, {1e30f, 1e30f, 0}, {nan, 100, 0}, {100, inf, 0}});
            for (const Vec3& point : points) {
                const LandObject* expected = ScanForHit(point, radius);
                EXPECT_EQ(land.HitObject(point, radius).Get(), expected)
                    << point.x << ", " << point.y << " r " << radius;
                hits += expected != nullptr;
            }
        }
        return hits;
    }
};

TEST_F(ObjectGridTest, HitsAreTheFirstInListOrderAsAWholeScanFindsThem)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(40.0f, 440.0f);
    std::uniform_real_distribution<float> scale(0.3f, 3.0f);
    std::uniform_real_distribution<float> dir(0.0f, 2.0f);
    for (int i = 0; i < 40; ++i) {
        const float x = place(random);
        const float y = place(random);
        Place("block", x, y, scale(random), dir(random));
        // A second object overlapping the first, filed in other cells.
        Place(i % 2 ? "block" : "glass", x + 7.0f, y - 5.0f, scale(random), dir(random));
    }
    // One reaching over the whole land is tried on every test; one standing
    // high is out of 3D reach of the ground.
    Place("block", 300, 300, 40.0f, 0.1f);
    Place("block", 120, 120, 1.0f, 0.0f, 80.0f);
    EXPECT_GT(ExpectHitsAsScan("placed"), 1000);

    const Vec3 removedAt = land.BlockObjects().Objects()[3]->Position();
    EXPECT_GT(land.RemoveObjectsAt(removedAt), 0);
    EXPECT_EQ(land.RemoveObject(land.BlockObjects().Objects()[0].Get()), 1);
    EXPECT_EQ(land.RemoveObject(land.BlockObjects().Objects()[land.BlockObjects().Count() - 2].Get()), 1);
    EXPECT_GT(ExpectHitsAsScan("after removals"), 1000);

    land.ClearObjects();
    EXPECT_FALSE(land.HitObject({300, 300, 0}, 100.0f));
    Place("glass", 100, 100, 1.0f, 0.0f);
    EXPECT_TRUE(land.HitObject({100, 100, 0}, 0.0f));
}

} // namespace
} // namespace vorn2::tests
