// The repeating spawners: when each releases its pieces, where they start,
// the party chain over a party with dead members, the sweep, and the end
// of a spawner whose owner dies.

#include "EffectTestSupport.h"

#include "battle/BattleSides.h"
#include "effects/Spawners.h"
#include "state/MemberRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;

// The spawners are made by their registered names.
class SpawnersTest : public ::testing::Test, public EffectFixture {
protected:
    // Registers every effect so that spawners can be made by name with Create.
    SpawnersTest() { manager.RegisterAll(); }

    // A piece, and the manager step on which it was first seen live.
    struct Spawned {
        int step;
        RefPtr<Effect> piece;
    };

    // Steps the manager and notes each new live effect of the name with the
    // step it appeared on.
    std::vector<Spawned> StepAndCollect(const std::string& name, int steps)
    {
        std::vector<Spawned> spawned;
        for (int step = 1; step <= steps; ++step) {
            manager.Step();
            for (const RefPtr<Effect>& effect : manager.Live()) {
                // Pieces are compared by reference identity, so one that stays live across several
                // steps is recorded only on its first step.
                const bool known = std::any_of(spawned.begin(), spawned.end(),
                                               [&](const Spawned& seen) { return seen.piece == effect; });
                if (!known && effect->Name() == name)
                    spawned.push_back({step, effect});
            }
            // The hook runs after the step's pieces are collected, so any change it makes, such as
            // moving the owner, takes effect from the next step.
            if (onStep)
                onStep(step);
        }
        return spawned;
    }

    // Keeps only the step numbers, for comparing against a case's expected release steps.
    static std::vector<int> Steps(const std::vector<Spawned>& spawned)
    {
        std::vector<int> steps;
        for (const Spawned& one : spawned)
            steps.push_back(one.step);
        return steps;
    }

    // Compares raw pointers, which asks whether this exact effect is still held by the manager.
    bool IsLive(const Effect& effect) const
    {
        return std::any_of(manager.Live().begin(), manager.Live().end(),
                           [&](const RefPtr<Effect>& live) { return live.Get() == &effect; });
    }

    // Individual tests set this hook; when it is left empty it is skipped.
    std::function<void(int)> onStep;
};

// A spawner name, the name of the piece it releases, the count it is given and the steps on which
// its pieces should appear.
struct SpawnerCase {
    const char* name;
    const char* piece;
    int count;
    std::vector<int> steps;
};

// Against an enemy in range: a piece on the first step, then one every
// interval (the first interval one step short), and the spawner ends with
// its last piece, holding its owner busy until then. The owner walks far
// off after the first piece: barrages go on firing from where they were
// started.
TEST_F(SpawnersTest, EachSpawnerReleasesItsPiecesOnItsInterval)
{
    // Intervals of 10 show as 1, 10, 20, so the first gap is 9. Meteor's count of 5 gives five
    // comets, and every other spawner releases three.
    const SpawnerCase cases[] = {
        {"adust", "feather", 3, {1, 10, 20}},
        {"dblow", "d", 3, {1, 5, 10}},
        {"flamebird", "fenix", 3, {1, 10, 20}},
        {"meteor", "comet", 5, {1, 10, 20, 30, 40}},
        {"rndball", "ball", 3, {1, 5, 10}},
        {"runcher", "roket", 3, {1, 15, 30}},
        {"slb", "s", 3, {1, 5, 10}},
        {"sdance", "magswd", 3, {1, 15, 30}},
        {"noah", "noahsplash", 3, {1, 10, 20}},
        {"punish", "bwave", 3, {1, 5, 10}},
        {"soulburst", "burst", 3, {1, 15, 30}},
        {"w_thrust", "wind", 3, {1, 17, 34}},
    };
    PlacedUnit& owner = Place(1, {0, 0, 0});
    PlacedUnit& enemy = Place(2, {150, 0, 0});
    for (const SpawnerCase& c : cases) {
        // The previous case moved the owner away, so it is put back before the next spawner starts
        // beside the enemy.
        manager.Clear();
        owner.SetPosition({0, 0, 0});
        RefPtr<Effect> spawner = manager.Create(c.name);
        ASSERT_TRUE(spawner) << c.name;
        // Power 1 and a range of 300 keep the enemy, 150 away, in range.
        spawner->SetParam({1.0f, 300.0f, c.count});
        ASSERT_TRUE(spawner->StartFromTo(&owner, &enemy)) << c.name;
        ASSERT_TRUE(manager.Add(spawner));
        // Starting the spawner marks its owner busy once.
        EXPECT_EQ(field.busy[owner.Id()], 1) << c.name;
        int ended = 0;
        onStep = [&](int step) {
            // After every step the owner is sent far beyond the range. Later pieces still come, so
            // they do not depend on where the owner now stands.
            owner.SetPosition({-5000, 0, 0});
            if (!ended && !IsLive(*spawner))
                ended = step;
        };
        // Five extra steps show that nothing is released after the last piece.
        EXPECT_EQ(Steps(StepAndCollect(c.piece, c.steps.back() + 5)), c.steps) << c.name;
        // The spawner leaves the manager on the very step of its last piece.
        EXPECT_EQ(ended, c.steps.back()) << c.name;
        spawner.Reset();
        // Dropping the test's own reference ends the spawner's hold on its owner.
        EXPECT_EQ(field.busy[owner.Id()], 0) << c.name;
    }
}

TEST_F(SpawnersTest, ABarrageWithoutAnEnemyInRangeSpendsItsRepeats)
{
    PlacedUnit& owner = Place(1, {0, 0, 0});
    // The only enemy stands at 400, beyond the range of 200 set below, so no comet is ever
    // released.
    Place(2, {400, 0, 0});
    RefPtr<Effect> meteor(new MeteorEffect(manager));
    meteor->SetParam({1.0f, 200.0f, 2});
    ASSERT_TRUE(meteor->StartAt(&owner));
    manager.Add(meteor);
    EXPECT_TRUE(StepAndCollect("comet", 15).empty());
    // Both repeats are spent without firing, and the meteor leaves the manager within the 15
    // steps.
    EXPECT_TRUE(manager.Live().empty());
}

TEST_F(SpawnersTest, ACountOfOneOrLessActsOnceWithoutHoldingItsOwner)
{
    PlacedUnit& owner = Place(1, {0, 0, 0});
    // The lowest int32 value shows that even extreme negative counts act like 1: one splash on
    // step 1, and the owner is never made busy.
    for (int count : {std::numeric_limits<int32_t>::min(), -1, 0, 1}) {
        manager.Clear();
        RefPtr<Effect> noah(new NoahEffect(manager));
        noah->SetParam({1.0f, 0.0f, count});
        ASSERT_TRUE(noah->StartAt(&owner));
        manager.Add(noah);
        EXPECT_EQ(field.busy[owner.Id()], 0) << count;
        EXPECT_EQ(Steps(StepAndCollect("noahsplash", 30)), std::vector<int>{1}) << count;
    }
}

TEST_F(SpawnersTest, OwnerCentredBlastsFollowTheOwner)
{
    PlacedUnit& owner = Place(1, {0, 0, 0});
    RefPtr<Effect> punish(new PunishEffect(manager));
    punish->SetParam({1.0f, 0.0f, 2});
    ASSERT_TRUE(punish->StartAt(&owner));
    manager.Add(punish);
    // After each step the owner moves to 10 × step. The first blast began at 0, and the second, on
    // step 5, starts where the step-4 move left the owner, at 40.
    onStep = [&](int step) { owner.SetPosition({10.0f * static_cast<float>(step), 0, 0}); };
    const std::vector<Spawned> blasts = StepAndCollect("bwave", 6);
    ASSERT_EQ(blasts.size(), 2u);
    EXPECT_FLOAT_EQ(blasts[0].piece->Position().x, 0.0f);
    EXPECT_FLOAT_EQ(blasts[1].piece->Position().x, 40.0f);
}

TEST_F(SpawnersTest, ASpawnerWhoseOwnerDiesEndsOnTheNextTickAndLetsItGo)
{
    PlacedUnit& owner = Place(1, {0, 0, 0});
    RefPtr<Effect> noah(new NoahEffect(manager));
    noah->SetParam({1.0f, 0.0f, 5});
    ASSERT_TRUE(noah->StartAt(&owner));
    manager.Add(noah);
    // The manager now holds the only reference, so the spawner's end frees it.
    noah.Reset();
    manager.Step();
    EXPECT_EQ(field.busy[owner.Id()], 1);
    owner.SetHp(0.0f);
    // Every live effect except the spawner is a splash. After the next step the spawner is gone
    // and those splashes remain.
    const size_t splashes = manager.Live().size() - 1;
    manager.Step();
    EXPECT_EQ(manager.Live().size(), splashes);
    // The spawner's end releases the owner's busy mark.
    EXPECT_EQ(field.busy[owner.Id()], 0);
}

// Two enemies in range of the start point, one out of it and a mate.
TEST_F(SpawnersTest, BlinkSendsAPhantomAtEveryEnemyInRangeEachRepeat)
{
    test::CharaLoader charas;
    PlacedUnit& owner = Place(1, {0, 0, 0});
    // The owner is given the Fencer chara before the blink starts.
    owner.SetChara(charas.Fencer());
    // Enemies 60 and 80 from the start are within the range of 100, the one at 300 is not, and the
    // mate at 30 is never a target. That gives two phantoms per repeat, on steps 1, 15 and 30.
    Place(1, {30, 0, 0});
    Place(2, {60, 0, 0});
    Place(2, {0, -80, 0});
    Place(2, {300, 0, 0});
    RefPtr<Effect> blink(new BlinkEffect(manager));
    blink->SetParam({1.0f, 100.0f, 3});
    ASSERT_TRUE(blink->StartAt(&owner));
    manager.Add(blink);
    EXPECT_EQ(Steps(StepAndCollect("blinkbit", 35)), (std::vector<int>{1, 1, 15, 15, 30, 30}));
}

// Owner facing 1, so the sweep starts at direction 0 and passes 0.06 a step.
TEST_F(SpawnersTest, TheSweepSendsABlowAtEachEnemyTheFirstTimeItPassesIt)
{
    struct Case {
        float direction;
        float distance;
        int side;
        int blowStep; // 0: never
    };
    // Directions are in half-turns, 2 to a full circle. Step n covers 0.06 × (n − 1) to 0.06 × n,
    // so 0.5 falls in step 9 (0.48 to 0.54) and 1.97 in step 33. Units 500 away are out of range
    // and a mate is never struck. The last unit was already swept at 0.2 on step 4 while out of
    // range; it walks in during the step-19 hook and is struck on step 20.
    const Case cases[] = {
        {0.03f, 60.0f, 2, 1},  {0.5f, 60.0f, 2, 9},   {1.45f, 60.0f, 2, 25}, {1.97f, 60.0f, 2, 33},
        {0.5f, 500.0f, 2, 0},  {0.7f, 60.0f, 1, 0},   {0.2f, 500.0f, 2, 20}, // walks in after step 19
    };
    PlacedUnit& owner = Place(1, {0, 0, 0});
    owner.SetFacing(1.0f);
    std::vector<PlacedUnit*> units;
    for (const Case& c : cases) {
        // Places each unit at its distance from the owner in the case's direction, rotating an
        // offset that starts along −y.
        Vec3 at{0.0f, -c.distance, 0.0f};
        at.RotateXY(c.direction);
        units.push_back(&Place(c.side, at));
    }
    RefPtr<Effect> sweep(new WBlowEffect(manager));
    sweep->SetParam({1.0f, 100.0f, 1});
    ASSERT_TRUE(sweep->StartAt(&owner));
    manager.Add(sweep);
    EXPECT_EQ(field.busy[owner.Id()], 1);
    int ended = 0;
    onStep = [&](int step) {
        if (step == 19) {
            Vec3 near{0.0f, -60.0f, 0.0f};
            near.RotateXY(0.2f);
            units.back()->SetPosition(near);
        }
        if (!ended && !IsLive(*sweep))
            ended = step;
    };
    const std::vector<Spawned> blows = StepAndCollect("blow", 40);
    // At 34 × 0.06 = 2.04 the sweep has just passed a full circle, and it ends on that step.
    EXPECT_EQ(ended, 34);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Vec3& at = units[i]->Position();
        std::vector<int> steps;
        for (const Spawned& blow : blows)
            if (std::abs(blow.piece->Target().x - at.x) < 0.01f && std::abs(blow.piece->Target().y - at.y) < 0.01f)
                steps.push_back(blow.step);
        EXPECT_EQ(steps, cases[i].blowStep ? std::vector<int>{cases[i].blowStep} : std::vector<int>{})
            << cases[i].direction << " at " << cases[i].distance;
    }
}

TEST_F(SpawnersTest, TheSweepLastsThirtyFourStepsWithoutEnemies)
{
    PlacedUnit& owner = Place(1, {0, 0, 0});
    RefPtr<Effect> sweep(new WBlowEffect(manager));
    sweep->SetParam({1.0f, 100.0f, 0});
    ASSERT_TRUE(sweep->StartAt(&owner));
    // Run outside the manager, the sweep still lasts 34 steps, and its owner stays busy until the
    // last reference goes.
    EXPECT_EQ(EffectFixture::RunToEnd(*sweep), 34);
    EXPECT_EQ(field.busy[owner.Id()], 1);
    sweep.Reset();
    EXPECT_EQ(field.busy[owner.Id()], 0);
}

class PartyChainTest : public SpawnersTest {
protected:
    // A party of five of the battle; the members at the indexes are dead.
    BattlePaty& MakeParty(std::initializer_list<int> dead)
    {
        // The party is created in the fixture's battle, registered with it and held by the
        // fixture's reference.
        party = new BattlePaty(battle);
        battle.RegisterPaty(party);
        for (int i = 0; i < 5; ++i) {
            MemberRecord record;
            record.hp = 100.0f;
            BattleUnit* member = party->AddMember(record, 0.0f, 0.0f);
            // Members stand 20 apart along x, from 0 to 80.
            member->SetPosition({20.0f * static_cast<float>(i), 0, 0});
        }
        for (int index : dead)
            party->GetMember(index)->AddHp(-1000.0f);
        return *party;
    }

    RefPtr<BattlePaty> party;
};

// One member a repeat, dead ones passed over: five repeats whatever the count.
TEST_F(PartyChainTest, ABlastOnEachLivingMemberInTurn)
{
    struct Case {
        const char* name;
        const char* piece;
        int dead;
        std::vector<int> steps;
        std::vector<int> members;
    };
    // Each member gets one turn, 10 steps apart, and a dead member's turn passes with no blast.
    // With member 2 dead the steps skip 20; with member 4 dead the fifth turn brings none. Either
    // way the chain ends on step 40.
    const Case cases[] = {
        {"c_burst", "burst", 2, {1, 10, 30, 40}, {0, 1, 3, 4}},
        {"c_burst", "burst", 4, {1, 10, 20, 30}, {0, 1, 2, 3}},
        {"c_flare", "b_flare", 2, {1, 10, 30, 40}, {0, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        manager.Clear();
        BattlePaty& chained = MakeParty({c.dead});
        BattleUnit& owner = *chained.GetMember(0);
        RefPtr<Effect> chain = manager.Create(c.name);
        ASSERT_TRUE(chain) << c.name;
        // A count of 1 still gives five turns, one per member.
        chain->SetParam({1.0f, 0.0f, 1});
        ASSERT_TRUE(chain->StartAt(&owner)) << c.name;
        manager.Add(chain);
        // Unlike the barrages, the chain never marks its owner busy.
        EXPECT_EQ(field.busy[owner.Id()], 0) << c.name;
        int ended = 0;
        onStep = [&](int step) {
            if (!ended && !IsLive(*chain))
                ended = step;
        };
        const std::vector<Spawned> blasts = StepAndCollect(c.piece, 60);
        EXPECT_EQ(Steps(blasts), c.steps) << c.name;
        std::vector<int> members;
        // Each blast's owner is the member it is on, and that owner is how its index is recovered.
        for (const Spawned& blast : blasts)
            for (int i = 0; i < 5; ++i)
                if (blast.piece->Owner() == chained.GetMember(i))
                    members.push_back(i);
        EXPECT_EQ(members, c.members) << c.name;
        EXPECT_EQ(ended, 40) << c.name;
    }
}

TEST_F(PartyChainTest, AnOwnerWithoutAPartyCannotStartAChain)
{
    PlacedUnit& loner = Place(1, {});
    RefPtr<Effect> chain(new CBurstEffect(manager));
    chain->SetParam({1.0f, 0.0f, 3});
    // A unit placed on its own belongs to no party, so StartAt refuses it.
    EXPECT_FALSE(chain->StartAt(&loner));
}

} // namespace
} // namespace vorn2
