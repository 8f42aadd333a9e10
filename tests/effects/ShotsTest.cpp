// The shot family: every member's flight and landing hit as a table, the
// arrow's arc and the hop's bounce.

#include "EffectTestSupport.h"

#include "effects/Shots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;

class ShotFamilyTest : public ::testing::Test, public EffectFixture {
protected:
    // Empties the manager and every record the field keeps, so each hop case counts only its own
    // units, hits, evaders and spawned bounce.
    void Reset()
    {
        manager.Clear();
        field.units.clear();
        field.hits.clear();
        field.evaders.clear();
        placed.clear();
    }
};

// Launched 100 units along x at power 1 and 2 onto an enemy, with another
// enemy just inside 8 of the landing point, one just outside and a mate.
TEST_F(ShotFamilyTest, EveryMemberFliesAndHitsAsItsTableSays)
{
    // One member per row: its speed and its life over the 100-unit flight, whether it climbs above
    // the ground, its hit kind, whether it strikes mates, its shake at each power and its knock
    // length.
    struct Case {
        const char* name;
        RefPtr<Effect> (*make)(EffectManager&);
        float speed;
        int life;
        bool arcs;
        HitKind kind;
        bool hitsMates;
        float shakeAtPower1;
        float shakeAtPower2;
        float knock;
    };
    // Lives follow the speed: 100 at 9 gives 12, at 4.5 gives 23 and at 2.25 gives 45.
    // Power-scaled shakes rise by half from power 1 to 2 (800 to 1200), while knife, ray and blow
    // keep theirs at both powers.
    const Case cases[] = {
        {"a", test::MakeAs<ArrowEffect>, 9.0f, 12, true, HitKind::Physical, false, 800, 1200, 2},
        {"rain", test::MakeAs<RainArrowEffect>, 4.5f, 23, true, HitKind::Physical, false, 1200, 1800, 2},
        {"dshot", test::MakeAs<DShotEffect>, 4.5f, 23, true, HitKind::Physical, false, 1200, 1800, 2},
        {"drain", test::MakeAs<DrainShotEffect>, 2.25f, 45, true, HitKind::Magic, true, 200, 300, 2},
        {"hop", test::MakeAs<HopEffect>, 2.25f, 45, true, HitKind::Physical, false, 800, 1200, 2},
        {"k", test::MakeAs<KnifeEffect>, 9.0f, 12, false, HitKind::Physical, false, 750, 750, 2},
        {"ray", test::MakeAs<RayEffect>, 9.0f, 12, false, HitKind::Physical, false, 900, 900, 2},
        {"blow", test::MakeAs<BlowEffect>, 9.0f, 12, false, HitKind::Physical, false, 750, 750, 8},
    };
    PlacedUnit& owner = PlacePoint(1, {});
    PlacedUnit& aimed = PlacePoint(2, {100, 0, 0});
    // The two side enemies bracket a landing radius of 8: the one 7.9 off the aim is struck and
    // the one 8.1 off is not.
    PlacedUnit& inside = PlacePoint(2, {100, 7.9f, 0});
    PlacedUnit& outside = PlacePoint(2, {100, -8.1f, 0});
    // The mate stands 7 from the point, inside the radius, so only a member that strikes mates
    // hits it.
    PlacedUnit& mate = PlacePoint(1, {107, 0, 0});
    for (const Case& c : cases) {
        for (float power : {1.0f, 2.0f}) {
            field.hits.clear();
            RefPtr<Effect> shot = c.make(manager);
            // Every member is reached through its ShotEffect base, and its Speed is read before
            // the launch.
            EXPECT_FLOAT_EQ(static_cast<ShotEffect&>(*shot).Speed(), c.speed) << c.name;
            shot->SetParam({power, 0.0f, 0});
            ASSERT_TRUE(shot->Launch(&owner, {0, 0, 0}, {100, 0, 0})) << c.name;
            EXPECT_EQ(shot->Life(), c.life) << c.name;
            float highest = 0.0f;
            int steps = 0;
            bool flying = true;
            // The cap of 100 ends the loop even if a shot never finishes, and the step count then
            // fails.
            while (flying && steps < 100) {
                flying = shot->Tick();
                ++steps;
                highest = std::max(highest, shot->Position().z);
                if (flying) {
                    // A hit recorded while the shot still flies would mean it struck before
                    // landing.
                    EXPECT_TRUE(field.hits.empty()) << c.name << " hit in flight";
                }
            }
            EXPECT_EQ(steps, c.life) << c.name;
            EXPECT_FLOAT_EQ(shot->Position().x, 100.0f) << c.name;
            EXPECT_FLOAT_EQ(shot->Position().z, 0.0f) << c.name;
            // Only the arcing members ever rise above z = 0, and every member is back on the
            // ground when it ends.
            EXPECT_EQ(highest > 0.0f, c.arcs) << c.name;
            EXPECT_EQ(field.HitsOn(aimed.Id()), 1) << c.name;
            EXPECT_EQ(field.HitsOn(inside.Id()), 1) << c.name;
            EXPECT_EQ(field.HitsOn(outside.Id()), 0) << c.name;
            EXPECT_EQ(field.HitsOn(mate.Id()), c.hitsMates ? 1 : 0) << c.name;
            EXPECT_EQ(field.HitsOn(owner.Id()), 0) << c.name;
            for (const test::RecordedHit& hit : field.hits) {
                EXPECT_EQ(hit.kind, c.kind) << c.name;
                EXPECT_EQ(hit.attacker, owner.Id()) << c.name;
                EXPECT_FLOAT_EQ(hit.power, power) << c.name;
                // The shake must follow the power set for this run.
                EXPECT_FLOAT_EQ(hit.shake, power == 1.0f ? c.shakeAtPower1 : c.shakeAtPower2) << c.name;
                EXPECT_FLOAT_EQ(hit.knock.x, c.knock) << c.name;
                // The knock lies wholly along x, the flight direction.
                EXPECT_NEAR(hit.knock.Length(), c.knock, 1e-5f) << c.name;
            }
        }
        RefPtr<Effect> ownerless = c.make(manager);
        // Each member refuses to launch without an owner.
        EXPECT_FALSE(ownerless->Launch(nullptr, {}, {100, 0, 0})) << c.name;
    }
}

TEST_F(ShotFamilyTest, AnArrowRisesByHalfItsLifeAndLandsOnItsAim)
{
    struct Case {
        Vec3 to;
        int life;
        float heightAfterFirstStep;
    };
    // The raised aim is sqrt(2756), about 52.5, away, which gives a life of 6 at 9 a step; 16 × 9
    // / sqrt(2756) is the share of the 16 rise covered by one 9-unit step.
    const Case cases[] = {
        {{0, 0, 0}, 1, 0.0f},       // from = to: snaps onto the point at once
        {{100, 0, 0}, 12, 5.0f},    // rises 12 x 0.5 - 1 on its first step
        // Toward a raised point: its own climb plus 6 x 0.5 - 1.
        {{0, 50, 16}, 6, 16.0f * 9.0f / std::sqrt(2756.0f) + 2.0f},
    };
    PlacedUnit& owner = PlacePoint(1, {});
    for (const Case& c : cases) {
        RefPtr<ArrowEffect> arrow(new ArrowEffect(manager));
        ASSERT_TRUE(arrow->Launch(&owner, {0, 0, 0}, c.to));
        EXPECT_EQ(arrow->Life(), c.life);
        // The first tick is taken before the loop so the height it reaches can be read, which is
        // why the count starts at 1.
        bool flying = arrow->Tick();
        EXPECT_NEAR(arrow->Position().z, c.heightAfterFirstStep, 1e-4f) << c.life;
        int steps = 1;
        for (; flying && steps < 100; ++steps)
            flying = arrow->Tick();
        // The arrow ends on exactly its life and sits on the aim point, height included.
        EXPECT_EQ(steps, c.life);
        EXPECT_FLOAT_EQ(arrow->Position().x, c.to.x);
        EXPECT_FLOAT_EQ(arrow->Position().y, c.to.y);
        EXPECT_FLOAT_EQ(arrow->Position().z, c.to.z);
    }
}

// A hop lands at the origin on its first step; enemies stand around it.
TEST_F(ShotFamilyTest, AHopBouncesOnToAnotherEnemyWithin64)
{
    // Each row lists the enemy positions, which of them evade, the random value drawn and which
    // enemy, if any, the bounce should aim at.
    struct Case {
        const char* what;
        std::vector<Vec3> enemies;
        std::set<size_t> evading;
        int random;
        int bounceTo; // index into enemies; -1 for no bounce
    };
    // The hop lands on the origin and strikes enemies within 8, so those at 0 and 4 are hit and
    // one at 10 is not. The bounce candidates are the other enemies within 64. The draw is taken
    // modulo the candidates plus one, and 0 and 1 both pick the first: with two candidates, 5
    // gives 5 mod 3 = 2, the second. A bounce also needs at least one hit that was not evaded.
    const Case cases[] = {
        {"two hit, one other", {{0, 0, 0}, {4, 0, 0}, {40, 0, 0}}, {}, 0, 2},
        {"first other drawn for 0", {{0, 0, 0}, {40, 0, 0}, {0, 50, 0}}, {}, 0, 1},
        {"first other drawn for 1", {{0, 0, 0}, {40, 0, 0}, {0, 50, 0}}, {}, 1, 1},
        {"second other drawn for 2", {{0, 0, 0}, {40, 0, 0}, {0, 50, 0}}, {}, 2, 2},
        {"draws modulo others + 1", {{0, 0, 0}, {40, 0, 0}, {0, 50, 0}}, {}, 5, 2},
        {"other beyond 64", {{0, 0, 0}, {70, 0, 0}}, {}, 0, -1},
        {"nobody hit", {{10, 0, 0}, {40, 0, 0}}, {}, 0, -1},
        {"every hit evaded", {{0, 0, 0}, {4, 0, 0}, {40, 0, 0}}, {0, 1}, 0, -1},
        {"one hit evaded", {{0, 0, 0}, {4, 0, 0}, {40, 0, 0}}, {0}, 0, 2},
    };
    for (const Case& c : cases) {
        Reset();
        PlacedUnit& owner = PlacePoint(1, {0, -30, 0});
        std::vector<PlacedUnit*> enemies;
        for (size_t i = 0; i < c.enemies.size(); ++i) {
            enemies.push_back(&PlacePoint(2, c.enemies[i]));
            if (c.evading.contains(i))
                field.evaders.insert(enemies.back()->Id());
        }
        // The field hands this single value to the bounce's random draw.
        field.randoms = {c.random};
        RefPtr<HopEffect> hop(new HopEffect(manager));
        hop->SetParam({1.5f, 0.0f, 0});
        ASSERT_TRUE(hop->Launch(&owner, {0, 0, 0}, {0, 0, 0}));
        // The hop itself lives one step, so anything still live after it is the bounce.
        EXPECT_EQ(RunToEnd(*hop), 1) << c.what;
        if (c.bounceTo < 0) {
            EXPECT_TRUE(manager.Live().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(manager.Live().size(), 1u) << c.what;
        const Effect& bounce = *manager.Live().front();
        EXPECT_NE(dynamic_cast<const HopEffect*>(&bounce), nullptr) << c.what;
        // The bounce is a new hop with the same owner and power. It starts where the first hop
        // landed and aims at the chosen enemy.
        EXPECT_EQ(bounce.Owner(), &owner) << c.what;
        EXPECT_FLOAT_EQ(bounce.Power(), 1.5f) << c.what;
        EXPECT_FLOAT_EQ(bounce.Position().x, 0.0f) << c.what;
        const Vec3& aimed = c.enemies[static_cast<size_t>(c.bounceTo)];
        EXPECT_FLOAT_EQ(bounce.Target().x, aimed.x) << c.what;
        EXPECT_FLOAT_EQ(bounce.Target().y, aimed.y) << c.what;
    }
}

TEST_F(ShotFamilyTest, TheRegistryMakesEachNamedMember)
{
    manager.RegisterAll();
    // The null pointer only carries the type to check, and the lambda casts the created effect to
    // that type.
    const auto isA = []<typename T>(T*, const RefPtr<Effect>& made) { return dynamic_cast<T*>(made.Get()) != nullptr; };
    EXPECT_TRUE(isA((ArrowEffect*)nullptr, manager.Create("a")));
    EXPECT_TRUE(isA((DShotEffect*)nullptr, manager.Create("dshot")));
    EXPECT_TRUE(isA((HopEffect*)nullptr, manager.Create("hop")));
    EXPECT_TRUE(isA((KnifeEffect*)nullptr, manager.Create("k")));
    EXPECT_TRUE(isA((RayEffect*)nullptr, manager.Create("ray")));
    EXPECT_TRUE(isA((BlowEffect*)nullptr, manager.Create("blow")));
}

} // namespace
} // namespace vorn2
