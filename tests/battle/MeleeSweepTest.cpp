// The melee sweep: bands that grow or sweep over the animation, each enemy
// hit once a swing, bands about facing 0, and a clear in the middle of a swing.

#include "battle/MeleeSweep.h"

#include "battle/FightFixture.h"
#include "graphics/CharaDef.h"

#include <cmath>

namespace vorn2::test {
namespace {

class SweepTest : public FightFixture {
protected:
    void SetUp() override
    {
        FightFixture::SetUp();
        // Each test starts with the attacker on the user side and atc 50; the enemies come from
        // EnemyAt on the other side.
        attacker = Place({.army = "user", .pason = "hero", .atc = 50.0f});
    }

    // An enemy at the direction (half-turns) and distance from the attacker.
    BattleUnit* EnemyAt(float direction, float distance, const char* skill = nullptr)
    {
        // Direction is in half-turns, so 1.0 is pi radians; with y = -distance·cos, direction 0
        // lies at (0, -distance), 1.0 at (0, +distance) and 0.5 at (+distance, 0).
        const float radians = direction * static_cast<float>(M_PI);
        Fighter enemy{.hp = 100.0f, .def = 10.0f,
            .at = {distance * std::sin(radians), -distance * std::cos(radians), 0.0f}};
        if (skill)
            enemy.skills = {{skill, 1}};
        return Place(enemy);
    }

    // Counts as hit only if Hp has dropped below MaxHp, so each enemy must start at full health.
    static bool WasHit(const BattleUnit* unit) { return unit->Hp() < unit->MaxHp(); }

    BattleUnit* attacker = nullptr;
};

TEST_F(SweepTest, BandsAndReachOverTheSwing)
{
    // The reach test adds half a unit (16) and, since the swing starts at
    // half the attacker's height, 16 x 2/3 to the radius; the distance to
    // that centre is taken in three dimensions.
    const struct {
        const char* name;
        CharaDirectionInfo direction;
        float targetDirection;
        float targetDistance;
        // The first frame whose Update leaves the target damaged, or -1 if no frame in 1 to 10
        // does.
        int firstFrameHit; // -1: never
    } cases[] = {
        {"sweeping reaches 1.0 at frame 5", {10, 0.75f, 1.25f, true}, 0.97f, 30.0f, 5},
        {"sweeping reaches 1.15 at frame 8", {10, 0.75f, 1.25f, true}, 1.12f, 30.0f, 8},
        {"a band swept the other way ends the same", {10, 1.25f, 0.75f, true}, 0.78f, 30.0f, 10},
        {"outside the band", {10, 0.75f, 1.25f, true}, 1.3f, 30.0f, -1},
        {"beyond the full reach", {10, 0.75f, 1.25f, true}, 1.0f, 80.0f, -1},
        {"growing reaches 58 at t = 0.7", {10, 0.75f, 1.25f, false}, 1.0f, 58.0f, 7},
        {"a band below 0 takes directions below 2", {10, -0.25f, 0.25f, false}, 1.9f, 20.0f, 1},
        {"a band below 0 takes 0", {10, -0.25f, 0.25f, false}, 0.0f, 20.0f, 1},
        {"a band below 0 leaves 0.3", {10, -0.25f, 0.25f, false}, 0.3f, 20.0f, -1},
        {"a band past 2 takes directions above 0", {10, 1.75f, 2.25f, false}, 0.1f, 20.0f, 1},
        {"a band past 2 takes directions below 2", {10, 1.75f, 2.25f, false}, 1.9f, 20.0f, 1},
        {"a band past 2 leaves 1.5", {10, 1.75f, 2.25f, false}, 1.5f, 20.0f, -1},
    };
    for (const auto& c : cases) {
        // Clear empties the battle, so the attacker is placed again before each case gets its own
        // target.
        battle.Clear();
        attacker = Place({.army = "user", .pason = "hero", .atc = 50.0f});
        BattleUnit* target = EnemyAt(c.targetDirection, c.targetDistance);
        SweepHit sweep(battle, *attacker);
        ASSERT_TRUE(sweep.Start(c.direction, 50.0f, 1.0f)) << c.name;
        int hitAt = -1;
        // The loop stops at the first damaging frame, so hitAt keeps the earliest one.
        for (int frame = 1; frame <= 10 && hitAt < 0; ++frame) {
            // With a 10-frame definition, Update returns true for frames 1 to 9 and false at frame
            // 10, when the swing ends.
            EXPECT_EQ(sweep.Update(frame), frame < 10) << c.name;
            if (WasHit(target))
                hitAt = frame;
        }
        EXPECT_EQ(hitAt, c.firstFrameHit) << c.name;
        EXPECT_FALSE(sweep.Update(10)) << c.name << ": an ended swing does nothing";
    }
}

TEST_F(SweepTest, EachEnemyOnceASwingAndFinishResolvesTheBand)
{
    // Target at 1.0 and late at 1.2 both lie in the band 0.75 to 1.25, 20 units away; the ally
    // stands at (0, 20), the target's own spot.
    BattleUnit* target = EnemyAt(1.0f, 20.0f);
    BattleUnit* late = EnemyAt(1.2f, 20.0f);
    BattleUnit* mate = Place({.army = "user", .pason = "third", .at = {0.0f, 20.0f, 0.0f}});
    SweepHit sweep(battle, *attacker);
    ASSERT_TRUE(sweep.Start({10, 0.75f, 1.25f, false}, 50.0f, 1.0f));
    // Only frames 0 to 8 run; late is checked after Finish, so it counts whether an Update or
    // Finish hit it.
    for (int frame = 0; frame < 9; ++frame)
        sweep.Update(frame);
    const float afterOneHit = target->Hp();
    EXPECT_LT(afterOneHit, target->MaxHp());
    // Finish resolves the rest of the band and returns false, but an enemy already hit this swing
    // is not hit again.
    EXPECT_FALSE(sweep.Finish());
    EXPECT_EQ(target->Hp(), afterOneHit) << "hit once a swing";
    EXPECT_TRUE(WasHit(late));
    EXPECT_FALSE(WasHit(mate)) << "the own side is never hit";

    ASSERT_TRUE(sweep.Start({10, 0.75f, 1.25f, false}, 50.0f, 1.0f));
    sweep.Finish();
    EXPECT_LT(target->Hp(), afterOneHit) << "a new swing hits again";

    // A definition with zero frames makes Start fail and leaves the sweep inactive.
    EXPECT_FALSE(sweep.Start({0, 0.75f, 1.25f, false}, 50.0f, 1.0f)) << "no frames";
    EXPECT_FALSE(sweep.IsActive());
    EXPECT_FALSE(sweep.Start(0, 1.0f, 50.0f, 1.0f)) << "no character definition";
}

TEST_F(SweepTest, AClearInTheMiddleOfASwingEndsIt)
{
    // The RefPtrs keep these units alive after Clear removes them from the battle.
    const RefPtr<BattleUnit> keep(attacker);
    const RefPtr<BattleUnit> reviver = EnemyAt(1.0f, 20.0f, "revive");
    // The reviver is left at 1 hp; the test expects one "heal" sound, and the handler below clears
    // the battle when it plays.
    reviver->AddHp(-99.0f);
    const RefPtr<BattleUnit> next = EnemyAt(1.1f, 20.0f);
    host.onSound = [&](std::string_view name) {
        if (name == "heal")
            battle.Clear();
    };
    // The count is taken before the swing, so any change to next during Finish after the clear
    // would fail the check below.
    const uint32_t nextChanges = next->ChangeCount();
    SweepHit sweep(battle, *attacker);
    ASSERT_TRUE(sweep.Start({10, 0.75f, 1.25f, false}, 50.0f, 1.0f));
    sweep.Finish();
    EXPECT_TRUE(battle.Units().empty());
    EXPECT_EQ(host.sounds, std::vector<std::string>{"heal"});
    EXPECT_EQ(next->ChangeCount(), nextChanges) << "the swing stops with the battle";
}

} // namespace
} // namespace vorn2::test
