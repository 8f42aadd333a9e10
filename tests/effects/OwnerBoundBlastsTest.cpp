// The sickle, crimson and healing mist: they follow their owner, hold it
// busy while they live and end when it falls.

#include "EffectTestSupport.h"

#include "effects/OwnerBoundBlasts.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;

// A plain fixture: the effects here are built directly, not by name.
class OwnerBoundTest : public ::testing::Test, public EffectFixture {};

TEST_F(OwnerBoundTest, EachLivesItsStepsAndActsOnItsSchedule)
{
    struct Case {
        const char* name;
        RefPtr<Effect> (*make)(EffectManager&);
        int count;
        int steps;
        bool onEnemy; // else on a mate
        std::vector<int> hitSteps;
        HitKind kind;
    };
    // The typed null pointer only selects T. The captureless inner lambda converts with unary + to
    // the function pointer that the table stores.
    auto make = []<typename T>(T*) { return +[](EffectManager& m) { return RefPtr<Effect>(new T(m)); }; };
    // The count in the third parameter sets the schedule. Crimson with 3 lives 75 steps and
    // strikes at 1, 25, 50 and 75. Healmist with 2 heals the mate at 50 and 100 over 101 steps. A
    // count of 0 ends either one on its first step.
    const Case cases[] = {
        // Straight behind an owner facing 0.5: cut on the first step.
        {"sickle", make((SickleEffect*)nullptr), 0, 51, true, {1}, HitKind::Drain},
        {"crimson", make((CrimsonEffect*)nullptr), 3, 75, true, {1, 25, 50, 75}, HitKind::Magic},
        {"crimson", make((CrimsonEffect*)nullptr), 0, 1, true, {1}, HitKind::Magic},
        {"healmist", make((HealMistEffect*)nullptr), 2, 101, false, {50, 100}, HitKind::HealByMagic},
        {"healmist", make((HealMistEffect*)nullptr), 0, 1, false, {}, HitKind::HealByMagic},
    };
    PlacedUnit& owner = Place(1, {0, 0, 0});
    owner.SetFacing(0.5f);
    PlacedUnit& behind = Place(2, {-20, 0, 0}); // direction 1.5
    PlacedUnit& mate = Place(1, {0, 10, 0});
    for (const Case& c : cases) {
        field.hits.clear();
        RefPtr<Effect> effect = c.make(manager);
        effect->SetParam({0.0f, 0.0f, c.count});
        ASSERT_TRUE(effect->StartAt(&owner)) << c.name;
        // Starting marks the owner busy once.
        EXPECT_EQ(field.busy[owner.Id()], 1) << c.name;
        const std::vector<int> steps = StepsHitting(*effect, c.onEnemy ? behind.Id() : mate.Id());
        EXPECT_EQ(lastSteps, c.steps) << c.name << " " << c.count;
        EXPECT_EQ(steps, c.hitSteps) << c.name << " " << c.count;
        for (const test::RecordedHit& hit : field.hits)
            EXPECT_EQ(hit.kind, c.kind) << c.name;
        // Dropping the last reference must give the busy mark back.
        effect = nullptr;
        EXPECT_EQ(field.busy[owner.Id()], 0) << c.name;
    }
}

TEST_F(OwnerBoundTest, TheSickleStartsBehindItsOwnerAndNeverCutsIt)
{
    PlacedUnit& owner = Place(1, {});
    owner.SetFacing(0.5f);
    Vec3 side{0.0f, -20.0f, 0.0f};
    side.RotateXY(0.48f); // just short of the owner's facing: cut half-way round
    PlacedUnit& mate = Place(1, side);
    RefPtr<SickleEffect> sickle(new SickleEffect(manager));
    ASSERT_TRUE(sickle->StartAt(&owner));
    // For an owner facing 0.5 the sweep begins at -0.5. The mate, set just short of that facing,
    // is reached only at step 25, about half of the sickle's 51 steps.
    EXPECT_FLOAT_EQ(sickle->SweepStart(), -0.5f);
    const std::vector<int> mateSteps = StepsHitting(*sickle, mate.Id());
    EXPECT_EQ(mateSteps, std::vector<int>{25});
    EXPECT_EQ(field.HitsOn(owner.Id()), 0);
}

TEST_F(OwnerBoundTest, TheyFollowTheirOwnerAndEndWhenItFalls)
{
    PlacedUnit& owner = Place(1, {});
    RefPtr<CrimsonEffect> crimson(new CrimsonEffect(manager));
    crimson->SetParam({0.0f, 0.0f, 3});
    crimson->StartAt(&owner);
    // Added so that manager.Step ticks it. The owner moves after the start, so an x of 30 can only
    // come from following.
    manager.Add(crimson);
    owner.SetPosition({30, 40, 0});
    manager.Step();
    EXPECT_FLOAT_EQ(crimson->Position().x, 30.0f);
    owner.SetHp(0.0f);
    // With the owner at 0 hp, the step ends the crimson and the manager drops it.
    manager.Step();
    EXPECT_TRUE(manager.Live().empty());
    // The busy count comes back only once the local reference is gone too.
    crimson = nullptr;
    EXPECT_EQ(field.busy[owner.Id()], 0);
}

TEST_F(OwnerBoundTest, AClearGivesTheBusyCountBack)
{
    PlacedUnit& owner = Place(1, {});
    RefPtr<Effect> mist(new HealMistEffect(manager));
    mist->SetParam({0.0f, 0.0f, 2});
    mist->StartAt(&owner);
    manager.Add(mist);
    // The manager still holds the mist, so the busy mark stays until Clear drops it.
    mist = nullptr;
    EXPECT_EQ(field.busy[owner.Id()], 1);
    manager.Clear();
    EXPECT_EQ(field.busy[owner.Id()], 0);
    // An owner is required to start.
    EXPECT_FALSE(RefPtr<Effect>(new SickleEffect(manager))->StartAt(nullptr));
}

} // namespace
} // namespace vorn2
