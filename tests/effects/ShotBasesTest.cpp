// The shot, area-shot, homing, trail-shot and bomb-shot bases.

#include "EffectTestSupport.h"

#include "effects/ShotBases.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;

// The bases with the fields tests set.
class TestAreaShot : public AreaShotEffect {
public:
    // Sets the inherited shake before any launch; the area-shot test passes 200 and expects the
    // landing hit to carry it scaled by power.
    TestAreaShot(EffectManager& manager, float shotShake) : AreaShotEffect(manager) { shake = shotShake; }
};

// Pulls in the base constructors so the trail-shot base can be made and launched directly from
// just the manager.
class TestTrailShot : public TrailShotEffect {
public:
    using TrailShotEffect::TrailShotEffect;
};

// The same for the bomb-shot base, whose landing offsets the bomb test reads back from
// field.areaOffsets.
class TestBombShot : public BombShotEffect {
public:
    using BombShotEffect::BombShotEffect;
};

// Googletest builds a new fixture for each test, so the manager, field and placed units never
// carry over from one test to the next.
class ShotBaseTest : public ::testing::Test, public EffectFixture {};

TEST_F(ShotBaseTest, AShotLivesItsFlightAndLandsOnItsAim)
{
    struct Case {
        float distance;
        int life;
    };
    // The lives fit one step plus one for each whole 9 of distance: 100 gives 11 + 1 = 12, exactly
    // 9 gives 2, and 8.9 or 0 gives 1.
    const Case cases[] = {{0.0f, 1}, {100.0f, 12}, {9.0f, 2}, {8.9f, 1}};
    PlacedUnit& owner = Place(1, {});
    for (const Case& c : cases) {
        RefPtr<ShotEffect> shot(new ShotEffect(manager));
        ASSERT_TRUE(shot->Launch(&owner, {0, 0, 0}, {c.distance, 0, 0}));
        EXPECT_EQ(shot->Life(), c.life) << c.distance;
        // RunToEnd counts ticks until the shot reports it is done, so the shot must end on exactly
        // the life it stated at launch.
        EXPECT_EQ(RunToEnd(*shot), c.life) << c.distance;
        EXPECT_FLOAT_EQ(shot->Position().x, c.distance);
    }
    RefPtr<ShotEffect> shot(new ShotEffect(manager));
    // A launch with no owner is refused.
    EXPECT_FALSE(shot->Launch(nullptr, {}, {}));
}

TEST_F(ShotBaseTest, AShotHitsTheOtherSidesWhereItLandsOnce)
{
    PlacedUnit& owner = Place(1, {});
    PlacedUnit& enemy = Place(2, {100, 0, 0});
    Place(1, {100, 0, 0}); // the owner's mate at the landing point
    RefPtr<ShotEffect> shot(new ShotEffect(manager));
    shot->Launch(&owner, {0, 0, 0}, {100, 0, 0});
    // Ticks 1 to 11 are flight, so the hit may only come on tick 12, the landing.
    for (int step = 1; step < 12; ++step)
        shot->Tick();
    EXPECT_TRUE(field.hits.empty());
    shot->Tick();
    ASSERT_EQ(field.hits.size(), 1u);
    EXPECT_EQ(field.hits[0].target, enemy.Id());
    // A plain shot strikes physically and only the other side, so the mate standing on the same
    // point is spared.
    EXPECT_EQ(field.hits[0].kind, HitKind::Physical);
    EXPECT_FLOAT_EQ(field.hits[0].knock.x, 2.0f);
    // At the default power the knock is 2 along the flight direction and the shake 500.
    EXPECT_FLOAT_EQ(field.hits[0].shake, 500.0f);
}

TEST_F(ShotBaseTest, AnAreaShotOnEverySideHitsItsOwnerWithThePoweredShake)
{
    PlacedUnit& owner = Place(1, {});
    RefPtr<TestAreaShot> shot(new TestAreaShot(manager, 200.0f));
    // Power 1.5: the expected 250 is 200 × (1.5 + 1) / 2, a scaling that leaves the shake
    // unchanged at power 1.
    shot->SetParam({1.5f, 0.0f, 0});
    // The owner stands 4 from the landing point, inside the area, and a shot on every side strikes
    // it too.
    shot->Launch(&owner, {}, {4, 0, 0});
    RunToEnd(*shot);
    ASSERT_EQ(field.hits.size(), 1u);
    EXPECT_EQ(field.hits[0].kind, HitKind::Magic);
    EXPECT_FLOAT_EQ(field.hits[0].shake, 250.0f);
}

TEST_F(ShotBaseTest, AHomingMissileSlowsToNothingInSeventySixSteps)
{
    PlacedUnit& owner = Place(1, {});
    // The target sits 2000 away, so the missile never reaches it and ends only when deceleration
    // runs its speed out.
    PlacedUnit& enemy = Place(2, {2000, 0, 0});
    RefPtr<HomingEffect> missile(new HomingEffect(manager));
    ASSERT_TRUE(missile->StartFromTo(&owner, &enemy));
    // In single precision 75 decelerations of a 75th leave a little speed.
    EXPECT_EQ(RunToEnd(*missile), 76);
}

TEST_F(ShotBaseTest, AHomingMissileRetargetsAndVanishesWithoutEnemies)
{
    PlacedUnit& owner = Place(1, {});
    PlacedUnit& first = Place(2, {300, 0, 0});
    PlacedUnit& second = Place(2, {0, 300, 0});
    RefPtr<HomingEffect> missile(new HomingEffect(manager));
    missile->StartFromTo(&owner, &first);
    // Killing the first target makes the next tick pick the other living enemy instead of ending.
    first.SetHp(0.0f);
    EXPECT_TRUE(missile->Tick());
    EXPECT_EQ(missile->TargetUnit(), &second);
    second.SetHp(0.0f);
    // With no living enemy left the tick reports the missile done, having struck nothing.
    EXPECT_FALSE(missile->Tick());
    EXPECT_TRUE(field.hits.empty());
}

TEST_F(ShotBaseTest, AHomingMissileExplodesAtItsTarget)
{
    PlacedUnit& owner = Place(1, {});
    PlacedUnit& enemy = Place(2, {30, 0, 0});
    RefPtr<HomingEffect> missile(new HomingEffect(manager));
    missile->StartFromTo(&owner, &enemy);
    const int steps = RunToEnd(*missile);
    // At 30 away the missile arrives before its speed runs out, explodes once on the enemy and
    // spares its owner.
    EXPECT_LT(steps, 76);
    EXPECT_EQ(field.HitsOn(enemy.Id()), 1);
    EXPECT_EQ(field.HitsOn(owner.Id()), 0);
}

TEST_F(ShotBaseTest, ATrailShotHitsEachUnitItPassesOnce)
{
    PlacedUnit& owner = Place(1, {});
    PlacedUnit& passed = Place(2, {40, 0, 0});
    Place(2, {0, 80, 0}); // off the line
    // Here a facing of 0.5 points along +x, and the trail turns its owner to face it.
    field.bestFacing = 0.5f; // toward +x
    RefPtr<TestTrailShot> trail(new TestTrailShot(manager));
    // Power 1 and range 90: the expected hit radius is 30 and the aim lies 90 along the facing; 90
    // at 9 a step gives the life of 11.
    trail->SetParam({1.0f, 90.0f, 0});
    EXPECT_FLOAT_EQ(trail->HitRadius(), 30.0f);
    ASSERT_TRUE(trail->Launch(&owner, {}, {}));
    EXPECT_NEAR(trail->Target().x, 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(owner.Facing(), 0.5f);
    EXPECT_EQ(RunToEnd(*trail), 11);
    EXPECT_EQ(field.hits.size(), 1u);
    EXPECT_EQ(field.HitsOn(passed.Id()), 1);
    // Without an own knock vector a trail shot knocks nothing back.
    EXPECT_FLOAT_EQ(field.hits[0].knock.Length(), 0.0f);
}

TEST_F(ShotBaseTest, ABombShotsLandingFreedomGrowsInsideItsRange)
{
    struct Case {
        float range;
        float targetDistance;
        float throwerHeight;
        float offset;
    };
    // In these cases the landing freedom is the range minus the target distance, never below 0 and
    // capped at 32. A range of 0 falls back on the weapon's reach, so 80 − 70 = 10.
    const Case cases[] = {
        {100.0f, 60.0f, 0.0f, 32.0f}, // 40 clamped to the spread
        {100.0f, 80.0f, 0.0f, 20.0f},
        {100.0f, 100.0f, 0.0f, 0.0f},
        {100.0f, 150.0f, 0.0f, 0.0f},
        {100.0f, 100.0f, 20.0f, 18.0f}, // higher: the height is added
        {0.0f, 70.0f, 0.0f, 10.0f},     // the weapon's reach of 80
    };
    PlacedUnit& owner = Place(1, {});
    field.weaponReach = 80.0f;
    for (const Case& c : cases) {
        RefPtr<TestBombShot> bomb(new TestBombShot(manager));
        bomb->SetParam({0.0f, c.range, 0});
        // The field keeps offsets between cases, so they are cleared first so that only this
        // bomb's one is read.
        field.areaOffsets.clear();
        ASSERT_TRUE(bomb->Launch(&owner, {0, 0, c.throwerHeight}, {c.targetDistance, 0, 0}));
        ASSERT_EQ(field.areaOffsets.size(), 1u);
        EXPECT_NEAR(field.areaOffsets[0], c.offset, 0.05f) << c.range << " " << c.targetDistance;
    }
}

} // namespace
} // namespace vorn2
