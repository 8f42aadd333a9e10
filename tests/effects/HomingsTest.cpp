// The homing family: how long each member flies, how it strikes what it
// reaches, the rocket's blast and the phoenix that passes through enemies.

#include "EffectTestSupport.h"

#include "effects/Blasts.h"
#include "effects/Homings.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;

class HomingFamilyTest : public ::testing::Test, public EffectFixture {
protected:
    // Each test starts with every member registered on the fixture's manager, so Create can build
    // "s", "magswd", "roket" and "fenix" by name.
    HomingFamilyTest() { manager.RegisterAll(); }

    // Ticks with the battle clock running; the number of steps lived.
    int Fly(Effect& effect)
    {
        // Moves the battle clock 20 ms before each tick, unlike RunToEnd, so members that time
        // their flight or hits by the clock see it advance. The count includes the final tick that
        // returned false, and 1000 stops a member that never ends.
        int steps = 0;
        bool going = true;
        while (going && steps < 1000) {
            field.time += 20.0;
            going = effect.Tick();
            ++steps;
        }
        return steps;
    }

    // The self-destruct blasts left in the manager.
    int SelfBombs() const
    {
        int count = 0;
        // Matches by dynamic type, so a blast of any class derived from SelfBombEffect counts too.
        for (const RefPtr<Effect>& effect : manager.Live())
            count += dynamic_cast<SelfBombEffect*>(effect.Get()) ? 1 : 0;
        return count;
    }
};

TEST_F(HomingFamilyTest, EachMemberFliesUntilItsSpeedRunsOut)
{
    struct Case {
        const char* name;
        float speed;
        int steps; // single precision: exact arithmetic says 75 for the first two
        int selfBombs;
    };
    // "s" and "magswd" both last 76 steps despite speeds of 18 and 9, so a flight ends when its
    // speed runs out, not at some distance covered.
    const Case cases[] = {
        {"s", 18.0f, 76, 0},
        {"magswd", 9.0f, 76, 0},
        {"roket", 9.0f, 100, 1},
        {"fenix", 9.0f, 150, 0},
    };
    PlacedUnit& owner = Place(1, {});
    Place(2, {5000, 0, 0}); // never reached
    for (const Case& c : cases) {
        // Clearing the manager and the hits for each case keeps each member's self-bomb and hit
        // counts its own.
        manager.Clear();
        field.hits.clear();
        // A name that builds something other than a homing gives null here and fails the assertion
        // instead of crashing below.
        RefPtr<HomingEffect> missile(dynamic_cast<HomingEffect*>(manager.Create(c.name).Get()));
        ASSERT_TRUE(missile) << c.name;
        EXPECT_FLOAT_EQ(missile->Speed(), c.speed) << c.name;
        // Power 1.5 is the value the strike test finds again on each recorded hit.
        missile->SetParam({1.5f, 0.0f, 0});
        ASSERT_TRUE(missile->Launch(&owner, {}, {5000, 0, 0})) << c.name;
        EXPECT_EQ(Fly(*missile), c.steps) << c.name;
        EXPECT_TRUE(field.hits.empty()) << c.name;
        EXPECT_EQ(SelfBombs(), c.selfBombs) << c.name;
        // A fresh member given no owner refuses to launch.
        EXPECT_FALSE(manager.Create(c.name)->Launch(nullptr, {}, {})) << c.name;
    }
}

TEST_F(HomingFamilyTest, EachMemberStrikesWhatItReachesItsOwnWay)
{
    struct Case {
        const char* name;
        int enemyHits;
        HitKind kind;
        float knock;
        float shake; // at power 1.5
        int selfBombs;
        bool flysOn;
    };
    // Only the rocket leaves its enemy unhurt and drops a self-bomb instead, and only the phoenix
    // is still flying once it has struck.
    const Case cases[] = {
        {"s", 1, HitKind::Magic, 2.0f, 250.0f, 0, false},
        {"magswd", 1, HitKind::Magic, 6.0f, 937.5f, 0, false},
        {"roket", 0, HitKind::Magic, 0.0f, 0.0f, 1, false},
        {"fenix", 1, HitKind::Physical, 2.0f, 200.0f, 0, true},
    };
    PlacedUnit& owner = Place(1, {});
    PlacedUnit& mate = Place(1, {60, 4, 0});
    PlacedUnit& enemy = Place(2, {60, 0, 0});
    for (const Case& c : cases) {
        manager.Clear();
        field.hits.clear();
        RefPtr<HomingEffect> missile(dynamic_cast<HomingEffect*>(manager.Create(c.name).Get()));
        missile->SetParam({1.5f, 0.0f, 0});
        field.randoms = {16384}; // leaves along +y, away from the enemy
        ASSERT_TRUE(missile->StartFromTo(&owner, &enemy)) << c.name;
        EXPECT_EQ(missile->TargetUnit(), &enemy) << c.name;
        bool going = true;
        int steps = 0;
        // Flies until the missile is within half its hit radius of its target's reach. A member
        // that ends on impact stops the loop through going, and the phoenix stops it through the
        // reach test. Every member must get there in under 75 steps.
        while (going && !missile->TargetUnit()->InReach(missile->Position(), missile->HitRadius() * 0.5f) &&
               steps < 200) {
            field.time += 20.0;
            going = missile->Tick();
            ++steps;
        }
        EXPECT_LT(steps, 75) << c.name;
        EXPECT_EQ(going, c.flysOn) << c.name;
        EXPECT_EQ(field.HitsOn(enemy.Id()), c.enemyHits) << c.name;
        // The mate stands 4 units from the enemy, yet no member may strike it.
        EXPECT_EQ(field.HitsOn(mate.Id()), 0) << c.name;
        EXPECT_EQ(SelfBombs(), c.selfBombs) << c.name;
        // Every recorded hit carries the case's kind, knock and shake, and the power set above.
        for (const test::RecordedHit& hit : field.hits) {
            EXPECT_EQ(hit.kind, c.kind) << c.name;
            EXPECT_FLOAT_EQ(hit.power, 1.5f) << c.name;
            EXPECT_NEAR(hit.knock.Length(), c.knock, 1e-4f) << c.name;
            EXPECT_FLOAT_EQ(hit.shake, c.shake) << c.name;
        }
    }
}

TEST_F(HomingFamilyTest, ARocketsBlastCarriesItsPowerAndSparesNoSide)
{
    // The rocket's blast is a separate effect in the manager. It takes over the rocket's owner,
    // its power of 2.5 and its final position, with an 80 radius that strikes both sides.
    PlacedUnit& owner = Place(1, {});
    PlacedUnit& enemy = Place(2, {40, 0, 0});
    RefPtr<Effect> rocket = manager.Create("roket");
    rocket->SetParam({2.5f, 0.0f, 0});
    ASSERT_TRUE(rocket->StartFromTo(&owner, &enemy));
    Fly(*rocket);
    ASSERT_EQ(SelfBombs(), 1);
    // A dynamic_cast to a reference throws std::bad_cast if the first live effect is not a
    // BlastEffect.
    const auto& blast = dynamic_cast<const BlastEffect&>(*manager.Live().front());
    EXPECT_EQ(blast.Owner(), &owner);
    EXPECT_FLOAT_EQ(blast.Power(), 2.5f);
    EXPECT_FLOAT_EQ(blast.MaxRadius(), 80.0f);
    EXPECT_TRUE(blast.HitsAllSides());
    EXPECT_FLOAT_EQ(blast.Position().Distance(rocket->Position()), 0.0f);
}

TEST_F(HomingFamilyTest, AMissileWhoseTargetFallsTurnsToTheNearestEnemyOfItsAim)
{
    PlacedUnit& owner = Place(1, {});
    // nearAim is 40 beyond the first target, and nearMissile is 60 behind the start. Close to the
    // start, the missile is far nearer nearMissile, so picking nearAim shows it measures from
    // where it was aiming, not from itself.
    PlacedUnit& first = Place(2, {300, 0, 0});
    PlacedUnit& nearAim = Place(2, {340, 0, 0});
    PlacedUnit& nearMissile = Place(2, {-60, 0, 0});
    RefPtr<HomingEffect> rocket(dynamic_cast<HomingEffect*>(manager.Create("roket").Get()));
    ASSERT_TRUE(rocket->StartFromTo(&owner, &first));
    EXPECT_TRUE(rocket->Tick());
    // Felling the target between ticks makes the next tick choose a new one.
    first.SetHp(0.0f);
    EXPECT_TRUE(rocket->Tick());
    EXPECT_EQ(rocket->TargetUnit(), &nearAim);
    nearAim.SetHp(0.0f);
    nearMissile.SetHp(0.0f);
    // No enemy left: it vanishes without its blast.
    EXPECT_FALSE(rocket->Tick());
    EXPECT_EQ(SelfBombs(), 0);
    EXPECT_TRUE(field.hits.empty());
}

TEST_F(HomingFamilyTest, APhoenixHitsAnEnemyAtMostOnceASecondUntilItFalls)
{
    PlacedUnit& owner = Place(1, {});
    PlacedUnit& enemy = Place(2, {60, 0, 0}); // the only enemy: reached again and again
    PlacedUnit& mate = Place(1, {60, 10, 0});
    field.time = 5000.0;
    RefPtr<HomingEffect> fenix(dynamic_cast<HomingEffect*>(manager.Create("fenix").Get()));
    ASSERT_TRUE(fenix->StartFromTo(&owner, &enemy));
    std::vector<double> hitTimes;
    // Records the battle time of each hit as the field reports it.
    field.onHit = [&] { hitTimes.push_back(field.time); };
    EXPECT_EQ(Fly(*fenix), 150);
    EXPECT_EQ(fenix->TargetUnit(), &enemy);
    EXPECT_EQ(field.HitsOn(mate.Id()), 0);
    ASSERT_EQ(static_cast<int>(hitTimes.size()), field.HitsOn(enemy.Id()));
    // It forgets its victims on its first step (5020 ms) and on the first
    // step past each second after that: 6040, 7060.
    std::set<int> seconds;
    // Buckets each hit by the 1020 ms window it falls in, counting from 5020. The 150 steps end at
    // 8000 ms, so only windows 0, 1 and 2 exist, and a second hit in the same window fails the
    // insert.
    for (double time : hitTimes)
        EXPECT_TRUE(seconds.insert(static_cast<int>((time - 5020.0) / 1020.0)).second) << time;
    // Hits in at least two windows show it comes back to the same enemy after forgetting it.
    EXPECT_GE(seconds.size(), 2u);
}

} // namespace
} // namespace vorn2
