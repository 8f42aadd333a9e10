// The area-shot family: the members that strike themselves as a table, the
// falling rock and feather with their blasts, and the growing thunderbolt.

#include "EffectTestSupport.h"

#include "effects/AreaShots.h"
#include "effects/Blasts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;

// Fixture joining gtest with EffectFixture, whose manager, field, PlacePoint and RunToEnd every
// test in this file uses without qualification.
class AreaShotFamilyTest : public ::testing::Test, public EffectFixture {
protected:
    // Steps the manager until its effects are gone; the number of steps.
    int RunManager()
    {
        int steps = 0;
        // The 1000-step cap stops a test from hanging on an effect that never dies; hitting the
        // cap just returns 1000, and the caller's later checks fail instead.
        while (!manager.Live().empty() && steps < 1000) {
            manager.Step();
            ++steps;
        }
        return steps;
    }
};

// Launched 100 units along x at power 1 and 2 onto an enemy, with a mate
// of the owner inside 8 of the landing point and an enemy just outside.
TEST_F(AreaShotFamilyTest, TheMembersThatStrikeHitAsTheirTableSays)
{
    // Each row pairs a factory with what that member is expected to show: its life in steps,
    // whether the owner's mates are struck, the factor on power, the shake at power 1 and 2, and
    // the knock length.
    struct Case {
        const char* name;
        RefPtr<Effect> (*make)(EffectManager&);
        int life;
        bool hitsMates;
        float powerFactor;
        float shakeAtPower1;
        float shakeAtPower2;
        float knock;
    };
    // Reading the rows: ice at power 2 strikes with 2 × 1.2 = 2.4 but keeps its shake at 200,
    // fire's shake goes 200 → 300, thunder's 1200 → 1800, and thunder alone pushes nothing and
    // spares mates.
    const Case cases[] = {
        {"f", test::MakeAs<FireEffect>, 12, true, 1.0f, 200, 300, 2},
        {"i", test::MakeAs<IceEffect>, 15, true, 1.2f, 200, 200, 2},
        {"t", test::MakeAs<ThunderEffect>, 15, false, 1.0f, 1200, 1800, 0},
    };
    // The mate at y 7.9 and the outside enemy at y -8.1 sit 0.1 on either side of a radius of 8
    // around the landing point (100, 0, 0), so a single hit on the outsider would show a wider
    // reach.
    PlacedUnit& owner = PlacePoint(1, {});
    PlacedUnit& aimed = PlacePoint(2, {100, 0, 0});
    PlacedUnit& mate = PlacePoint(1, {100, 7.9f, 0});
    PlacedUnit& outside = PlacePoint(2, {100, -8.1f, 0});
    for (const Case& c : cases) {
        for (float power : {1.0f, 2.0f}) {
            // Hits build up across the loop, so they are cleared before each launch to count only
            // this shot's strikes.
            field.hits.clear();
            RefPtr<Effect> shot = c.make(manager);
            // The level's first field is the power; the range and count fields are left at zero.
            shot->SetParam({power, 0.0f, 0});
            ASSERT_TRUE(shot->Launch(&owner, {0, 0, 0}, {100, 0, 0})) << c.name;
            // Life is already set right after Launch and must equal the step count RunToEnd then
            // reports.
            EXPECT_EQ(shot->Life(), c.life) << c.name;
            EXPECT_EQ(RunToEnd(*shot), c.life) << c.name;
            EXPECT_FLOAT_EQ(shot->Position().x, 100.0f) << c.name;
            // One hit on the aimed unit across a life of 12 or 15 steps: a unit inside the area is
            // struck once per shot, not once per step.
            EXPECT_EQ(field.HitsOn(aimed.Id()), 1) << c.name;
            EXPECT_EQ(field.HitsOn(mate.Id()), c.hitsMates ? 1 : 0) << c.name;
            EXPECT_EQ(field.HitsOn(outside.Id()), 0) << c.name;
            // The owner stands at the launch point, 100 away from the landing point, far outside
            // any of these reaches.
            EXPECT_EQ(field.HitsOn(owner.Id()), 0) << c.name;
            for (const test::RecordedHit& hit : field.hits) {
                EXPECT_EQ(hit.kind, HitKind::Magic) << c.name;
                EXPECT_FLOAT_EQ(hit.power, power * c.powerFactor) << c.name;
                EXPECT_FLOAT_EQ(hit.shake, power == 1.0f ? c.shakeAtPower1 : c.shakeAtPower2) << c.name;
                EXPECT_NEAR(hit.knock.Length(), c.knock, 1e-5f) << c.name;
            }
        }
        // Launch needs an owner; with a null owner it is expected to return false.
        RefPtr<Effect> ownerless = c.make(manager);
        EXPECT_FALSE(ownerless->Launch(nullptr, {}, {100, 0, 0})) << c.name;
    }
}

// The owner stands 5 from the landing point, well inside the reach; the table test only showed
// that fire hits mates, and this shows it does not spare its own owner either.
TEST_F(AreaShotFamilyTest, AFireBallHitsItsOwnerInsideItsRadius)
{
    PlacedUnit& owner = PlacePoint(1, {});
    RefPtr<FireEffect> fire(new FireEffect(manager));
    fire->Launch(&owner, {0, 0, 0}, {5, 0, 0});
    RunToEnd(*fire);
    EXPECT_EQ(field.HitsOn(owner.Id()), 1);
}

// The rock always falls 400 units in 50 steps, leaning by the drawn tilt.
TEST_F(AreaShotFamilyTest, ACometFallsFiftyStepsWhateverTheDistance)
{
    struct Case {
        Vec3 from;
        int random;
        float startX; // relative to the target
    };
    // 400 × sin(π/8) ≈ 153.07: the sideways x offset of a start point 400 units from the target on
    // a line leaning 1/8 half-turn.
    const float lean = 400.0f * std::sin(0.125f * 3.14159265f);
    const Case cases[] = {
        {{0, 0, 0}, 0, lean},          // tilt -1/8 half-turn
        {{900, 0, 0}, 32767, -lean},   // +1/8
        {{60, 60, 0}, 16383, 0.0048f}, // barely off upright
    };
    PlacedUnit& owner = PlacePoint(1, {});
    // The three launch points differ, yet the start is always 400 from the target, and the fall
    // always takes 50 steps, or 8 units a step.
    const Vec3 to{50, 20, 0};
    for (const Case& c : cases) {
        // This supplies the one random number the launch draws. 0 and 32767 give the two extreme
        // leans, and 16383 lands just short of the middle, leaving x only 0.0048 off.
        field.randoms = {c.random};
        RefPtr<CometEffect> comet(new CometEffect(manager));
        ASSERT_TRUE(comet->Launch(&owner, c.from, to));
        EXPECT_NEAR(comet->Position().x - to.x, c.startX, 0.01f);
        EXPECT_NEAR(comet->Position().Distance(to), 400.0f, 0.01f);
        // Fifty steps in every row shows the fall length does not depend on how far the launch
        // point was from the target.
        EXPECT_EQ(RunToEnd(*comet), 50);
        EXPECT_FLOAT_EQ(comet->Position().x, to.x);
        EXPECT_FLOAT_EQ(comet->Position().z, to.z);
        // Landing leaves a blast in the manager, so Clear removes it before the next row.
        manager.Clear();
    }
}

// A feather starts 400 up and 100 aside in the drawn direction and turns
// 0.04 half-turn a step on its way down.
TEST_F(AreaShotFamilyTest, AFeatherSpiralsDownInTwentyFiveSteps)
{
    struct Case {
        int random;
        Vec3 start; // relative to the target
    };
    // The draw turns the aside offset: 0 gives (0, -100), a quarter of the range turns it to (100,
    // 0), the middle to (0, 100), and the top comes round to the 0 case again.
    const Case cases[] = {
        {0, {0, -100, 400}},
        {8192, {100, 0, 400}},  // half a half-turn
        {16383, {0, 100, 400}}, // a half-turn
        {32767, {0, -100, 400}}, // a whole turn
    };
    PlacedUnit& owner = PlacePoint(1, {});
    const Vec3 to{30, 40, 0};
    for (const Case& c : cases) {
        field.randoms = {c.random};
        RefPtr<FeatherEffect> feather(new FeatherEffect(manager));
        // The launch point is far from the target but plays no part: the start is set relative to
        // the target.
        ASSERT_TRUE(feather->Launch(&owner, {500, 500, 0}, to));
        const Vec3 start = feather->Position() - to;
        EXPECT_NEAR(start.x, c.start.x, 0.05f) << c.random;
        EXPECT_NEAR(start.y, c.start.y, 0.05f) << c.random;
        EXPECT_NEAR(start.z, c.start.z, 1e-3f) << c.random;
        const float spin = feather->SpinAngle();
        // One step turns the feather by exactly 0.04.
        feather->Tick();
        EXPECT_FLOAT_EQ(feather->SpinAngle(), spin + 0.04f);
        // Still 25 steps of height on the first step, then 16 less a step.
        EXPECT_NEAR(feather->Position().z, 400.0f, 1e-3f);
        feather->Tick();
        // 400 / 25 = 16 units of drop a step, counted from the second step on.
        EXPECT_NEAR(feather->Position().z, 384.0f, 1e-3f);
        // RunToEnd counts only the steps left, so adding the two ticks already taken gives the
        // full 25.
        EXPECT_EQ(RunToEnd(*feather) + 2, 25);
        // The aside offset has shrunk to nothing by the landing, so the feather ends on the
        // target's x and y.
        EXPECT_FLOAT_EQ(feather->Position().x, to.x);
        EXPECT_FLOAT_EQ(feather->Position().y, to.y);
        manager.Clear();
    }
}

// Owner and mate stand inside the blast's 96, an enemy too.
TEST_F(AreaShotFamilyTest, TheFallingMembersSetTheirBlastOffWhereTheyLand)
{
    // Rows for the members that fall: their life, whether their blast strikes the owner's side,
    // and the blast's shake.
    struct Case {
        const char* name;
        RefPtr<Effect> (*make)(EffectManager&);
        int life;
        bool blastHitsOwnSide;
        float blastShake;
    };
    const Case cases[] = {
        {"comet", test::MakeAs<CometEffect>, 50, false, 300},
        {"feather", test::MakeAs<FeatherEffect>, 25, false, 2000},
    };
    // Mate at 60 and enemy at 90 are inside the blast's 96. The second enemy at 100 is just
    // outside it.
    PlacedUnit& owner = PlacePoint(1, {0, 0, 0});
    PlacedUnit& mate = PlacePoint(1, {0, 60, 0});
    PlacedUnit& enemy = PlacePoint(2, {0, -90, 0});
    PlacedUnit& far = PlacePoint(2, {0, -100, 0});
    for (const Case& c : cases) {
        field.hits.clear();
        RefPtr<Effect> shot = c.make(manager);
        shot->SetParam({1.5f, 0.0f, 0});
        // Launching onto the owner's own spot puts the owner at the centre of the blast.
        ASSERT_TRUE(shot->Launch(&owner, {0, 0, 0}, {0, 0, 0})) << c.name;
        EXPECT_EQ(RunToEnd(*shot), c.life) << c.name;
        // The falling member strikes nothing itself; all damage comes from the blast it leaves.
        EXPECT_TRUE(field.hits.empty()) << c.name << " hit by itself";
        // RunToEnd drives only the shot, so the one live effect in the manager must be the blast
        // it added on landing.
        ASSERT_EQ(manager.Live().size(), 1u) << c.name;
        const RefPtr<Effect> blast = manager.Live().front();
        ASSERT_NE(dynamic_cast<BlastEffect*>(blast.Get()), nullptr) << c.name;
        EXPECT_FLOAT_EQ(static_cast<BlastEffect&>(*blast).MaxRadius(), 96.0f) << c.name;
        // The blast takes the falling member's owner, which is what lets it tell sides apart.
        EXPECT_EQ(blast->Owner(), &owner) << c.name;
        // RunManager steps the blast until it is gone, so its strikes land before the hit checks.
        RunManager();
        EXPECT_EQ(field.HitsOn(enemy.Id()), 1) << c.name;
        EXPECT_EQ(field.HitsOn(far.Id()), 0) << c.name;
        EXPECT_EQ(field.HitsOn(mate.Id()), c.blastHitsOwnSide ? 1 : 0) << c.name;
        EXPECT_EQ(field.HitsOn(owner.Id()), c.blastHitsOwnSide ? 1 : 0) << c.name;
        ASSERT_FALSE(field.hits.empty()) << c.name;
        // The blast keeps the launch power of 1.5 unchanged. Its shake is 300 under the rock and
        // 2000 under the feather.
        EXPECT_FLOAT_EQ(field.hits[0].power, 1.5f) << c.name;
        EXPECT_FLOAT_EQ(field.hits[0].shake, c.blastShake) << c.name;
    }
}

// The bolt appears on its target at once and only grows: after step k its growth is k / 15, e.g.
// 0.2 after step 3, and it never moves.
TEST_F(AreaShotFamilyTest, AThunderboltGrowsOverItsFifteenSteps)
{
    PlacedUnit& owner = PlacePoint(1, {});
    RefPtr<ThunderEffect> bolt(new ThunderEffect(manager));
    ASSERT_TRUE(bolt->Launch(&owner, {0, 0, 0}, {40, 0, 0}));
    EXPECT_FLOAT_EQ(bolt->Position().x, 40.0f);
    EXPECT_FLOAT_EQ(bolt->GrowthFraction(), 0.0f);
    for (int step = 1; step < 15; ++step) {
        ASSERT_TRUE(bolt->Tick());
        EXPECT_FLOAT_EQ(bolt->GrowthFraction(), static_cast<float>(step) / 15.0f) << step;
        EXPECT_FLOAT_EQ(bolt->Position().x, 40.0f) << step;
    }
    // The fifteenth tick ends it, returning false, with growth at exactly 1.
    EXPECT_FALSE(bolt->Tick());
    EXPECT_FLOAT_EQ(bolt->GrowthFraction(), 1.0f);
}

TEST_F(AreaShotFamilyTest, TheRegistryMakesEachNamedMember)
{
    // Names are only known to Create after RegisterAll has run.
    manager.RegisterAll();
    // The typed null pointer only carries T into the generic lambda; the check is a dynamic_cast
    // of the made effect to T.
    const auto isA = []<typename T>(T*, const RefPtr<Effect>& made) { return dynamic_cast<T*>(made.Get()) != nullptr; };
    EXPECT_TRUE(isA((FireEffect*)nullptr, manager.Create("f")));
    EXPECT_TRUE(isA((IceEffect*)nullptr, manager.Create("i")));
    EXPECT_TRUE(isA((CometEffect*)nullptr, manager.Create("comet")));
    EXPECT_TRUE(isA((FeatherEffect*)nullptr, manager.Create("feather")));
    EXPECT_TRUE(isA((ThunderEffect*)nullptr, manager.Create("t")));
}

} // namespace
} // namespace vorn2
