// The ring rains: how many pieces each ring holds, which rings a range
// fills, the lightning's ring a step, and where the pieces come down.

#include "EffectTestSupport.h"

#include "effects/AreaShots.h"
#include "effects/RingRains.h"
#include "effects/Shots.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::MakeAs;
using test::PlacedUnit;

// A rain whose rings are spaced as the test says, as the "around" kind
// spaces them by its definition.
class SpacedRain : public ARainEffect {
public:
    // ringSpacing is set after the base constructor runs, replacing whatever spacing that
    // constructor chose.
    SpacedRain(EffectManager& manager, float spacing) : ARainEffect(manager) { ringSpacing = spacing; }
};

class RingRainTest : public ::testing::Test, public EffectFixture {
protected:
    bool AllLiveAre(const std::type_info& type) const
    {
        for (const RefPtr<Effect>& effect : manager.Live()) {
            const Effect& piece = *effect;
            if (typeid(piece) != type)
                return false;
        }
        return true;
    }
};

TEST_F(RingRainTest, ARingHoldsAPieceAboutEverySpacingAlongIt)
{
    struct Case {
        float radius;
        float spacing;
        int points;
    };
    // The counts match the circumference divided by the spacing, rounded down. For example,
    // 2π·176/44 ≈ 25.1 gives 25, 2π·220/44 ≈ 31.4 gives 31, and 2π·6/44 ≈ 0.86 gives none.
    const Case cases[] = {
        {44, 44, 6}, {88, 44, 12}, {132, 44, 18}, {176, 44, 25}, {220, 44, 31},
        {43, 44, 6},  // 6.14 points: still six
        {6, 44, 0},   // too small for one piece
        {40, 0.5f, 0}, // a spacing below 1 places nothing
        {40, 0, 0},
    };
    PlacedUnit& owner = Place(1, {});
    for (const Case& c : cases) {
        manager.Clear();
        const RefPtr<ARainEffect> rain(new ARainEffect(manager));
        ASSERT_TRUE(rain->StartAt(&owner));
        // SpawnRing returns how many pieces it added, and each one is live in the manager.
        EXPECT_EQ(rain->SpawnRing(c.radius, c.spacing), c.points) << c.radius << " " << c.spacing;
        EXPECT_EQ(manager.Live().size(), static_cast<size_t>(c.points)) << c.radius << " " << c.spacing;
    }
}

TEST_F(RingRainTest, ARainFillsItsRingsAtOnceUpToItsRange)
{
    struct Case {
        const char* name;
        RefPtr<Effect> (*make)(EffectManager&);
        float range;
        size_t pieces;
        const std::type_info& piece;
    };
    // Unary + turns each captureless lambda into the function pointer the table holds.
    auto spacedZero = +[](EffectManager& m) { return RefPtr<Effect>(new SpacedRain(m, 0.0f)); };
    auto spaced40 = +[](EffectManager& m) { return RefPtr<Effect>(new SpacedRain(m, 40.0f)); };
    // Rings sit at multiples of the spacing, 44 by default, and only rings within the range are
    // filled. A range of 88 fills 44 and 88 for 6 + 12 pieces, 87 fills only 44, and 43 fills
    // none. With spacing 40, rings at 40 and 80 give 6 + 12.
    const Case cases[] = {
        {"a_rain", MakeAs<ARainEffect>, 100, 18, typeid(RainArrowEffect)}, // rings 44 and 88
        {"a_rain", MakeAs<ARainEffect>, 88, 18, typeid(RainArrowEffect)},
        {"a_rain", MakeAs<ARainEffect>, 87, 6, typeid(RainArrowEffect)},
        {"a_rain", MakeAs<ARainEffect>, 43, 0, typeid(RainArrowEffect)},
        {"d_rain", MakeAs<DRainEffect>, 100, 18, typeid(DShotEffect)},
        {"spaced 40", spaced40, 100, 18, typeid(RainArrowEffect)}, // rings 40 and 80: 6 + 12
        {"spaced 0", spacedZero, 100, 0, typeid(RainArrowEffect)}, // would never reach its range
        // The pieces of one use stop at the cap, however wide the range.
        {"a_rain", MakeAs<ARainEffect>, 20000, ARainEffect::MaxPiecesPerUse, typeid(RainArrowEffect)},
    };
    PlacedUnit& owner = Place(1, {});
    for (const Case& c : cases) {
        manager.Clear();
        RefPtr<Effect> rain = c.make(manager);
        // Power 1, the case's range as the second parameter, and a count of 1.
        rain->SetParam({1.0f, c.range, 1});
        ASSERT_TRUE(rain->StartAt(&owner)) << c.name;
        // A rain places all its rings on its first tick and ends on that tick.
        EXPECT_FALSE(rain->Tick()) << c.name << " " << c.range;
        EXPECT_EQ(manager.Live().size(), c.pieces) << c.name << " " << c.range;
        EXPECT_TRUE(AllLiveAre(c.piece)) << c.name;
    }
}

TEST_F(RingRainTest, LightningStrikesARingEveryFifthOfASecondWhileTheRangeHoldsRings)
{
    struct Case {
        float range;
        std::vector<int> ringSteps;
        std::vector<size_t> ringSizes;
        int steps;
    };
    // Unlike the rain, the storm strikes its first ring of 6 even for a range under 44 or of 0. It
    // then adds one more ring per ten steps while the next radius fits within the range.
    const Case cases[] = {
        // Radii 44, 88, 132, 176 over 0.6 s: the first tick carries 20 ms over.
        {200, {1, 10, 20, 30}, {6, 12, 18, 25}, 30},
        {88, {1, 10}, {6, 12}, 10},
        {87, {1}, {6}, 1},
        {43, {1}, {6}, 1},
        {0, {1}, {6}, 1},
        // Twelve rings (484 bolts), then 28 of the thirteenth: the cap ends the storm.
        {20000, {1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120},
         {6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 69, 75, 28}, 120},
    };
    PlacedUnit& owner = Place(1, {});
    for (const Case& c : cases) {
        manager.Clear();
        RefPtr<Effect> storm = MakeAs<LightningEffect>(manager);
        storm->SetParam({1.0f, c.range, 1});
        ASSERT_TRUE(storm->StartAt(&owner));
        std::vector<int> ringSteps;
        std::vector<size_t> ringSizes;
        int step = 0;
        bool alive = true;
        while (alive && step < 1000) {
            ++step;
            // The owner stays busy on every step the storm lives.
            EXPECT_EQ(field.busy[owner.Id()], 1) << c.range << " step " << step;
            const size_t before = manager.Live().size();
            alive = storm->Tick();
            // A ring shows as growth in the live count during a single tick.
            if (manager.Live().size() > before) {
                ringSteps.push_back(step);
                ringSizes.push_back(manager.Live().size() - before);
            }
        }
        EXPECT_EQ(ringSteps, c.ringSteps) << c.range;
        EXPECT_EQ(ringSizes, c.ringSizes) << c.range;
        EXPECT_EQ(step, c.steps) << c.range;
        EXPECT_TRUE(AllLiveAre(typeid(ThunderEffect))) << c.range;
        // Dropping the storm gives the owner's busy mark back.
        storm = nullptr;
        EXPECT_EQ(field.busy[owner.Id()], 0) << c.range;
    }
}

TEST_F(RingRainTest, PiecesComeDownOnTheGroundRaisedByHalfTheOwnersHeight)
{
    struct Case {
        const char* name;
        RefPtr<Effect> (*make)(EffectManager&);
    };
    const Case cases[] = {
        {"a_rain", MakeAs<ARainEffect>},
        {"d_rain", MakeAs<DRainEffect>},
        {"lightning", MakeAs<LightningEffect>},
    };
    // A slope, and an owner standing well above it.
    field.ground = [](float x, float y) { return 0.25f * x - 0.5f * y + 7.0f; };
    // The owner's z of 50 is well above the slope, yet the expected height ignores it: pieces aim
    // at the ground beneath them plus half the owner's height of 40.
    PlacedUnit& owner = Place(1, {10, 20, 50});
    owner.SetHeight(40.0f);
    for (const Case& c : cases) {
        manager.Clear();
        RefPtr<Effect> rain = c.make(manager);
        rain->SetParam({1.0f, 60.0f, 1});
        ASSERT_TRUE(rain->StartAt(&owner)) << c.name;
        rain->Tick();
        ASSERT_EQ(manager.Live().size(), 6u) << c.name;
        // A range of 60 holds only the 44 ring. The first piece lies 44 along -y from the owner,
        // and each next one turns by 2/6, making 2 a full turn. The first aim is (10, -24), where
        // the ground is 2.5 + 12 + 7 = 21.5, giving a z of 41.5.
        Vec3 expected{0.0f, -44.0f, 0.0f};
        for (const RefPtr<Effect>& piece : manager.Live()) {
            const Vec3 aim = piece->Target();
            EXPECT_NEAR(aim.x, 10.0f + expected.x, 1e-3f) << c.name;
            EXPECT_NEAR(aim.y, 20.0f + expected.y, 1e-3f) << c.name;
            EXPECT_NEAR(aim.z, field.ground(aim.x, aim.y) + 20.0f, 1e-3f) << c.name;
            expected.RotateXY(2.0f / 6.0f);
        }
    }
}

TEST_F(RingRainTest, WithoutAnOwnerNoRingIsSpawned)
{
    // Both kinds go through ARainEffect's members, so one loop checks the same ring code without
    // an owner.
    for (RefPtr<Effect> made : {MakeAs<ARainEffect>(manager), MakeAs<LightningEffect>(manager)}) {
        auto& rain = static_cast<ARainEffect&>(*made);
        rain.SetParam({1.0f, 200.0f, 1});
        EXPECT_FALSE(rain.StartAt(nullptr));
        // With no owner, each way of placing pieces refuses and adds nothing to the manager.
        EXPECT_FALSE(rain.FillRings(200.0f));
        EXPECT_EQ(rain.SpawnRing(44.0f, 44.0f), 0);
        EXPECT_FALSE(rain.SpawnPieceAt({}, {0, -44, 0}));
    }
    EXPECT_TRUE(manager.Live().empty());
}

} // namespace
} // namespace vorn2
