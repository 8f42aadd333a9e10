// The blaze pieces and fire circles that spiral out from their owner, and
// the water bits that orbit it.

#include "EffectTestSupport.h"

#include "effects/Spirals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;

class SpiralTest : public ::testing::Test, public EffectFixture {
protected:
    // Makes an effect of type T behind a plain Effect reference, so one table can hold different
    // piece types.
    template <typename T>
    static RefPtr<Effect> MakeAs(EffectManager& manager)
    {
        return RefPtr<Effect>(new T(manager));
    }

    // Gives the point at the distance from the centre in the direction, in half-turns, by rotating
    // an offset that starts along −y.
    static Vec3 Around(const Vec3& centre, float distance, float direction)
    {
        Vec3 offset{0.0f, -distance, 0.0f};
        offset.RotateXY(direction);
        return centre + offset;
    }
};

// Launched from an owner with a mate and an enemy close by, at power 1 and 2
// and at ranges 100 and 0.
TEST_F(SpiralTest, EachBlazePieceStrikesItsSidesOnceAndEndsPastItsRange)
{
    struct Case {
        const char* name;
        RefPtr<Effect> (*make)(EffectManager&);
        HitKind kind;
        bool hitsMate;
    };
    // Only hell strikes the owner's mate. Blaze strikes by magic and the others strike physically.
    const Case cases[] = {
        {"blaze", MakeAs<BlazeShotEffect>, HitKind::Magic, false},
        {"hell", MakeAs<HellShotEffect>, HitKind::Physical, true},
        {"dblaze", MakeAs<DBlazeShotEffect>, HitKind::Physical, false},
    };
    struct Reach {
        float range;
        int steps; // radius 9, then 2.25 a step; the step past the range is the last
    };
    // With range 100 the radius after n steps is 9 + 2.25 × (n − 1): 99 on step 41 is still in
    // range, while 101.25 on step 42 is past it and ends the piece. With range 0 the first radius
    // of 9 is already past.
    const Reach reaches[] = {{100.0f, 42}, {0.0f, 1}};
    PlacedUnit& owner = Place(1, {0, 0, 0});
    PlacedUnit& mate = Place(1, {0, 40, 0});
    PlacedUnit& enemy = Place(2, {40, 0, 0});
    // The first step puts the piece 9 out at 0.04 half-turn: knocks point
    // from the centre through the piece, not toward the unit.
    const Vec3 firstPoint = Around({}, 9.0f, 0.04f);
    for (const Case& c : cases) {
        for (const Reach& reach : reaches) {
            for (float power : {1.0f, 2.0f}) {
                field.hits.clear();
                RefPtr<Effect> piece = c.make(manager);
                piece->SetParam({power, reach.range, 0});
                ASSERT_TRUE(piece->StartAt(&owner)) << c.name;
                EXPECT_EQ(StepsHitting(*piece, enemy.Id()), std::vector<int>{1}) << c.name << " " << reach.range;
                EXPECT_EQ(lastSteps, reach.steps) << c.name << " " << reach.range;
                EXPECT_EQ(field.HitsOn(mate.Id()), c.hitsMate ? 1 : 0) << c.name;
                EXPECT_EQ(field.HitsOn(owner.Id()), 0) << c.name;
                for (const test::RecordedHit& hit : field.hits) {
                    EXPECT_EQ(hit.kind, c.kind) << c.name;
                    EXPECT_FLOAT_EQ(hit.power, power) << c.name;
                    // The shake is (power + 1) × 1000 × 0.5: 1000 at power 1 and 1500 at power 2.
                    EXPECT_FLOAT_EQ(hit.shake, (power + 1.0f) * 1000.0f * 0.5f) << c.name;
                    // The knock is a third of the offset from the centre to the piece on step 1,
                    // so its length is 3.
                    EXPECT_NEAR(hit.knock.x, firstPoint.x / 3.0f, 1e-4f) << c.name;
                    EXPECT_NEAR(hit.knock.y, firstPoint.y / 3.0f, 1e-4f) << c.name;
                }
            }
        }
    }
}

TEST_F(SpiralTest, AFireCircleSetsItsPiecesSpirallingOutFromAroundItsOwner)
{
    struct Case {
        const char* name;
        RefPtr<Effect> (*make)(EffectManager&);
        int count;
        bool (*isPiece)(const Effect&);
        std::vector<float> spins;
    };
    // Builds a check that an effect's dynamic type is exactly T. The unary plus turns the
    // capture-free lambda into the function pointer the table stores.
    auto pieceOf = []<typename T>(T*) {
        return +[](const Effect& effect) { return typeid(effect) == typeid(T); };
    };
    // Pieces spread evenly over a full circle of 2 half-turns: 4 give spins 0, 0.5, 1 and 1.5, 3
    // give thirds, and a count of 0 spawns none.
    const Case cases[] = {
        {"fcircle", MakeAs<FCircleEffect>, 4, pieceOf((BlazeShotEffect*)nullptr), {0.0f, 0.5f, 1.0f, 1.5f}},
        {"dblaze", MakeAs<DBlazeEffect>, 3, pieceOf((DBlazeShotEffect*)nullptr), {0.0f, 2.0f / 3.0f, 4.0f / 3.0f}},
        {"hellfire", MakeAs<HellFireEffect>, 1, pieceOf((HellShotEffect*)nullptr), {0.0f}},
        {"fcircle", MakeAs<FCircleEffect>, 0, pieceOf((BlazeShotEffect*)nullptr), {}},
    };
    // Radius 9 on the first step, then a quarter of the speed on each later one.
    const float radii[] = {9.0f, 11.25f, 13.5f};
    // A centre away from the origin shows that piece positions follow the owner.
    const Vec3 centre{100, 50, 0};
    PlacedUnit& owner = Place(1, centre);
    for (const Case& c : cases) {
        manager.Clear();
        RefPtr<Effect> circle = c.make(manager);
        circle->SetParam({1.0f, 100.0f, c.count});
        ASSERT_TRUE(circle->StartAt(&owner)) << c.name;
        // The circle does not mark its owner busy.
        EXPECT_EQ(field.busy[owner.Id()], 0) << c.name;
        // The circle spawns all its pieces on its first tick and ends on that tick.
        EXPECT_FALSE(circle->Tick()) << c.name;
        ASSERT_EQ(manager.Live().size(), c.spins.size()) << c.name;
        size_t i = 0;
        for (const RefPtr<Effect>& effect : manager.Live()) {
            ASSERT_TRUE(c.isPiece(*effect)) << c.name;
            auto& piece = static_cast<BlazeShotEffect&>(*effect);
            EXPECT_NEAR(piece.SpinAngle(), c.spins[i], 1e-6f) << c.name;
            for (int step = 0; step < 3; ++step) {
                ASSERT_TRUE(piece.Tick()) << c.name;
                // Each step turns a piece by 0.04 half-turns, so after step k it is 0.04 × k past
                // its starting spin.
                const float spin = c.spins[i] + 0.04f * static_cast<float>(step + 1);
                const Vec3 expected = Around(centre, radii[step], spin);
                EXPECT_FLOAT_EQ(piece.SpiralRadius(), radii[step]) << c.name;
                EXPECT_NEAR(piece.Position().x, expected.x, 1e-3f) << c.name << " " << i << " " << step;
                EXPECT_NEAR(piece.Position().y, expected.y, 1e-3f) << c.name << " " << i << " " << step;
            }
            ++i;
        }
    }
}

TEST_F(SpiralTest, WaterBitsLeaveAThirdOfASecondApartAndHoldTheirOwnerBusy)
{
    struct Case {
        int count;
        std::vector<int> releaseSteps;
    };
    // The bits' own count is their seconds; the release keeps the owner busy
    // whatever it is.
    const Case cases[] = {{2, {1, 17, 34}}, {1, {1, 17, 34}}, {0, {1, 17, 34}}};
    PlacedUnit& owner = Place(1, {});
    for (const Case& c : cases) {
        manager.Clear();
        RefPtr<Effect> bits = MakeAs<WaterBitEffect>(manager);
        bits->SetParam({1.0f, 60.0f, c.count});
        ASSERT_TRUE(bits->StartAt(&owner));
        EXPECT_EQ(field.busy[owner.Id()], 1) << c.count;
        std::vector<int> releases;
        int step = 0;
        bool alive = true;
        while (alive && step < 100) {
            ++step;
            const size_t before = manager.Live().size();
            // Growth of the manager's live list during this tick marks a release.
            alive = bits->Tick();
            if (manager.Live().size() > before)
                releases.push_back(step);
        }
        EXPECT_EQ(releases, c.releaseSteps) << c.count;
        EXPECT_EQ(step, c.releaseSteps.back()) << c.count;
        // Dropping the test's reference frees the release, and with it the owner's busy mark.
        bits = nullptr;
        EXPECT_EQ(field.busy[owner.Id()], 0) << c.count;
    }
}

TEST_F(SpiralTest, AWaterBitOrbitsItsOwnerForItsSecondsStrikingEachEnemyOnceASecond)
{
    struct Case {
        bool configured;
        int seconds;
        std::vector<int> hitSteps;
        int steps;
    };
    // The enemy stands on the orbit at direction 0, where the bit starts, so it is struck at once.
    // A turn takes 50 steps, bringing the next strike on step 51, and 2 seconds end the bit after
    // 101 steps. Zero or negative seconds end it on its first step without a hit.
    const Case cases[] = {
        {true, 2, {1, 51}, 101}, // the turn completes after 1000 ms
        {true, 0, {}, 1},
        {true, -1, {}, 1},
        {false, 0, {}, 1}, // never configured: no radius, no seconds
    };
    PlacedUnit& owner = Place(1, {0, 0, 0});
    PlacedUnit& enemy = Place(2, {0, -60, 0});
    for (const Case& c : cases) {
        field.hits.clear();
        RefPtr<WaterBitShotEffect> bit(new WaterBitShotEffect(manager));
        // An unconfigured bit must report an orbit radius of 0.
        if (c.configured)
            bit->SetParam({1.0f, 60.0f, c.seconds});
        else
            EXPECT_EQ(bit->OrbitRadius(), 0.0f);
        ASSERT_TRUE(bit->StartAt(&owner));
        EXPECT_EQ(StepsHitting(*bit, enemy.Id()), c.hitSteps) << c.seconds;
        EXPECT_EQ(lastSteps, c.steps) << c.seconds;
        for (const test::RecordedHit& hit : field.hits) {
            EXPECT_EQ(hit.kind, HitKind::Magic);
            EXPECT_FLOAT_EQ(hit.shake, 200.0f);
            // The knock points from the owner toward the enemy, with length 10 along −y.
            EXPECT_NEAR(hit.knock.y, -10.0f, 1e-5f);
        }
    }
    // One turn a second at the range: half a second takes it to the far side.
    RefPtr<WaterBitShotEffect> bit(new WaterBitShotEffect(manager));
    bit->SetParam({1.0f, 60.0f, 2});
    bit->StartAt(&owner);
    // 25 steps are half of the 50-step turn, which carries the bit from (0, −60) to (0, 60).
    for (int step = 0; step < 25; ++step)
        bit->Tick();
    EXPECT_NEAR(bit->Position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(bit->Position().y, 60.0f, 1e-3f);
}

TEST_F(SpiralTest, WaterBitsVanishTheStepAfterTheirOwnerDies)
{
    PlacedUnit& owner = Place(1, {});
    RefPtr<Effect> bits = MakeAs<WaterBitEffect>(manager);
    bits->SetParam({1.0f, 60.0f, 5});
    ASSERT_TRUE(bits->StartAt(&owner));
    manager.Add(bits);
    // With the manager holding the only reference, the owner's death alone must end the release.
    bits = nullptr;
    // 20 steps pass the second release at 17 but not the third at 34.
    for (int step = 0; step < 20; ++step)
        manager.Step();
    // The release and its first two bits.
    EXPECT_EQ(manager.Live().size(), 3u);
    owner.SetHp(0.0f);
    // One step after the death the release and both bits are gone, and the owner is no longer
    // busy.
    manager.Step();
    EXPECT_TRUE(manager.Live().empty());
    EXPECT_EQ(field.busy[owner.Id()], 0);
}

TEST_F(SpiralTest, WithoutAnOwnerNothingIsSpawned)
{
    const RefPtr<FCircleEffect> circle(new FCircleEffect(manager));
    circle->SetParam({1.0f, 100.0f, 4});
    EXPECT_FALSE(circle->StartAt(nullptr));
    // SpawnPiece makes nothing when there is no owner.
    EXPECT_FALSE(circle->SpawnPiece(0.0f));
    EXPECT_FALSE(circle->Tick());
    EXPECT_TRUE(manager.Live().empty());
    // Every piece type refuses to launch without an owner.
    for (RefPtr<Effect> piece : {MakeAs<BlazeShotEffect>(manager), MakeAs<HellShotEffect>(manager),
                                 MakeAs<WaterBitShotEffect>(manager)})
        EXPECT_FALSE(piece->Launch(nullptr, {}, {}));
}

} // namespace
} // namespace vorn2
