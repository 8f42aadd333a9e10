// The bomb-shot family: where each member lands, what it leaves there, the
// wave's early burst and the dark bomb's drain shots.

#include "EffectTestSupport.h"

#include "effects/Blasts.h"
#include "effects/BombShots.h"
#include "effects/Shots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;

// Registers every creator up front, because each test makes its shots by name through Create.
class BombShotFamilyTest : public ::testing::Test, public EffectFixture {
protected:
    BombShotFamilyTest() { manager.RegisterAll(); }

    // The one effect the shot left behind.
    Effect* OnlyChild()
    {
        // A count other than one fails the test, yet the first live effect is still returned, or
        // null on an empty list, so callers can check it.
        EXPECT_EQ(manager.Live().size(), 1u);
        return manager.Live().empty() ? nullptr : manager.Live().front().Get();
    }
};

TEST_F(BombShotFamilyTest, EachMemberLandsWithinTheFreedomItsRangeLeaves)
{
    // The range parameter, the aim's distance along x, the thrower's height, whether
    // FindBestAreaPoint is asked, how far from the aim the shot lands, and its life in steps.
    struct Case {
        const char* name;
        float range;
        float targetDistance;
        float throwerHeight;
        bool aimsNearTarget; // false: flies straight at the target
        float landingOffset;
        int life;
    };
    // The freedom is the range minus the distance, never below 0; w and d are also held to their
    // spread. Each life is the flight length over the step, rounded up: b's first row lands 40
    // off, giving √(60² + 40²) ≈ 72.1 and 72.1 / 4.5 → 17; w lands 32 off, giving √(60² + 32²) =
    // 68 and 68 / 9 → 8.
    const Case cases[] = {
        {"b", 100.0f, 60.0f, 0.0f, true, 40.0f, 17},   // 4.5 a step
        {"b", 100.0f, 100.0f, 0.0f, true, 0.0f, 23},   // at the edge of its range
        {"b", 100.0f, 150.0f, 0.0f, true, 0.0f, 34},   // beyond it
        {"b", 80.0f, 48.0f, 20.0f, true, 48.0f, 16},   // 20 higher, 52 away: 80 - 52 + 20
        {"w", 100.0f, 60.0f, 0.0f, true, 32.0f, 8},    // 9 a step, spread 32
        {"d", 100.0f, 30.0f, 0.0f, true, 48.0f, 16},   // 3.6 a step, spread 48
        {"ball", 100.0f, 60.0f, 0.0f, false, 0.0f, 14},
    };
    PlacedUnit& owner = Place(1, {});
    // The fake then places the area point the full offset away along +y, so the distance from the
    // aim equals the offset the shot asked for.
    field.landAtOffset = true;
    for (const Case& c : cases) {
        RefPtr<Effect> shot = manager.Create(c.name);
        ASSERT_TRUE(shot) << c.name;
        shot->SetParam({0.0f, c.range, 0});
        field.areaOffsets.clear();
        const Vec3 aim{c.targetDistance, 0.0f, 0.0f};
        ASSERT_TRUE(shot->Launch(&owner, {0.0f, 0.0f, c.throwerHeight}, aim)) << c.name;
        // Each asking member asks exactly once per launch; ball never asks.
        EXPECT_EQ(field.areaOffsets.size(), c.aimsNearTarget ? 1u : 0u) << c.name;
        EXPECT_NEAR(shot->Target().Distance(aim), c.landingOffset, 1e-3f) << c.name << " " << c.targetDistance;
        EXPECT_EQ(shot->Life(), c.life) << c.name << " " << c.targetDistance;
        // A launch without an owner fails for every member.
        EXPECT_FALSE(manager.Create(c.name)->Launch(nullptr, {}, aim)) << c.name;
    }
}

TEST_F(BombShotFamilyTest, EachMemberLeavesItsBlastWhereItLands)
{
    struct Case {
        const char* name;
        bool (*isChild)(Effect*);
        float maxRadius;
        float knockScale;
        float childPower; // the shot's power is 2
        bool childHitsAllSides;
    };
    // b leaves a heat blast at power 1 rather than the shot's 2 and hitting every side; ball
    // leaves a b_flare that keeps power 2 and spares the owner's side; w leaves a water blast.
    const Case cases[] = {
        {"b", [](Effect* e) { return dynamic_cast<HeatBlastEffect*>(e) != nullptr; }, 64.0f, 2.0f, 1.0f, true},
        {"ball", [](Effect* e) { return dynamic_cast<BFlareEffect*>(e) != nullptr; }, 80.0f, 5.0f, 2.0f, false},
        {"w", [](Effect* e) { return dynamic_cast<WaterBlastEffect*>(e) != nullptr; }, 32.0f, 3.0f, 1.0f, true},
    };
    PlacedUnit& owner = Place(1, {});
    for (const Case& c : cases) {
        // Clears the previous member's blast, so OnlyChild sees only this shot's.
        manager.Clear();
        RefPtr<Effect> shot = manager.Create(c.name);
        shot->SetParam({2.0f, 200.0f, 0});
        ASSERT_TRUE(shot->Launch(&owner, {}, {100.0f, 0.0f, 0.0f})) << c.name;
        const int flight = shot->Life();
        // The shot may end before the life it planned at launch, never after it.
        EXPECT_LE(RunToEnd(*shot), flight) << c.name;
        auto* blast = dynamic_cast<BlastEffect*>(OnlyChild());
        ASSERT_TRUE(blast && c.isChild(blast)) << c.name;
        EXPECT_EQ(blast->Owner(), &owner) << c.name;
        EXPECT_FLOAT_EQ(blast->MaxRadius(), c.maxRadius) << c.name;
        EXPECT_FLOAT_EQ(blast->KnockScale(), c.knockScale) << c.name;
        EXPECT_FLOAT_EQ(blast->Power(), c.childPower) << c.name;
        EXPECT_EQ(blast->HitsAllSides(), c.childHitsAllSides) << c.name;
        // The blast starts where the shot stopped but keeps the shot's aim point, x 100, as its
        // target.
        EXPECT_FLOAT_EQ(blast->Position().x, shot->Position().x) << c.name;
        EXPECT_FLOAT_EQ(blast->Target().x, 100.0f) << c.name;
    }
    // The bombs hit nothing themselves.
    EXPECT_TRUE(field.hits.empty());
}

TEST_F(BombShotFamilyTest, AWaveBurstsOnTheFirstStepWithinItsSpread)
{
    struct Case {
        float distance;
        int steps;
    };
    // The wave moves 9 a step and bursts once within its spread of 32 of the aim: 41 - 9 = 32
    // bursts on step 1, but 42 - 9 = 33 needs a second step, and at 100 it takes 8 steps, because
    // 100 - 72 = 28 is the first gap of 32 or less.
    const Case cases[] = {{0.0f, 1}, {20.0f, 1}, {41.0f, 1}, {42.0f, 2}, {100.0f, 8}};
    PlacedUnit& owner = Place(1, {});
    for (const Case& c : cases) {
        manager.Clear();
        RefPtr<Effect> wave = manager.Create("w");
        // A range of 200 puts every aim within reach, so each wave flies straight at its target.
        wave->SetParam({0.0f, 200.0f, 0});
        ASSERT_TRUE(wave->Launch(&owner, {}, {c.distance, 0.0f, 0.0f}));
        EXPECT_EQ(RunToEnd(*wave), c.steps) << c.distance;
        ASSERT_EQ(manager.Live().size(), 1u) << c.distance;
        // The blast rolls on from where the wave burst to its aim point.
        const Effect& blast = *manager.Live().front();
        EXPECT_FLOAT_EQ(blast.Position().x, wave->Position().x) << c.distance;
        EXPECT_FLOAT_EQ(blast.Target().x, c.distance) << c.distance;
        // Wherever the wave burst, it was within its spread of the aim.
        EXPECT_LE(wave->Position().Distance(blast.Target()), 32.0f) << c.distance;
    }
}

TEST_F(BombShotFamilyTest, ADarkBombHitsEverySideAndThrowsSixDrainShotsToTheGround)
{
    PlacedUnit& owner = Place(1, {});
    // The launch point's height comes from the owner's height.
    owner.SetHeight(40.0f);
    PlacedUnit& mate = Place(1, {100, 4, 0});
    PlacedUnit& enemy = Place(2, {100, 0, 0});
    // A slope makes the end height of each drain shot depend on where it lands, so the z check
    // below proves the ground is queried at the end point.
    field.ground = [](float x, float y) { return 0.5f * x - 0.25f * y + 10.0f; }; // sloping
    RefPtr<Effect> dark = manager.Create("d");
    dark->SetParam({1.5f, 200.0f, 0});
    ASSERT_TRUE(dark->Launch(&owner, {}, {100, 0, 0}));
    RunToEnd(*dark);

    EXPECT_EQ(field.HitsOn(mate.Id()), 1);
    EXPECT_EQ(field.HitsOn(enemy.Id()), 1);
    for (const test::RecordedHit& hit : field.hits) {
        EXPECT_EQ(hit.kind, HitKind::Magic);
        EXPECT_FLOAT_EQ(hit.power, 1.5f);
        EXPECT_FLOAT_EQ(hit.shake, 250.0f);
        EXPECT_NEAR(hit.knock.x, 2.0f, 1e-5f);
    }

    // After the bomb ends, Live holds only its drain shots; their order fixes the order of the
    // angles compared below.
    std::vector<float> angles;
    for (const RefPtr<Effect>& effect : manager.Live()) {
        ASSERT_TRUE(dynamic_cast<DrainShotEffect*>(effect.Get()));
        const Vec3& from = effect->Position();
        const Vec3& end = effect->Target();
        EXPECT_FLOAT_EQ(from.x, 100.0f);
        EXPECT_EQ(effect->Owner(), &owner);
        EXPECT_FLOAT_EQ(effect->Power(), 1.5f);
        EXPECT_NEAR(from.DistanceXY(end), 44.0f, 1e-3f);
        EXPECT_NEAR(end.z, 0.5f * end.x - 0.25f * end.y + 10.0f + 20.0f, 1e-3f);
        angles.push_back(from.AngleTo(end));
    }
    // Six shots a third of a half turn apart (60° on a turn of 2), starting half a gap past 0.
    const float expected[] = {1.0f / 6, 3.0f / 6, 5.0f / 6, 7.0f / 6, 9.0f / 6, 11.0f / 6};
    ASSERT_EQ(angles.size(), std::size(expected));
    for (size_t i = 0; i < angles.size(); ++i)
        EXPECT_NEAR(angles[i], expected[i], 1e-4f) << i;
}

} // namespace
} // namespace vorn2
