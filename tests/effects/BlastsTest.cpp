// The blast family: every member's numbers as a table, and the rules of
// their own (the crescent's arc, the ratio hit, the rolling water blast).

#include "EffectTestSupport.h"

#include "effects/Blasts.h"

#include <gtest/gtest.h>

#include <string>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;

// Adds nothing of its own: each test places units with Place, starts effects on the inherited
// manager and reads the hits the inherited field records.
class BlastFamilyTest : public ::testing::Test, public EffectFixture {};

// Launched at an owner with a mate and an enemy inside, power 1 and 2.
TEST_F(BlastFamilyTest, EveryMemberHitsAsItsTableSays)
{
    // One row per blast class: a factory, the step count RunToEnd must report, whether the owner's
    // side is hit too, the hit kind, the shake expected at power 1 and at power 2, and the x knock
    // the enemy receives.
    struct Case {
        const char* name;
        RefPtr<Effect> (*make)(EffectManager&);
        int life;
        bool hitsMate;
        HitKind kind;
        float shakeAtPower1;
        float shakeAtPower2;
        float knock;
    };
    // The null pointer only carries the type T and is never dereferenced; the unary plus turns the
    // captureless inner lambda into a plain function pointer, so it fits Case::make and builds a T
    // on the given manager.
    auto make = []<typename T>(T*) { return +[](EffectManager& m) { return RefPtr<Effect>(new T(m)); }; };
    const Case cases[] = {
        {"burst", make((BurstEffect*)nullptr), 9, false, HitKind::Physical, 800, 1200, 2},
        {"bwave", make((BWaveEffect*)nullptr), 9, false, HitKind::Physical, 1000, 1500, 2},
        {"b_edge", make((BEdgeEffect*)nullptr), 9, false, HitKind::Physical, 800, 1200, 2},
        {"shockwave", make((ShockWaveEffect*)nullptr), 9, false, HitKind::Physical, 3000, 4500, 0},
        {"selfbomb", make((SelfBombEffect*)nullptr), 9, true, HitKind::Physical, 800, 1200, 2},
        {"dslash", make((DSlashEffect*)nullptr), 6, false, HitKind::Ratio, 800, 1200, 2},
        {"b_flare", make((BFlareEffect*)nullptr), 9, false, HitKind::Magic, 1000, 1000, 5},
        {"wnoise", make((WNoiseEffect*)nullptr), 9, false, HitKind::Magic, 2000, 2000, 2},
        {"flare", make((FlareBlastEffect*)nullptr), 9, false, HitKind::Magic, 300, 300, 2},
        {"heat", make((HeatBlastEffect*)nullptr), 9, true, HitKind::Magic, 300, 300, 2},
        {"noah", make((NoahSplashEffect*)nullptr), 9, false, HitKind::Magic, 1000, 1000, 5},
        {"splash", make((SplashEffect*)nullptr), 9, false, HitKind::Magic, 1000, 1000, 20},
    };
    // The enemy stands 20 along +x, so its knock shows up in knock.x, the only component the table
    // checks; the mate stands 20 along +y on the owner's side.
    PlacedUnit& owner = Place(1, {0, 0, 0});
    PlacedUnit& mate = Place(1, {0, 20, 0});
    PlacedUnit& enemy = Place(2, {20, 0, 0});
    for (const Case& c : cases) {
        for (float power : {1.0f, 2.0f}) {
            // The field keeps hits across runs, so each class and power starts from an empty
            // record; otherwise HitsOn would count earlier runs too.
            field.hits.clear();
            RefPtr<Effect> blast = c.make(manager);
            // Only the power varies; the other two parameters stay zero for every class.
            blast->SetParam({power, 0.0f, 0});
            ASSERT_TRUE(blast->StartAt(&owner)) << c.name;
            EXPECT_EQ(RunToEnd(*blast), c.life) << c.name;
            EXPECT_EQ(field.HitsOn(enemy.Id()), 1) << c.name;
            EXPECT_EQ(field.HitsOn(mate.Id()), c.hitsMate ? 1 : 0) << c.name;
            // The owner counts with its own side: rows that hit the mate expect exactly one hit on
            // the owner as well, and rows that don't expect none.
            EXPECT_EQ(field.HitsOn(owner.Id()), c.hitsMate ? 1 : 0) << c.name;
            for (const test::RecordedHit& hit : field.hits) {
                EXPECT_EQ(hit.kind, c.kind) << c.name;
                EXPECT_FLOAT_EQ(hit.power, power) << c.name;
                // Physical and ratio rows follow (power + 1) * base / 2, so burst's 800 at power 1
                // becomes 1200 at power 2; the magic rows keep the same shake at both powers.
                EXPECT_FLOAT_EQ(hit.shake, power == 1.0f ? c.shakeAtPower1 : c.shakeAtPower2) << c.name;
                // Only the enemy's knock is compared; hits on the owner's side may push any way.
                if (hit.target == enemy.Id()) {
                    EXPECT_FLOAT_EQ(hit.knock.x, c.knock) << c.name;
                }
            }
        }
    }
}

TEST_F(BlastFamilyTest, ASelfBombFromTheManagerLivesElevenStepsAndHitsAllies)
{
    // Placed with 0 HP, as a unit that is dying; the spawn must still go off.
    PlacedUnit& bomber = Place(1, {0, 0, 0}, 0.0f);
    PlacedUnit& mate = Place(1, {60, 0, 0});
    PlacedUnit& enemy = Place(2, {0, 60, 0});
    ASSERT_TRUE(manager.SpawnSelfBomb(bomber, 1.5f, 64.0f));
    int steps = 0;
    // Steps the whole manager until nothing is live, capped at 100 so a blast that never ends
    // fails the count instead of hanging the run.
    while (!manager.Live().empty() && steps < 100) {
        manager.Step();
        ++steps;
    }
    EXPECT_EQ(steps, 11);
    EXPECT_EQ(field.HitsOn(mate.Id()), 1);
    EXPECT_EQ(field.HitsOn(enemy.Id()), 1);
    // Power 1.5 gives (1.5 + 1) * 800 * 0.5 = 1000, the same rule that turns burst's 800 into 1200
    // at power 2.
    EXPECT_FLOAT_EQ(field.hits[0].shake, (1.5f + 1.0f) * 800.0f * 0.5f);
}

TEST_F(BlastFamilyTest, TheCrescentHitsOnlyInsideItsArc)
{
    struct Case {
        float direction;
        bool hit;
    };
    // Best facing 1.9: the arc 1.4 to 2.4, kept as -0.6 to 0.4.
    const Case cases[] = {{0.2f, true}, {1.5f, true}, {0.9f, false}, {1.9f, true}, {0.45f, false}};
    PlacedUnit& owner = Place(1, {});
    std::vector<int> ids;
    for (const Case& c : cases) {
        // Every enemy starts 40 down -y and is rotated by its case's angle, so all stand at the
        // same distance and differ only in direction; angles here run on a turn of 2.
        Vec3 at{0.0f, -40.0f, 0.0f};
        at.RotateXY(c.direction);
        ids.push_back(Place(2, at).Id());
    }
    // The fake answers 1.9 whatever it is asked, and the crescent turns its owner to that facing,
    // as the next check shows.
    field.bestFacing = 1.9f;
    RefPtr<HalfMoonEffect> moon(new HalfMoonEffect(manager));
    ASSERT_TRUE(moon->StartAt(&owner));
    EXPECT_FLOAT_EQ(owner.Facing(), 1.9f);
    // Only the hits are checked afterwards, not the step count.
    RunToEnd(*moon);
    // Traced against the arc 1.4 to 2.4 and its lowered copy -0.6 to 0.4: 0.2, 1.5 and 1.9 lie
    // inside; 0.9 falls between 0.4 and 1.4, and 0.45 lies just past 0.4.
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(field.HitsOn(ids[i]), cases[i].hit ? 1 : 0) << cases[i].direction;
}

TEST_F(BlastFamilyTest, TheWaterBlastRollsToItsTargetWhileItSwells)
{
    // The direction handed to Configure, and the x position expected after every Tick up to and
    // including the one that returns false.
    struct Case {
        Vec3 direction;
        std::vector<float> xs;
    };
    // Both runs last six ticks. Along +x the blast moves 2 a tick and holds at the target's 10;
    // along +y its x stays 0 until the last tick puts it on the target.
    const Case cases[] = {
        {{1, 0, 0}, {2, 4, 6, 8, 10, 10}},   // toward the target
        {{0, 1, 0}, {0, 0, 0, 0, 0, 10}},    // drifts aside, then jumps
    };
    PlacedUnit& owner = Place(1, {});
    for (const Case& c : cases) {
        RefPtr<WaterBlastEffect> water(new WaterBlastEffect(manager));
        // The 32 is the radius the blast swells to, as the radius checks before and after the run
        // show.
        water->Configure(c.direction, 32.0f, 3.0f);
        ASSERT_TRUE(water->Launch(&owner, {0, 0, 0}, {10, 0, 0}));
        EXPECT_FLOAT_EQ(water->Radius(), 22.0f);
        std::vector<float> xs;
        bool alive = true;
        // Records x after each tick, including the final one; capped at 20 entries so a blast that
        // never ends fails the comparison instead of looping.
        while (alive && xs.size() < 20) {
            alive = water->Tick();
            xs.push_back(water->Position().x);
        }
        EXPECT_EQ(xs, c.xs);
        EXPECT_FLOAT_EQ(water->Radius(), 32.0f);
    }
}

TEST_F(BlastFamilyTest, TheWaterBlastPushesItsOwnSideGentlyAndOthersHard)
{
    PlacedUnit& owner = Place(1, {});
    PlacedUnit& mate = Place(1, {0, 10, 0});
    PlacedUnit& enemy = Place(2, {0, -10, 0});
    RefPtr<WaterBlastEffect> water(new WaterBlastEffect(manager));
    water->Configure({5, 0, 0}, 32.0f, 3.0f);
    water->Launch(&owner, {0, 0, 0}, {0, 0, 0});
    // Both units stand 10 from the blast's point; only their side differs, the mate sharing the
    // owner's side and getting length 2 against the enemy's 8.
    EXPECT_FLOAT_EQ(water->KnockVector({0, 0, 0}, mate).Length(), 2.0f);
    EXPECT_FLOAT_EQ(water->KnockVector({0, 0, 0}, enemy).Length(), 8.0f);
}

TEST(AngleArcTest, ArcsPastAFullTurnAreLowered)
{
    struct Case {
        float from, to, direction;
        bool inside;
    };
    // The first arc contains 0.1 as 2.1 past a full turn, and the second contains 1.9 as -0.1; an
    // arc given with its start above its end still contains 0.6, which lies between the two.
    const Case cases[] = {
        {1.75f, 2.25f, 0.1f, true}, {1.75f, 2.25f, 1.8f, true}, {1.75f, 2.25f, 0.3f, false},
        {-0.25f, 0.25f, 1.9f, true}, {-0.25f, 0.25f, 0.3f, false}, {0.75f, 0.5f, 0.6f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AngleArc(c.from, c.to).Contains(c.direction), c.inside) << c.from << " " << c.direction;
}

} // namespace
} // namespace vorn2
