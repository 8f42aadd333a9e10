// The area-status and direct effects: the recoveries, the mana drain, the
// genocide and the random effect with its pool.

#include "EffectTestSupport.h"

#include "effects/DirectEffects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;
using test::RecordedHit;

// Adds nothing of its own: units come from Place, effects run on the inherited manager and hits
// are read from the field.
class DirectEffectsTest : public ::testing::Test, public EffectFixture {};

// The caster, a mate beside it with another maximum, a mate out of range and
// an enemy beside it; range 100, pow 0.2.
TEST_F(DirectEffectsTest, RecoveriesHealEachAllyInRangeByItsOwnMaximum)
{
    struct Case {
        const char* name;
        HitKind kind;
    };
    const Case cases[] = {
        {"h_recover", HitKind::HealHp},
        {"m_recover", HitKind::HealMp},
        {"f_recover", HitKind::HealBoth},
    };
    // Registered so each recovery is made by its name.
    manager.RegisterAll();
    // The caster and its mate differ in maximum HP; the far mate stands beyond the range of 100,
    // and the enemy stands close.
    PlacedUnit& caster = Place(1, {0, 0, 0}, 50.0f);
    PlacedUnit& mate = Place(1, {60, 0, 0}, 300.0f);
    PlacedUnit& farMate = Place(1, {400, 0, 0});
    PlacedUnit& enemy = Place(2, {10, 0, 0});
    for (const Case& c : cases) {
        // Hits from the previous recovery are dropped, so the size check counts only this one.
        field.hits.clear();
        RefPtr<Effect> recovery = manager.Create(c.name);
        ASSERT_TRUE(recovery) << c.name;
        recovery->SetParam({0.2f, 100.0f, 0});
        // Power reads 1 although pow is 0.2; the 0.2 comes back as each hit's power instead.
        EXPECT_FLOAT_EQ(recovery->Power(), 1.0f) << c.name;
        ASSERT_TRUE(recovery->StartFromTo(&caster, &enemy)) << c.name;
        // One step does the whole healing.
        EXPECT_EQ(EffectFixture::RunToEnd(*recovery), 1) << c.name;
        ASSERT_EQ(field.hits.size(), 2u) << c.name;
        // The two heals are expected in this order: caster first, then mate.
        const int healed[] = {caster.Id(), mate.Id()};
        for (size_t i = 0; i < 2; ++i) {
            const RecordedHit& hit = field.hits[i];
            EXPECT_EQ(hit.kind, c.kind) << c.name;
            EXPECT_EQ(hit.target, healed[i]) << c.name;
            // A heal by the unit's own maxima: the unit heals itself.
            EXPECT_EQ(hit.attacker, healed[i]) << c.name;
            EXPECT_FLOAT_EQ(hit.power, 0.2f) << c.name;
        }
        EXPECT_EQ(field.HitsOn(farMate.Id()), 0) << c.name;
        EXPECT_EQ(field.HitsOn(enemy.Id()), 0) << c.name;
    }
}

TEST_F(DirectEffectsTest, TheManaDrainBurnsEnemiesInRangeAndAlwaysSounds)
{
    struct Case {
        float pow;
        bool launched;
        int burns;
    };
    // A launched drain at pow 0.3 burns the one enemy in range; at pow 0 it burns nothing; never
    // launched, it burns nothing but still sounds.
    const Case cases[] = {{0.3f, true, 1}, {0.0f, true, 0}, {0.3f, false, 0}};
    // The drain's sound is known as 7, so every tick must record exactly that id.
    field.soundIds["down"] = 7;
    PlacedUnit& caster = Place(1, {0, 0, 0});
    // A mate within range and an enemy at 300, outside it: neither may be burnt.
    Place(1, {20, 0, 0});
    PlacedUnit& enemy = Place(2, {-30, 0, 0});
    Place(2, {300, 0, 0});
    for (const Case& c : cases) {
        field.hits.clear();
        field.playedSounds.clear();
        RefPtr<Effect> drain(new MDownEffect(manager));
        drain->SetParam({c.pow, 100.0f, 0});
        if (c.launched) {
            ASSERT_TRUE(drain->StartAt(&caster));
        }
        // The drain does all its work on the first tick and ends there.
        EXPECT_FALSE(drain->Tick());
        EXPECT_EQ(field.playedSounds, std::vector<int32_t>{7}) << c.pow;
        ASSERT_EQ(field.hits.size(), static_cast<size_t>(c.burns)) << c.pow;
        for (const RecordedHit& hit : field.hits) {
            EXPECT_EQ(hit.kind, HitKind::BurnMp);
            EXPECT_EQ(hit.target, enemy.Id());
            EXPECT_FLOAT_EQ(hit.power, c.pow);
        }
    }
}

TEST_F(DirectEffectsTest, GenocideHitsEveryLivingEnemyOnceAtAnyDistance)
{
    PlacedUnit& owner = Place(1, {0, 0, 0});
    PlacedUnit& mate = Place(1, {10, 0, 0});
    // The near enemy shares the mate's spot, so a hit on the mate would not be explained by
    // position alone.
    PlacedUnit& near = Place(2, {10, 0, 0});
    PlacedUnit& far = Place(2, {50000, -50000, 0});
    PlacedUnit& otherSide = Place(3, {0, 90000, 0});
    // Dead enemies are skipped, even close ones.
    PlacedUnit& dead = Place(2, {20, 0, 0}, 0.0f);
    RefPtr<Effect> genocide(new GenocideEffect(manager));
    genocide->SetParam({2.0f, 0.0f, 0});
    ASSERT_TRUE(genocide->StartFromTo(&owner, &near));
    // Run through the manager rather than ticked directly; two steps leave nothing live.
    ASSERT_TRUE(manager.Add(genocide));
    manager.Step();
    manager.Step();
    EXPECT_TRUE(manager.Live().empty());
    for (const PlacedUnit* enemy : {&near, &far, &otherSide})
        EXPECT_EQ(field.HitsOn(enemy->Id()), 1);
    for (const PlacedUnit* spared : {&owner, &mate, &dead})
        EXPECT_EQ(field.HitsOn(spared->Id()), 0);
    for (const RecordedHit& hit : field.hits) {
        EXPECT_EQ(hit.kind, HitKind::Physical);
        EXPECT_EQ(hit.attacker, owner.Id());
        EXPECT_FLOAT_EQ(hit.power, 2.0f);
        // (2 + 1) * 1500 * 0.5 = 2250, with no knock at all.
        EXPECT_FLOAT_EQ(hit.shake, (2.0f + 1.0f) * 1500.0f * 0.5f);
        EXPECT_FLOAT_EQ(hit.knock.Length(), 0.0f);
    }
}

// A hit whose kill ends the battle drops its units and clears the effects:
// the walk goes over units it holds and stops.
TEST_F(DirectEffectsTest, GenocideSurvivesAHitThatClearsTheBattle)
{
    PlacedUnit& owner = Place(1, {});
    for (int i = 0; i < 4; ++i)
        Place(2, {10.0f * static_cast<float>(i), 0, 0});
    RefPtr<Effect> genocide(new GenocideEffect(manager));
    ASSERT_TRUE(genocide->StartAt(&owner));
    // The first hit empties the field's units, the fixture's placed list and the manager, as a
    // battle-ending kill would.
    field.onHit = [&] {
        field.units.clear();
        placed.clear();
        manager.Clear();
    };
    // Ticked directly, outside the manager; four enemies stand ready but only one hit may be
    // recorded.
    genocide->Tick();
    EXPECT_EQ(field.hits.size(), 1u);
}

class RndEffectTest : public DirectEffectsTest {
protected:
    // The name of what a random effect launched with these draws.
    std::string Launched(std::initializer_list<int> draws)
    {
        // Queues the draws in order; the fake returns 0 once they run out.
        field.randoms.assign(draws);
        manager.Clear();
        RefPtr<Effect> rnd = manager.Create("rnd");
        rnd->SetParam({1.5f, 80.0f, 2});
        // An empty string marks a start that failed.
        if (!rnd->StartFromTo(caster, enemy))
            return "";
        manager.Add(rnd);
        // The pick, not the random effect, must be at the front once it is added.
        return manager.Live().front()->Kind();
    }

    void SetUp() override
    {
        manager.RegisterAll();
        caster = &Place(1, {0, 0, 0});
        // A height of 40 puts the launch point at z 20, as the pick's position check expects.
        caster->SetHeight(40.0f);
        enemy = &Place(2, {100, 0, 0});
    }

    PlacedUnit* caster = nullptr;
    PlacedUnit* enemy = nullptr;
};

TEST_F(RndEffectTest, PicksTheCommonListTwentyTimesInTwentyOne)
{
    const std::vector<std::string> common{"f", "w", "i", "b", "d", "t", "s"};
    int fromCommon = 0;
    // Across first draws 0 to 20, only 0 leaves the common list.
    for (int draw = 0; draw < 21; ++draw) {
        const std::string name = Launched({draw, 0});
        fromCommon += name == common.front() ? 1 : 0;
    }
    EXPECT_EQ(fromCommon, 20);

    struct Case {
        int first;
        int second;
        const char* name;
    };
    // Read off these cases: a first draw that is a multiple of 21 picks the rare list, any other
    // the common one, and the second draw is taken modulo 7, so 22 with 13 gives common index 6,
    // "s".
    const Case cases[] = {
        {1, 3, "b"}, {22, 13, "s"}, {20, 7, "f"}, {0, 0, "magswd"}, {21, 5, "bwave"}, {42, 13, "feather"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Launched({c.first, c.second}), c.name) << c.first << "/" << c.second;
}

TEST_F(RndEffectTest, ThePickTakesTheLevelAndStartsAtTheLaunchPoint)
{
    ASSERT_EQ(Launched({0, 5}), "bwave");
    const Effect& blast = *manager.Live().front();
    EXPECT_FLOAT_EQ(blast.Power(), 1.5f);
    EXPECT_FLOAT_EQ(blast.Position().x, 0.0f);
    EXPECT_FLOAT_EQ(blast.Position().z, 20.0f);
    EXPECT_EQ(blast.Owner(), caster);
    // The random effect itself ends on its first step; its pick lives on.
    manager.Step();
    EXPECT_EQ(manager.Live().size(), 1u);
}

// The pool belongs to its manager: one destroyed before leaves nothing
// behind that the next would use.
TEST_F(RndEffectTest, EachManagerFillsItsOwnPool)
{
    {
        // A second manager on the same field, destroyed at the end of this block.
        EffectManager earlier(field, "System/AttackObj.xml");
        earlier.RegisterAll();
        ASSERT_TRUE(earlier.Create("rnd"));
        EXPECT_EQ(earlier.RandomPool().CommonCount(), 7u);
    }
    // The fixture's manager has filled nothing yet; its pool fills on its own first use of "rnd",
    // seven common and seven rare.
    EXPECT_EQ(manager.RandomPool().CommonCount(), 0u);
    EXPECT_EQ(Launched({1, 2}), "i");
    EXPECT_EQ(manager.RandomPool().CommonCount(), 7u);
    EXPECT_EQ(manager.RandomPool().RareCount(), 7u);
}

} // namespace
} // namespace vorn2
