// The attack kinds over their effect classes: where they strike, whom they
// hit, and when they launch their follow-ups instead.

#include "AttackTestSupport.h"

#include "battle/BattleSides.h"
#include "effects/AttackKinds.h"
#include "state/MemberRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn2 {
namespace {

using test::PlacedUnit;

class AttackKindsTest : public ::testing::Test, public test::AttackFixture {
protected:
    // Creates by registry name and applies the level. An unknown name records a failure and
    // returns null, and then no level is set.
    RefPtr<Effect> Make(const std::string& name, const SkillLevel& level)
    {
        RefPtr<Effect> effect = manager.Create(name);
        EXPECT_TRUE(effect) << name;
        if (effect)
            effect->SetParam(level);
        return effect;
    }
    // Whether an effect of the registry name is live.
    bool IsLive(const std::string& kind) const
    {
        for (const RefPtr<Effect>& effect : manager.Live())
            if (effect->Kind() == kind)
                return true;
        return false;
    }
    // Same search, returning the first match or null.
    const Effect* FindLive(const std::string& kind) const
    {
        for (const RefPtr<Effect>& effect : manager.Live())
            if (effect->Kind() == kind)
                return effect.Get();
        return nullptr;
    }
};

TEST_F(AttackKindsTest, ShotsStrikeWhereTheyEndOrLaunchTheirFollowUpInstead)
{
    // "plain"'s follow-up has the unknown kind "nothing", so it is never registered and the shot
    // strikes by itself. The follow-ups with mag="1" failhit="0" spare the owner's side.
    Register(R"(<Obj name="burst" mp="1"/>
<Ex name="shot" type="simple" speed="500" shake="150"><Ex name="boom" type="spread" mag="1" failhit="0" range="30"/></Ex>
<Ex name="plain" type="simple" speed="500" shake="150"><Ex name="dud" type="nothing"/></Ex>
<Ex name="wide" type="simple" speed="500" shake="150" range="40" failhit="1"/>
<Ex name="bomb" type="burst" speed="500" shake="150" range="20"><Ex name="boom2" type="spread" mag="1" failhit="0" range="30"/></Ex>
<Ex name="seek" type="homing" speed="500" shake="150" mag="1" failhit="0" range="16"/>
<Ex name="lob" type="arrow" speed="500" shake="150"><Ex name="boom3" type="spread" range="30"/></Ex>
<Ex name="lob2" type="arrow" speed="500" shake="150" knock="3"/>)");
    struct Case {
        const char* name;
        const char* followUp; // seen live when launched
        HitKind kind;
        float shake;
        bool allyHit;
    };
    // A shake of 0 in a row only means the shake is not checked.
    const Case cases[] = {
        {"shot", "boom", HitKind::Magic, 0.0f, false},     // the blast's hit, not the shot's
        {"plain", nullptr, HitKind::Physical, 150.0f, false}, // follow-up never registered
        {"wide", nullptr, HitKind::Physical, 150.0f, true},   // failhit reaches the owner's side
        {"bomb", "boom2", HitKind::Magic, 0.0f, false},
        {"seek", nullptr, HitKind::Magic, 150.0f, false},
        {"lob", "boom3", HitKind::Physical, 0.0f, false},
        {"lob2", nullptr, HitKind::Physical, 150.0f, false},
    };
    PlacedUnit& owner = Place(1, {0, 0, 0});
    PlacedUnit& enemy = Place(2, {100, 0, 0});
    // The ally stands 20 from the enemy, inside every reach here, so whether it is hit comes down
    // to failhit alone.
    PlacedUnit& ally = Place(1, {100, 20, 0});
    for (const Case& c : cases) {
        field.hits.clear();
        const RefPtr<Effect> attack = Make(c.name, {1.0f, 0.0f, 0});
        // StartFromTo aims from owner to enemy; Add is needed so that manager.Step drives the
        // attack and whatever it launches.
        ASSERT_TRUE(attack->StartFromTo(&owner, &enemy)) << c.name;
        manager.Add(attack);
        bool followUpSeen = false;
        for (int step = 0; step < 200 && !manager.Live().empty(); ++step) {
            manager.Step();
            // The check runs every step because a follow-up may already be gone when the loop
            // ends.
            followUpSeen = followUpSeen || (c.followUp && IsLive(c.followUp));
        }
        EXPECT_EQ(followUpSeen, c.followUp != nullptr) << c.name;
        // ASSERT rather than EXPECT, since the kind and shake checks read field.hits.front().
        ASSERT_EQ(field.HitsOn(enemy.Id()), 1) << c.name;
        EXPECT_EQ(field.HitsOn(ally.Id()), c.allyHit ? 1 : 0) << c.name;
        EXPECT_EQ(field.HitsOn(owner.Id()), 0) << c.name;
        EXPECT_EQ(field.hits.front().kind, c.kind) << c.name;
        if (c.shake > 0.0f) {
            EXPECT_FLOAT_EQ(field.hits.front().shake, c.shake) << c.name;
        }
    }
}

// Radius grows by speed / 50 a step until it reaches its cap.
TEST_F(AttackKindsTest, ASpreadGrowsBySpeedUpToItsRange)
{
    Register(R"(<Obj name="burst" mp="1"/><Ex name="wave" type="spread" range="48"/>
<Ex name="slow" type="spread" range="48" speed="300"/>)");
    struct Case {
        const char* name;
        float levelRange;
        std::vector<float> radii;
    };
    // "wave" (9 a step) overshoots to 54 on its sixth step, is held to 48 and ends. "slow" (300 /
    // 50 = 6) lands on 48 exactly on its eighth step and lives one more. A level range of 20
    // replaces the definition's 48 as the cap.
    const Case cases[] = {
        {"wave", 0.0f, {9, 18, 27, 36, 45, 48}},
        {"wave", 20.0f, {9, 18, 20}},
        {"slow", 0.0f, {6, 12, 18, 24, 30, 36, 42, 48, 48}},
    };
    PlacedUnit& owner = Place(1, {0, 0, 0});
    for (const Case& c : cases) {
        const RefPtr<Effect> spread = Make(c.name, {1.0f, c.levelRange, 0});
        ASSERT_TRUE(spread->StartAt(&owner));
        std::vector<float> radii;
        bool alive = true;
        // The 20-entry limit stops a spread that never ends from looping forever.
        while (alive && radii.size() < 20) {
            alive = spread->Tick();
            // The radius after the final tick, the one that returned false, is recorded too.
            radii.push_back(spread->Radius());
        }
        EXPECT_EQ(radii, c.radii) << c.name << " " << c.levelRange;
    }
}

TEST_F(AttackKindsTest, AFollowUpWithoutRangeTakesTheLevelsWhenPositiveElseEight)
{
    Register(R"(<Obj name="burst" mp="1"/>
<Ex name="c1" type="simple" speed="500"><Ex name="u1" type="spread" speed="60"/></Ex>
<Ex name="c2" type="simple" speed="500"><Ex name="u2" type="spread" speed="60" range="40"/></Ex>
<Ex name="c3" type="simple" speed="500"><Ex name="u3" type="spread" speed="60" range="5"/></Ex>)");
    // The follow-ups grow slowly, so that they are still live after their first step.
    struct Case {
        const char* carrier;
        const char* followUp;
        float levelRange;
        float followUpRadius;
    };
    // The rows show a range of 40 holds whatever the level says. A range of 5 gives way to a level
    // range of 100 and stands only when the level's is 0. With no range, the level's 100 is used,
    // or 8 when the level gives 0.
    const Case cases[] = {
        {"c1", "u1", 100.0f, 100.0f}, {"c1", "u1", 0.0f, 8.0f},  {"c2", "u2", 100.0f, 40.0f},
        {"c2", "u2", 0.0f, 40.0f},    {"c3", "u3", 100.0f, 100.0f}, {"c3", "u3", 0.0f, 5.0f},
    };
    PlacedUnit& owner = Place(1, {0, 0, 0});
    PlacedUnit& enemy = Place(2, {60, 0, 0});
    for (const Case& c : cases) {
        manager.Clear();
        const RefPtr<Effect> carrier = Make(c.carrier, {1.0f, c.levelRange, 0});
        ASSERT_TRUE(carrier->StartFromTo(&owner, &enemy));
        manager.Add(carrier);
        // A typed null, so that the loop can stop as soon as the dynamic_cast finds a live blast.
        const auto* followUp = static_cast<const BlastEffect*>(nullptr);
        for (int step = 0; step < 50 && !followUp; ++step) {
            manager.Step();
            // Stays null until a live effect with the follow-up's name exists and is a
            // BlastEffect.
            followUp = dynamic_cast<const BlastEffect*>(FindLive(c.followUp));
        }
        ASSERT_NE(followUp, nullptr) << c.carrier << " " << c.levelRange;
        EXPECT_FLOAT_EQ(followUp->MaxRadius(), c.followUpRadius) << c.carrier << " " << c.levelRange;
    }
}

TEST_F(AttackKindsTest, AFieldStrikesTheSameUnitsEveryInterval)
{
    Register(R"(<Obj name="burst" mp="1"/><Ex name="m500" type="field" range="40" ex="500" mag="1"/>
<Ex name="m5" type="field" range="40" ex="5"/><Ex name="mnone" type="field" range="40"/>)");
    struct Case {
        const char* name;
        int count;
        std::vector<int> steps;
    };
    // Steps are 20 ms each, so 500 ms is 25 steps. The level's count sets how many strikes there
    // are, and a missing ex falls back to 1000 ms.
    const Case cases[] = {
        {"m500", 3, {25, 50, 75}}, // 500, 1000 and 1500 ms
        {"m5", 2, {50, 100}},      // 10 ms or less is 1000
        {"mnone", 1, {50}},
    };
    PlacedUnit& owner = Place(1, {0, 0, 0});
    PlacedUnit& near = Place(2, {30, 0, 0});
    // Both enemies, at 30 and 35, are inside range 40, so each is struck as often as the count.
    PlacedUnit& other = Place(2, {0, 35, 0});
    for (const Case& c : cases) {
        field.hits.clear();
        const RefPtr<Effect> fieldAttack = Make(c.name, {1.0f, 0.0f, c.count});
        ASSERT_TRUE(fieldAttack->StartAt(&owner));
        // Starting a field marks its owner busy.
        EXPECT_EQ(field.busy[owner.Id()], 1) << c.name;
        EXPECT_EQ(StepsHitting(*fieldAttack, near.Id()), c.steps) << c.name;
        EXPECT_EQ(field.HitsOn(near.Id()), c.count) << c.name;
        EXPECT_EQ(field.HitsOn(other.Id()), c.count) << c.name;
        // lastSteps, left by StepsHitting, shows the field ends one step after its last strike.
        EXPECT_EQ(lastSteps, c.steps.back() + 1) << c.name;
    }
}

TEST_F(AttackKindsTest, RndHitLaunchesItsCountAtIntervalsAndNeedsAFollowUp)
{
    Register(R"(<Obj name="burst" mp="1"/>
<Ex name="storm" type="rndhit" count="4" shake="100"><Ex name="spark" type="spread" range="10"/></Ex>
<Ex name="lone" type="rndhit" count="4" shake="100"/>)");
    struct Case {
        const char* name;
        bool enemyNear;
        int steps;
        int launched;
    };
    const Case cases[] = {
        // Elapsed starts full: steps 1, 5, 10 and 15 (the first leaves 20 ms over).
        {"storm", false, 15, 0},
        {"storm", true, 15, 4},
        {"lone", true, 5, 0}, // no follow-up: its one step, 100 ms in, ends it
    };
    PlacedUnit& owner = Place(1, {0, 0, 0});
    PlacedUnit& enemy = Place(2, {500, 0, 0});
    for (const Case& c : cases) {
        manager.Clear();
        // At 40 the enemy is close enough to draw launches; at 500 none are made, but "storm"
        // still runs its full 15 steps.
        enemy.SetPosition(c.enemyNear ? Vec3{40, 0, 0} : Vec3{500, 0, 0});
        // The level's count is 1: the definition's count is restored.
        const RefPtr<Effect> rndhit = Make(c.name, {1.0f, 80.0f, 1});
        ASSERT_TRUE(rndhit->StartAt(&owner));
        int steps = 0;
        int launched = 0;
        bool alive = true;
        while (alive && steps < 100) {
            ++steps;
            const size_t before = manager.Live().size();
            alive = rndhit->Tick();
            // Launches are counted as growth of the live list across each tick.
            launched += static_cast<int>(manager.Live().size() - before);
        }
        // Without a follow-up, "lone" gets through a single interval of 5 steps and stops.
        EXPECT_EQ(steps, c.steps) << c.name << " " << c.enemyNear;
        EXPECT_EQ(launched, c.launched) << c.name << " " << c.enemyNear;
    }
}

TEST_F(AttackKindsTest, MowReadsItsSweepFromTheExTokens)
{
    Register(R"(<Obj name="burst" mp="1"/><Ex name="m0" type="mow"/><Ex name="m1" type="mow" ex="0.5/1"/>
<Ex name="m2" type="mow" ex="/1.5"/><Ex name="m3" type="mow" ex="0.25"/>)");
    struct Case {
        const char* name;
        float offset;
        float end;
        int steps; // 0.04 a step until the end is reached
    };
    // An ex of "a/b" gives the offset and the end. A missing part falls back to -1 and 2, and a
    // lone number sets only the offset. m0 and m3 share the end 2 and the 51 steps despite their
    // different offsets.
    const Case cases[] = {{"m0", -1.0f, 2.0f, 51}, {"m1", 0.5f, 1.0f, 25}, {"m2", -1.0f, 1.5f, 38},
                          {"m3", 0.25f, 2.0f, 51}};
    PlacedUnit& owner = Place(1, {0, 0, 0});
    for (const Case& c : cases) {
        const RefPtr<Effect> mow = Make(c.name, {1.0f, 0.0f, 0});
        // The cast would throw if "mow" built some other class, failing the test there.
        const auto& sweep = dynamic_cast<const MowAttack&>(*mow);
        EXPECT_FLOAT_EQ(sweep.SweepOffset(), c.offset) << c.name;
        EXPECT_FLOAT_EQ(sweep.SweepEnd(), c.end) << c.name;
        ASSERT_TRUE(mow->StartAt(&owner));
        EXPECT_EQ(test::EffectFixture::RunToEnd(*mow), c.steps) << c.name;
    }
}

TEST_F(AttackKindsTest, MowCutsWhatItCrossesOnceAndNeverItsOwner)
{
    // failhit="1" lets the sweep cut the owner's ally as well as the enemy.
    Register(R"(<Obj name="burst" mp="1"/><Ex name="cut" type="mow" knock="4" shake="90" failhit="1"/>)");
    PlacedUnit& owner = Place(1, {0, 0, 0});
    PlacedUnit& enemy = Place(2, {30, 0, 0});
    PlacedUnit& ally = Place(1, {0, 30, 0});
    const RefPtr<Effect> mow = Make("cut", {1.0f, 0.0f, 0});
    ASSERT_TRUE(mow->StartAt(&owner));
    test::EffectFixture::RunToEnd(*mow);
    // The owner stands at the sweep's centre, yet it is never cut.
    EXPECT_EQ(field.HitsOn(owner.Id()), 0);
    EXPECT_EQ(field.HitsOn(enemy.Id()), 1);
    EXPECT_EQ(field.HitsOn(ally.Id()), 1);
    for (const test::RecordedHit& hit : field.hits) {
        EXPECT_EQ(hit.kind, HitKind::Physical);
        EXPECT_FLOAT_EQ(hit.knock.Length(), 4.0f);
        EXPECT_FLOAT_EQ(hit.shake, 90.0f);
    }
}

TEST_F(AttackKindsTest, ALinerCutsAlongTheLevelsRangeWithoutKnock)
{
    Register(R"(<Obj name="burst" mp="1"/><Ex name="thin" type="liner" range="1"/>
<Ex name="broad" type="liner" range="20"/>)");
    struct Case {
        const char* name;
        float hitRadius;
    };
    // The definition's range of 1 comes out as a hit radius of 22.5, and 20 stays 20.
    const Case cases[] = {{"thin", 22.5f}, {"broad", 20.0f}};
    PlacedUnit& owner = Place(1, {0, 0, 0});
    // 60 lies inside the level's range of 90 along the line; 130 lies beyond its end.
    PlacedUnit& passed = Place(2, {0, 60, 0});
    PlacedUnit& beyond = Place(2, {0, 130, 0});
    for (const Case& c : cases) {
        field.hits.clear();
        const RefPtr<Effect> liner = Make(c.name, {1.0f, 90.0f, 0});
        ASSERT_TRUE(liner->Launch(&owner, owner.Position(), Vec3{0, 30, 0}));
        const auto& cut = dynamic_cast<const LinerAttack&>(*liner);
        EXPECT_FLOAT_EQ(cut.HitRadius(), c.hitRadius) << c.name;
        EXPECT_EQ(liner->Life(), 11) << c.name; // 90 / 9 + 1
        // Launching turns the owner toward the target. Facing counts half-turns, so 1 is +y,
        // matching the all-hit test's direction table.
        EXPECT_FLOAT_EQ(owner.Facing(), 1.0f) << c.name;
        test::EffectFixture::RunToEnd(*liner);
        EXPECT_EQ(field.HitsOn(passed.Id()), 1) << c.name;
        EXPECT_EQ(field.HitsOn(beyond.Id()), 0) << c.name;
        // Liners strike without knock whatever the definition.
        EXPECT_FLOAT_EQ(field.hits.front().knock.Length(), 0.0f) << c.name;
    }
}

TEST_F(AttackKindsTest, BitReleasesItsPiecesEvenlyOverASecond)
{
    Register(R"(<Obj name="burst" mp="1"/><Ex name="b5" type="bit" ex="count/5"/><Ex name="blevel" type="bit"/>
<Ex name="bnone" type="bit" ex="count"/><Ex name="btime" type="bit" ex="time/2400"/>
<Ex name="bmax" type="bit" ex="time/2147483647"/>)");
    struct Case {
        const char* name;
        int levelCount;
        std::vector<int> releases; // steps, from 1
        int seconds;               // each piece's lifetime
    };
    // ex "count/N" sets the number of pieces, and "count" without a number gives 3; with no count
    // the level's is used. The pieces are 1000 / N ms apart: 5 → 200 ms, or 10 steps. "time/ms"
    // gives (ms + 500) / 1000 whole seconds; without it, each row's lifetime equals its level
    // count.
    const Case cases[] = {
        // The first release leaves 20 ms over, so the second comes a step early.
        {"b5", 2, {1, 10, 20, 30, 40}, 2}, // 200 ms apart
        {"blevel", 2, {1, 25}, 2},         // 500 ms apart
        {"bnone", 4, {1, 17, 34}, 4},      // a missing number gives 3
        {"btime", 4, {1, 13, 25, 38}, 2},  // (2400 + 500) / 1000
        {"bmax", 1, {1}, 2147484},         // the half second added past the 32-bit range
    };
    PlacedUnit& owner = Place(1, {0, 0, 0});
    for (const Case& c : cases) {
        manager.Clear();
        // The level's range of 40 becomes each piece's orbit radius.
        const RefPtr<Effect> bit = Make(c.name, {1.0f, 40.0f, c.levelCount});
        ASSERT_TRUE(bit->StartAt(&owner));
        EXPECT_EQ(field.busy[owner.Id()], 1) << c.name;
        std::vector<int> releases;
        bool alive = true;
        for (int step = 1; alive && step < 200; ++step) {
            const size_t before = manager.Live().size();
            alive = bit->Tick();
            // A step that grew the live list released a piece.
            if (manager.Live().size() > before)
                releases.push_back(step);
        }
        EXPECT_EQ(releases, c.releases) << c.name;
        ASSERT_FALSE(manager.Live().empty());
        const auto& piece = dynamic_cast<const BitAttackShot&>(*manager.Live().front());
        EXPECT_EQ(piece.Seconds(), c.seconds) << c.name;
        EXPECT_FLOAT_EQ(piece.OrbitRadius(), 40.0f) << c.name;
    }
    // A piece of two seconds lives 101 steps: its turns end at 1020 and 2020 ms.
    manager.Clear();
    // One tick is enough to release the first piece of a fresh bit.
    const RefPtr<Effect> bit = Make("btime", {1.0f, 40.0f, 1});
    bit->StartAt(&owner);
    bit->Tick();
    ASSERT_EQ(manager.Live().size(), 1u);
    EXPECT_EQ(test::EffectFixture::RunToEnd(*manager.Live().front()), 101);
}

// A life computed past the 32-bit range is the longest there is: the effect
// grows and flies as on any other step, and strikes nothing early.
TEST_F(AttackKindsTest, LivesTooLongToCountLastTheLongestCount)
{
    Register(R"(<Obj name="burst" mp="1"/><Ex name="slow" type="simple" speed="1e-30"/>
<Ex name="shot" type="simple" speed="100"/><Ex name="creep" type="spread" speed="1e-30" range="48"/>
<Ex name="drift" type="liner" speed="1e-30"/>)");
    constexpr int32_t Longest = 2147483647;
    struct Case {
        const char* name;
        int32_t count;
        int32_t life;       // after the launch
        float firstRadius;  // after the first step
    };
    // "crimson" and "healmist" come from the built-ins, since the file does not define them.
    // "shot" shows the normal case: 100 / 50 = 2 units a step over 40 units is 20 steps, plus one.
    // A speed of 1e-30 makes distance over speed overflow, so the life is held at the longest
    // count.
    const Case cases[] = {
        {"crimson", 3, 75, 6.0f},
        {"crimson", 100000000, Longest, 6.0f}, // 2.5e9 steps
        {"healmist", 2, 101, 2.0f},
        {"healmist", 100000000, Longest, 2.0f},
        {"shot", 1, 21, 0.0f}, // 40 units at 2 a step
        {"slow", 1, Longest, 0.0f},
        {"creep", 1, Longest, 2e-32f},
        {"drift", 1, Longest, 0.0f},
    };
    PlacedUnit& owner = Place(0, {0, 0, 0});
    // Sides 0 and 1 here; the enemy is placed as a bare point 40 away.
    PlacedUnit& enemy = PlacePoint(1, {40, 0, 0});
    for (const Case& c : cases) {
        manager.Clear();
        field.hits.clear();
        const RefPtr<Effect> effect = Make(c.name, {1.0f, 40.0f, c.count});
        ASSERT_TRUE(effect->Launch(&owner, owner.Position(), enemy.Position())) << c.name;
        EXPECT_EQ(effect->Life(), c.life) << c.name << " " << c.count;
        EXPECT_TRUE(effect->Tick()) << c.name << " " << c.count;
        // The creeping spread still grows by 1e-30 / 50 = 2e-32 on its first step.
        EXPECT_FLOAT_EQ(effect->Radius(), c.firstRadius) << c.name << " " << c.count;
        // A huge life must not make the effect strike on its first step.
        EXPECT_EQ(field.HitsOn(enemy.Id()), 0) << c.name << " " << c.count;
    }
}

TEST_F(AttackKindsTest, PiecesStrikeEachUnitOnceWithoutKnockOrLaunchTheFollowUp)
{
    Register(R"(<Obj name="burst" mp="1"/><Ex name="ring" type="circle" range="20" knock="5"/>
<Ex name="orbit" type="bit" range="20" knock="5"/>
<Ex name="ringup" type="circle" range="20"><Ex name="pop" type="spread" range="30" speed="60"/></Ex>)");
    struct Case {
        const char* name;
        int count;
        int pieces;
        bool followUp;
    };
    // One piece per level count: 4, none at all for 0, and 1.
    const Case cases[] = {{"ring", 4, 4, false},
                          {"ring", 0, 0, false},
                          {"ring", 1, 1, false},
                          {"orbit", 1, 1, false},
                          {"ringup", 1, 1, true}};
    PlacedUnit& owner = Place(1, {0, 0, 0});
    PlacedUnit& enemy = Place(2, {0, -40, 0});
    for (const Case& c : cases) {
        manager.Clear();
        field.hits.clear();
        const RefPtr<Effect> attack = Make(c.name, {1.0f, 60.0f, c.count});
        ASSERT_TRUE(attack->StartAt(&owner));
        manager.Add(attack);
        // One step lets the attack release its pieces before they are counted.
        manager.Step();
        int pieces = 0;
        for (const RefPtr<Effect>& effect : manager.Live())
            pieces += dynamic_cast<const AttackObject*>(effect.Get()) && effect->Kind().empty() ? 1 : 0;
        EXPECT_EQ(pieces, c.pieces) << c.name << " " << c.count;
        bool followUpSeen = false;
        for (int step = 0; step < 300 && !manager.Live().empty(); ++step) {
            manager.Step();
            followUpSeen = followUpSeen || IsLive("pop");
        }
        EXPECT_EQ(followUpSeen, c.followUp) << c.name;
        // Each piece has a hit set of its own.
        EXPECT_LE(field.HitsOn(enemy.Id()), c.pieces) << c.name << " " << c.count;
        EXPECT_GE(field.HitsOn(enemy.Id()), c.pieces > 0 ? 1 : 0) << c.name << " " << c.count;
        // Knock is checked only without a follow-up, since with one some hits may come from "pop".
        if (!c.followUp) {
            for (const test::RecordedHit& hit : field.hits)
                EXPECT_FLOAT_EQ(hit.knock.Length(), 0.0f) << c.name;
        }
    }
}

TEST_F(AttackKindsTest, AroundFillsRingsOfFollowUpsAtItsSpacing)
{
    Register(R"(<Obj name="burst" mp="1"/>
<Ex name="ring40" type="around" range="40"><Ex name="drop" type="spread" range="10"/></Ex>
<Ex name="ring0" type="around" range="0"><Ex name="drop0" type="spread" range="10"/></Ex>
<Ex name="alone" type="around" range="40"/>)");
    struct Case {
        const char* name;
        float levelRange;
        int count;
        size_t launched;
        int busy;
    };
    // Rings sit at multiples of the definition's range inside the level's range: 40 and 80 fit in
    // 100. A level range of 39 fits no ring.
    const Case cases[] = {
        {"ring40", 100.0f, 1, 18, 0}, // radius 40 and 80: 6 + 12
        {"ring40", 39.0f, 3, 0, 1},   // no ring fits; a count above 1 keeps the owner busy
        {"ring0", 100.0f, 1, 0, 0},   // a spacing of 0 would never reach the range
        {"alone", 100.0f, 1, 0, 0},   // no follow-up
    };
    PlacedUnit& owner = Place(1, {0, 0, 0});
    for (const Case& c : cases) {
        manager.Clear();
        field.busy.clear();
        const RefPtr<Effect> around = Make(c.name, {1.0f, c.levelRange, c.count});
        ASSERT_TRUE(around->StartAt(&owner));
        // Busy is marked only when the count is above 1, whatever is launched.
        EXPECT_EQ(field.busy[owner.Id()], c.busy) << c.name;
        // A single tick launches every ring and ends the effect.
        EXPECT_FALSE(around->Tick()) << c.name;
        EXPECT_EQ(manager.Live().size(), c.launched) << c.name << " " << c.levelRange;
    }
}

TEST_F(AttackKindsTest, ChainAndMemHitSendEachLivingMemberAtItsNearestEnemy)
{
    Register(R"(<Obj name="burst" mp="1"/>
<Ex name="relay" type="chain" shake="100"><Ex name="jab" type="spread" range="10" speed="60"/></Ex>
<Ex name="order" type="memhit"><Ex name="jab2" type="spread" range="10" speed="60"/></Ex>
<Ex name="mute" type="chain"/>)");
    struct Case {
        const char* name;
        const char* followUp;
        std::vector<int> steps; // on which a follow-up leaves
        int ends;
        bool memberOwns;
    };
    // "relay" launches at 1, 5 and 10, one per living member, and each launch is owned by that
    // member. "order" launches 200 ms apart with the attack's owner keeping ownership. "mute"
    // still runs its 30 steps.
    const Case cases[] = {
        {"relay", "jab", {1, 5, 10}, 15, true},     // every 100 ms, the dead fourth passed over
        {"order", "jab2", {1, 10, 20}, 30, false},  // the chain's own 200 ms
        {"mute", nullptr, {}, 30, true},            // nothing to send
    };
    // A party of four whose last member is dead, and an enemy facing each.
    const RefPtr<BattlePaty> party(new BattlePaty(battle));
    // Members at x 0, 100, 200 and 300, each with an enemy 50 away in y, so every member's nearest
    // enemy is its own.
    for (int i = 0; i < 4; ++i) {
        MemberRecord record;
        record.hp = 100.0f;
        BattleUnit* member = party->AddMember(record, 0.0f, 0.0f);
        member->SetPosition({100.0f * static_cast<float>(i), 0, 0});
        // The field is told about each member so that searches for units can find them.
        field.units.push_back(member);
        Place(2, {100.0f * static_cast<float>(i), 50, 0});
    }
    // -1000 against 100 hp kills the fourth member, which the chain must skip.
    party->GetMember(3)->AddHp(-1000.0f);
    BattleUnit& owner = *party->GetMember(0);
    for (const Case& c : cases) {
        manager.Clear();
        const RefPtr<Effect> chain = Make(c.name, {1.0f, 0.0f, 1});
        ASSERT_TRUE(chain->StartAt(&owner)) << c.name;
        std::vector<int> steps;
        std::vector<const BattleUnit*> owners;
        int step = 0;
        for (bool alive = true; alive && step < 100;) {
            ++step;
            const size_t before = manager.Live().size();
            alive = chain->Tick();
            if (manager.Live().size() > before) {
                steps.push_back(step);
                owners.push_back(manager.Live().back()->Owner());
                EXPECT_EQ(manager.Live().back()->Kind(), c.followUp) << c.name;
            }
        }
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(step, c.ends) << c.name;
        for (size_t i = 0; i < owners.size(); ++i)
            EXPECT_EQ(owners[i], c.memberOwns ? party->GetMember(static_cast<int>(i)) : &owner) << c.name;
    }
    // Members and their party hold each other.
    manager.Clear();
    // Dropping each member's link to the party breaks the mutual hold so both can be released.
    for (int i = 0; i < 4; ++i)
        party->GetMember(i)->SetPaty(nullptr);
}

TEST_F(AttackKindsTest, AllHitSweepsFromWhereItWasLaunchedOverItsWindow)
{
    Register(R"(<Obj name="burst" mp="1"/>
<Ex name="half" type="allhit" ex="0/1"><Ex name="slash" type="spread" range="10" speed="60"/></Ex>
<Ex name="full" type="allhit"><Ex name="slash2" type="spread" range="10" speed="60"/></Ex>
<Ex name="empty" type="allhit"/>)");
    struct Case {
        const char* name;
        // The step on which the enemy toward direction 0, 0.5, 1 and 1.5
        // (half-turns) gets its follow-up; 0 for never.
        std::vector<int> stepByDirection;
        int steps;
    };
    // The sweep moves half a half-turn in about 8.5 steps. "half" covers one half-turn from the
    // facing in 17 steps, and "full" starts from behind and covers two half-turns in 34 steps.
    const Case cases[] = {
        {"half", {1, 9, 17, 0}, 17}, // from the facing through half a turn
        {"full", {17, 26, 1, 9}, 34}, // from half a turn behind, a full turn and more
        {"empty", {0, 0, 0, 0}, 34}, // nothing to send, but the sweep runs
    };
    PlacedUnit& owner = Place(1, {0, 0, 0});
    // Half-turns 0, 0.5, 1 and 1.5 point to -y, +x, +y and -x, all 30 away and inside the level's
    // 60.
    const Vec3 directions[] = {{0, -30, 0}, {30, 0, 0}, {0, 30, 0}, {-30, 0, 0}};
    for (const Vec3& at : directions)
        Place(2, at);
    for (const Case& c : cases) {
        manager.Clear();
        owner.SetPosition({0, 0, 0});
        owner.SetFacing(0.0f);
        const RefPtr<Effect> sweep = Make(c.name, {1.0f, 60.0f, 1});
        ASSERT_TRUE(sweep->StartAt(&owner)) << c.name;
        EXPECT_EQ(field.busy[owner.Id()], 1) << c.name;
        // The owner walks off; the sweep stays.
        owner.SetPosition({500, 0, 0});
        std::vector<int> stepByDirection(4, 0);
        int step = 0;
        for (bool alive = true; alive && step < 100;) {
            ++step;
            const size_t before = manager.Live().size();
            alive = sweep->Tick();
            // Only the effects added during this tick are matched to a direction by their target's
            // x and y.
            for (auto it = std::next(manager.Live().begin(), static_cast<long>(before)); it != manager.Live().end();
                 ++it)
                for (size_t d = 0; d < 4; ++d)
                    if ((*it)->Target().x == directions[d].x && (*it)->Target().y == directions[d].y)
                        stepByDirection[d] = step;
        }
        EXPECT_EQ(stepByDirection, c.stepByDirection) << c.name;
        EXPECT_EQ(step, c.steps) << c.name;
    }
}

// X -> Y -> X where the chain's last X had an unknown kind word: the
// registered X launches Y, whose Y launches X again at each unit.
TEST_F(AttackKindsTest, FollowUpsCallingEachOtherEndAtTheDepthLimit)
{
    // The inner X with kind "none" is never registered, so every X launched is the registered
    // shot, and each one launches Y again.
    Register(R"(<Obj name="burst" mp="1"/>
<Ex name="X" type="simple" speed="500"><Ex name="Y" type="spread" range="40"><Ex name="X" type="none"/></Ex></Ex>)");
    PlacedUnit& owner = Place(1, {0, 0, 0});
    PlacedUnit& enemy = Place(2, {60, 0, 0});
    const RefPtr<Effect> attack = Make("X", {1.0f, 0.0f, 0});
    ASSERT_TRUE(attack->StartFromTo(&owner, &enemy));
    manager.Add(attack);
    int deepest = 0;
    int steps = 0;
    while (!manager.Live().empty() && steps < 500) {
        manager.Step();
        ++steps;
        for (const RefPtr<Effect>& effect : manager.Live())
            if (const auto* object = dynamic_cast<const AttackObject*>(effect.Get()))
                deepest = std::max(deepest, object->FollowUpDepth());
    }
    EXPECT_LT(steps, 500);
    // The last blast; the shot it launched, at the limit, hits instead of
    // launching another.
    EXPECT_EQ(deepest, AttackObject::MaxFollowUpDepth - 1);
    // The cycle ends with exactly one strike on the enemy.
    EXPECT_EQ(field.HitsOn(enemy.Id()), 1);
}

} // namespace
} // namespace vorn2
