// The trail shots: the strip each cuts, how it throws its victims and its
// owner, how it hits, and the after-images it leaves.

#include "EffectTestSupport.h"

#include "effects/TrailShots.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;

// Fixture whose constructor registers every effect with the manager, so each test can create shots
// by name straight away.
class TrailShotsTest : public ::testing::Test, public EffectFixture {
protected:
    TrailShotsTest() { manager.RegisterAll(); }

    // Creates the named effect and casts it down. A name that makes some other kind of effect
    // gives an empty pointer, which the tests catch with ASSERT_TRUE(shot).
    RefPtr<TrailShotEffect> Make(const std::string& name)
    {
        RefPtr<Effect> made = manager.Create(name);
        return RefPtr<TrailShotEffect>(dynamic_cast<TrailShotEffect*>(made.Get()));
    }
};

// Compares each component to within 1e-4 and tags any failure with the given label, so a bad
// component in the per-victim loop names its target.
void ExpectVecNear(const Vec3& actual, const Vec3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Each shot gets power 1.5 and reach 90 and runs to its end. It must hit the three enemies in its
// strip exactly once each, and never the teammate on the path or the enemy far to the side. Kind,
// shake and knock are checked per shot.
TEST_F(TrailShotsTest, EachCutsItsStripOnceAndThrowsItsVictimsItsOwnWay)
{
    // Expected values per shot. beastshot throws a victim to its own side and one on the path to
    // -x. hispirit and iwasi throw every victim along the path and push the owner back by +10 y.
    // wind throws no one.
    struct Case {
        const char* name;
        float hitRadius; // at reach 90
        int life;
        float shake;
        HitKind kind;
        Vec3 knockRight; // a victim right of the path
        Vec3 knockLeft;
        Vec3 knockOnPath;
        Vec3 ownerKnock;
    };
    // The shot runs along -y: +x is its right-hand side.
    const Case cases[] = {
        {"beastshot", 30.0f, 11, 500.0f, HitKind::Physical, {10, 0, 0}, {-10, 0, 0}, {-10, 0, 0}, {}},
        {"hispirit", 45.0f, 13, 1000.0f, HitKind::Physical, {0, -20, 0}, {0, -20, 0}, {0, -20, 0}, {0, 10, 0}},
        {"iwasi", 45.0f, 13, 1000.0f, HitKind::Magic, {0, -20, 0}, {0, -20, 0}, {0, -20, 0}, {0, 10, 0}},
        {"wind", 15.0f, 11, 500.0f, HitKind::Physical, {}, {}, {}, {}},
    };
    // Owner of team 1 at the origin; the expected hits come from the team-2 units placed below.
    PlacedUnit& owner = Place(1, {});
    // Three enemies sit 40 down the path at x 10, -10 and 0. mate is on the path but on the
    // owner's team. aside, at x 200, is the target but lies far outside any strip.
    PlacedUnit& right = Place(2, {10, -40, 0});
    PlacedUnit& left = Place(2, {-10, -40, 0});
    PlacedUnit& onPath = Place(2, {0, -40, 0});
    PlacedUnit& mate = Place(1, {0, -60, 0});
    PlacedUnit& aside = Place(2, {200, -40, 0});
    // The test expects StartFromTo to leave the owner facing this value (0), not toward aside. The
    // strip that runs along -y follows from it.
    field.bestFacing = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field.hits.clear();
        // Knock and facing are reset for each case, so the owner's knock and the turn from facing
        // 1 to facing 0 are measured for this shot alone.
        owner.Move().ClearKnock();
        owner.SetFacing(1.0f);
        RefPtr<TrailShotEffect> shot = Make(c.name);
        ASSERT_TRUE(shot);
        EXPECT_FLOAT_EQ(shot->Reach(), 0.0f);
        ASSERT_TRUE(shot->SetParam({1.5f, 90.0f, 0}));
        EXPECT_FLOAT_EQ(shot->HitRadius(), c.hitRadius);
        ASSERT_TRUE(shot->StartFromTo(&owner, &aside));
        EXPECT_FLOAT_EQ(owner.Facing(), 0.0f);
        ExpectVecNear(owner.Move().Knock(), c.ownerKnock, "owner");
        // RunToEnd returns the number of ticks the shot lived, which must equal the case's life.
        EXPECT_EQ(RunToEnd(*shot), c.life);
        ASSERT_EQ(field.hits.size(), 3u);
        for (const test::RecordedHit& hit : field.hits) {
            EXPECT_EQ(hit.kind, c.kind);
            EXPECT_FLOAT_EQ(hit.power, 1.5f);
            EXPECT_FLOAT_EQ(hit.shake, c.shake);
            // A victim inside the strip for many ticks is still struck only once.
            EXPECT_EQ(field.HitsOn(hit.target), 1);
            const Vec3& expected = hit.target == right.Id()  ? c.knockRight
                                   : hit.target == left.Id() ? c.knockLeft
                                                             : c.knockOnPath;
            ExpectVecNear(hit.knock, expected, "victim " + std::to_string(hit.target));
        }
        EXPECT_EQ(field.HitsOn(onPath.Id()), 1);
        EXPECT_EQ(field.HitsOn(mate.Id()), 0);
        EXPECT_EQ(field.HitsOn(aside.Id()), 0);
    }
}

// With reach 0 the hit radius is 0. The shot strikes once, at the owner's own position: the unit
// at x 15 is hit and the unit 20 down the path is not. Launching without an owner is refused.
TEST_F(TrailShotsTest, WithoutReachTheyStrikeOnceWhereTheyStartAndEnd)
{
    PlacedUnit& owner = Place(1, {});
    Place(2, {15, 0, 0});              // inside half its own size
    PlacedUnit& off = Place(2, {0, -20, 0}); // beyond it
    for (const char* name : {"beastshot", "hispirit", "iwasi", "wind"}) {
        SCOPED_TRACE(name);
        field.hits.clear();
        RefPtr<TrailShotEffect> shot = Make(name);
        shot->SetParam({1.0f, 0.0f, 0});
        EXPECT_FLOAT_EQ(shot->HitRadius(), 0.0f);
        ASSERT_TRUE(shot->Launch(&owner, owner.Position(), off.Position()));
        EXPECT_FALSE(shot->Tick());
        EXPECT_EQ(field.hits.size(), 1u);
        EXPECT_EQ(field.HitsOn(off.Id()), 0);
        EXPECT_FALSE(Make(name)->Launch(nullptr, {}, {}));
    }
}

// Draw is called every 20 ms of field time. The trail's length is read after 300 ms and again
// after 1000 ms. It stops growing at each shot's count, and wind keeps no after-images at all.
TEST_F(TrailShotsTest, AfterImagesAreSampledAtTheirIntervalUpToTheirCount)
{
    struct Case {
        const char* name;
        size_t after300ms;
        size_t after1000ms;
    };
    // Drawn every 20 ms: the spirit's samples fall at 160, 320, 480 ms.
    const Case cases[] = {{"beastshot", 3, 5}, {"hispirit", 1, 3}, {"iwasi", 1, 3}, {"wind", 0, 0}};
    test::NullDisplay shown;
    ASSERT_TRUE(shown.device);
    PlacedUnit& owner = Place(1, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<TrailShotEffect> shot = Make(c.name);
        shot->SetParam({1.0f, 90.0f, 0});
        field.time = 0.0;
        ASSERT_TRUE(shot->Launch(&owner, {}, {}));
        for (; field.time <= 300.0; field.time += 20.0)
            shot->Draw(shown.display);
        EXPECT_EQ(shot->Trail().size(), c.after300ms);
        for (; field.time <= 1000.0; field.time += 20.0)
            shot->Draw(shown.display);
        EXPECT_EQ(shot->Trail().size(), c.after1000ms);
    }
}

} // namespace
} // namespace vorn2
