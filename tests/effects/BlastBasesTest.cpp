// The blast, repeat, area-status and spark bases, each family a table of
// cases on the fake field.

#include "EffectTestSupport.h"

#include "effects/BlastBases.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;

// Each test gets a fresh EffectFixture, whose field, manager, Place and RunToEnd the cases below
// share.
class BlastBaseTest : public ::testing::Test, public EffectFixture {};

TEST_F(BlastBaseTest, RadiusGrowsToItsMaximumOverItsLife)
{
    struct Case {
        float range; // handed to SetParam
        std::vector<float> radii;
    };
    // The radius grows by 6 on each tick up to its maximum. A range of 0 leaves the maximum at 48,
    // and a range of 50 or 12 caps it there. The last sample is the tick that ends the blast, so a
    // range of 12 gives 6, 12 and then 12.
    const Case cases[] = {
        {0.0f, {6, 12, 18, 24, 30, 36, 42, 48, 48}}, // a range of 0 keeps 48
        {50.0f, {6, 12, 18, 24, 30, 36, 42, 48, 50}},
        {12.0f, {6, 12, 12}},
    };
    PlacedUnit& owner = Place(1, {});
    for (const Case& c : cases) {
        RefPtr<BlastEffect> blast(new BlastEffect(manager));
        blast->SetParam({0.0f, c.range, 0});
        ASSERT_TRUE(blast->StartAt(&owner));
        std::vector<float> radii;
        bool alive = true;
        // The 20-sample cap makes a blast that never returns false fail the comparison rather than
        // loop forever.
        while (alive && radii.size() < 20) {
            alive = blast->Tick();
            radii.push_back(blast->Radius());
        }
        EXPECT_EQ(radii, c.radii) << c.range;
    }
}

TEST_F(BlastBaseTest, EachUnitIsHitOnceWhenTheRadiusFirstReachesIt)
{
    PlacedUnit& owner = Place(1, {});
    // Reach is radius + 16 (half the size): reached at radius 24 (step 4).
    PlacedUnit& near = Place(2, {40, 0, 0});
    PlacedUnit& far = Place(2, {100, 0, 0});
    RefPtr<BlastEffect> blast(new BlastEffect(manager));
    blast->StartAt(&owner);
    std::vector<int> stepOfHit;
    // The empty check keeps only the first tick on which the near unit shows one hit. A second hit
    // would show up in the count check below instead.
    for (int step = 1; blast->Tick(); ++step)
        if (field.HitsOn(near.Id()) == 1 && stepOfHit.empty())
            stepOfHit.push_back(step);
    EXPECT_EQ(stepOfHit, std::vector<int>{4});
    EXPECT_EQ(field.HitsOn(near.Id()), 1);
    EXPECT_EQ(field.HitsOn(far.Id()), 0);
    // Every side: the owner standing at the centre is hit too, once.
    EXPECT_EQ(field.HitsOn(owner.Id()), 1);
    // front() is the earliest recorded hit. It can be the owner's or the near unit's, so these
    // checks are meant to hold for either.
    EXPECT_EQ(field.hits.front().kind, HitKind::Magic);
    EXPECT_FLOAT_EQ(field.hits.front().shake, 300.0f);
}

TEST_F(BlastBaseTest, ANegativeRadiusHitsNobody)
{
    PlacedUnit& owner = Place(1, {});
    Place(2, {0, 0, 0});
    RefPtr<BlastEffect> blast(new BlastEffect(manager));
    // With a radius of -40 the blast ends on its first tick, and even the unit standing on the
    // centre gets no hit.
    blast->SetRadiusAndKnock(-40.0f, 2.0f);
    ASSERT_TRUE(blast->StartAt(&owner));
    EXPECT_EQ(RunToEnd(*blast), 1);
    EXPECT_TRUE(field.hits.empty());
}

TEST_F(BlastBaseTest, KnockPointsAwayFromTheCentre)
{
    PlacedUnit& owner = Place(1, {});
    PlacedUnit& unit = Place(2, {0, 30, 0});
    RefPtr<BlastEffect> blast(new BlastEffect(manager));
    // The unit lies 30 along y from the centre, so the knock points along +y. Only that component
    // is checked, and it is 2.
    const Vec3 knock = blast->KnockVector({0, 0, 0}, unit);
    EXPECT_FLOAT_EQ(knock.y, 2.0f);
    // A unit standing exactly on the centre gets a zero-length knock.
    EXPECT_FLOAT_EQ(blast->KnockVector(owner.Position(), owner).Length(), 0.0f);
}

// A repeater with a fixed interval that counts its steps.
class CountingRepeat : public RepeatEffect {
public:
    // Stepping on the first tick unless told otherwise.
    CountingRepeat(EffectManager& manager, double ms, bool firstOnFirstTick = true) : RepeatEffect(manager)
    {
        interval = ms;
        // Presetting elapsed to a full interval makes the first tick due at once. Starting from 0
        // makes it wait one interval.
        elapsed = firstOnFirstTick ? ms : 0.0;
    }
    bool Step() override
    {
        // Each step records the battle time it fired at, in ms.
        stepTimes.push_back(ticks);
        return RepeatEffect::Step();
    }
    bool Tick() override
    {
        // The count moves forward before the base tick runs, so the first tick is stamped 20.
        ticks += 20;
        return RepeatEffect::Tick();
    }
    int ticks = 0;
    std::vector<int> stepTimes;
};

class RepeatBaseTest : public ::testing::Test, public EffectFixture {};

TEST_F(RepeatBaseTest, StepsComeEveryIntervalWithTheRemainderCarried)
{
    struct Case {
        double interval;
        bool firstOnFirstTick;
        int count;
        std::vector<int> stepTimes; // ms of battle time
        bool busy;
    };
    // Take an interval of 30 with no first step. Elapsed reaches 40 at 40 ms and steps, carrying
    // 10. It then reaches 30 at 60 ms and steps again. A count of 1 or 0 still steps once but
    // takes no busy hold on the owner.
    const Case cases[] = {
        {100.0, true, 3, {20, 100, 200}, true},
        {30.0, false, 5, {40, 60, 100, 120, 160}, true},
        {100.0, true, 1, {20}, false},
        {100.0, true, 0, {20}, false},
    };
    PlacedUnit& owner = Place(1, {});
    for (const Case& c : cases) {
        RefPtr<CountingRepeat> repeat(new CountingRepeat(manager, c.interval, c.firstOnFirstTick));
        repeat->SetParam({0.0f, 0.0f, c.count});
        ASSERT_TRUE(repeat->StartAt(&owner));
        EXPECT_EQ(field.busy[owner.Id()], c.busy ? 1 : 0) << c.interval << " " << c.count;
        RunToEnd(*repeat);
        EXPECT_EQ(repeat->stepTimes, c.stepTimes) << c.interval << " " << c.count;
        // The busy hold is released only when the last reference goes; it is not released when the
        // run ends.
        repeat = nullptr;
        EXPECT_EQ(field.busy[owner.Id()], 0);
    }
}

TEST_F(RepeatBaseTest, AnOwnerThatDiesEndsItAndGetsItsBusyCountBack)
{
    PlacedUnit& owner = Place(1, {});
    RefPtr<CountingRepeat> repeat(new CountingRepeat(manager, 100.0));
    repeat->SetParam({0.0f, 0.0f, 5});
    repeat->StartAt(&owner);
    manager.Add(repeat);
    manager.Step();
    owner.SetHp(0.0f);
    manager.Step();
    EXPECT_EQ(repeat->stepTimes.size(), 1u);
    EXPECT_TRUE(manager.Live().empty());
    // The manager has dropped the effect, but the test's RefPtr keeps it alive, so the owner's
    // busy count stays at 1 until that reference is released.
    EXPECT_EQ(field.busy[owner.Id()], 1);
    repeat = nullptr;
    EXPECT_EQ(field.busy[owner.Id()], 0);
}

TEST_F(RepeatBaseTest, ARelaunchMovesTheHoldToTheNewOwner)
{
    PlacedUnit& first = Place(1, {});
    PlacedUnit& second = Place(1, {});
    RefPtr<CountingRepeat> repeat(new CountingRepeat(manager, 100.0));
    repeat->SetParam({0.0f, 0.0f, 3});
    repeat->StartAt(&first);
    // Starting again at another unit releases the first owner's hold before taking one on the
    // second.
    repeat->StartAt(&second);
    EXPECT_EQ(field.busy[first.Id()], 0);
    EXPECT_EQ(field.busy[second.Id()], 1);
}

TEST_F(RepeatBaseTest, FiringAtARandomEnemyCountsDownWithOrWithoutOne)
{
    PlacedUnit& owner = Place(1, {});
    RefPtr<CountingRepeat> repeat(new CountingRepeat(manager, 20.0));
    repeat->SetParam({0.0f, 0.0f, 2});
    repeat->StartAt(&owner);
    RefPtr<Effect> piece(new BlastEffect(manager));
    // With no enemy placed nothing is launched, yet the step still counts down and true says steps
    // remain.
    EXPECT_TRUE(repeat->FireAtRandomEnemy(piece, 100.0f));
    EXPECT_TRUE(manager.Live().empty());
    PlacedUnit& enemy = Place(2, {50, 0, 0});
    // The count of 2 is now spent. The piece is added to the manager and aimed at the only enemy.
    EXPECT_FALSE(repeat->FireAtRandomEnemy(piece, 100.0f)); // the last step
    ASSERT_EQ(manager.Live().size(), 1u);
    EXPECT_FLOAT_EQ(piece->Target().x, enemy.Position().x);
    EXPECT_FALSE(repeat->FireAtRandomEnemy(nullptr, 100.0f));
}

// Records the units it was applied to.
class RecordingAreaStatus : public AreaStatusEffect {
public:
    using AreaStatusEffect::AreaStatusEffect;
    // Returns true so that every unit passed in is recorded.
    bool ApplyToUnit(BattleUnit& unit) override
    {
        applied.push_back(unit.Id());
        return true;
    }
    std::vector<int> applied;
};

// Only living units on the owner's side within reach are applied, in placement order. The other
// side, the distant unit and the zero-HP unit are skipped.
TEST_F(RepeatBaseTest, AreaStatusAppliesToTheOwnersSideInReachForOneStep)
{
    PlacedUnit& owner = Place(1, {});
    PlacedUnit& mate = Place(1, {10, 0, 0});
    Place(2, {0, 0, 0});          // another side, at the point
    Place(1, {100, 0, 0});        // out of reach
    Place(1, {5, 0, 0}, 0.0f);    // without HP
    RefPtr<RecordingAreaStatus> status(new RecordingAreaStatus(manager));
    status->SetParam({2.0f, 0.0f, 0}); // range 0: the reach of the units alone
    ASSERT_TRUE(status->StartAt(&owner));
    // An area status ends after its single step.
    EXPECT_FALSE(status->Tick());
    EXPECT_EQ(status->applied, (std::vector<int>{owner.Id(), mate.Id()}));
    EXPECT_FLOAT_EQ(status->Power(), 1.0f);
}

class SparkTest : public ::testing::Test, public EffectFixture {};

TEST_F(SparkTest, EraseFadeGrowsToFullSizeAndEndsOnItsTwentySixthStep)
{
    PlacedUnit& unit = Place(1, {5, 6, 0});
    unit.SetHeight(32.0f);
    RefPtr<UnitSparkEffect> spark(new UnitSparkEffect(manager));
    ASSERT_TRUE(spark->StartErase(unit));
    // A height of 32 gives a rise of -16.
    EXPECT_FLOAT_EQ(spark->Rise(), -16.0f);
    EXPECT_EQ(spark->Life(), 500);
    // A life of 500 at 20 ms a tick keeps the spark alive for 25 ticks, and the 26th tick ends it.
    for (int step = 1; step <= 25; ++step)
        ASSERT_TRUE(spark->Tick()) << step;
    EXPECT_FLOAT_EQ(spark->Scale(), 1.0f);
    EXPECT_FALSE(spark->Tick());
}

TEST_F(SparkTest, LightbitDrawsThreeNumbersInOrder)
{
    struct Case {
        int place, life, scale;
        float x;
        int expectedLife;
        float expectedScale;
    };
    // The fake randoms are drawn in order: place, then life, then scale. Place 0 gives x -16 and
    // 32767 gives 16. Life 250 gives 750, while 251 gives the same 500 as 0. Scale 0 gives 0.3 and
    // 32767 gives 1.
    const Case cases[] = {
        {0, 0, 0, -16.0f, 500, 0.3f},
        {32767, 250, 32767, 16.0f, 750, 1.0f},
        {32767, 251, 0, 16.0f, 500, 0.3f},
    };
    PlacedUnit& unit = Place(1, {0, 0, 0});
    for (const Case& c : cases) {
        field.randoms = {c.place, c.life, c.scale};
        RefPtr<UnitSparkEffect> spark(new UnitSparkEffect(manager));
        ASSERT_TRUE(spark->StartLightbit(unit));
        EXPECT_FLOAT_EQ(spark->Position().x, c.x);
        EXPECT_EQ(spark->Life(), c.expectedLife);
        EXPECT_FLOAT_EQ(spark->Scale(), c.expectedScale);
        const int steps = RunToEnd(*spark);
        // With 20 ms per tick, a life of 500 takes 26 steps and a life of 750 takes 38.
        EXPECT_EQ(steps, c.expectedLife / 20 + 1);
    }
    // A unit with no HP refuses both kinds of spark.
    unit.SetHp(0.0f);
    RefPtr<UnitSparkEffect> spark(new UnitSparkEffect(manager));
    EXPECT_FALSE(spark->StartLightbit(unit));
    EXPECT_FALSE(spark->StartErase(unit));
}

} // namespace
} // namespace vorn2
