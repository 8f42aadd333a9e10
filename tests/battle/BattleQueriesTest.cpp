// The battle's spatial questions: nearest units and leaders, ranges,
// random targets, the best area point, the side of a line and the facing.

#include "battle/BattleQueries.h"

#include "battle/FightFixture.h"

#include <cmath>
#include <set>

namespace vorn2::test {
namespace {

// Units with no chara are 32 across, so a reach r takes points within r + 16.
class QueryTest : public FightFixture {
protected:
    BattleUnit* At(const char* army, float x, float y, const char* pason = "rival")
    {
        return Place({.army = army, .pason = pason, .at = {x, y, 0.0f}});
    }
};

// What a weapon can do, listed by target.
class ListedReach : public WeaponReach {
public:
    bool InRange(const BattleUnit& target) const override { return inRange.count(&target) > 0; }
    bool CanReach(const BattleUnit& target) const override { return reachable.count(&target) > 0; }

    std::set<const BattleUnit*> inRange;
    std::set<const BattleUnit*> reachable;
};

TEST_F(QueryTest, NearestEnemiesAndLeaders)
{
    float distance = 0.0f;
    BattleUnit* self = At("user", 0.0f, 0.0f, "hero");
    EXPECT_EQ(battle.NearestEnemy(*self, &distance), nullptr);
    EXPECT_EQ(distance, 32768.0f);

    BattleUnit* far = At("ene", 0.0f, 50.0f);
    BattleUnit* near = At("ntl", 30.0f, 0.0f);
    BattleUnit* fallen = At("ene", 1.0f, 1.0f);
    fallen->Die();
    EXPECT_EQ(battle.NearestEnemy(*self, &distance), near);
    EXPECT_FLOAT_EQ(distance, 30.0f);
    // Height counts in the distance.
    near->SetPosition({30.0f, 0.0f, 45.0f});
    EXPECT_EQ(battle.NearestEnemyAt(self->Position(), 0, &distance), far);
    EXPECT_EQ(battle.NearestEnemyAt(far->Position(), 1), self) << "the own side is never an enemy";

    // Equally near: the first in the unit list wins.
    BattleUnit* twin = At("ene", -50.0f, 0.0f);
    far->SetPosition({50.0f, 0.0f, 0.0f});
    near->SetPosition({0.0f, 99.0f, 0.0f});
    BattleUnit* first = nullptr;
    for (const RefPtr<BattleUnit>& unit : battle.Units()) {
        if (unit.Get() == far || unit.Get() == twin) {
            first = unit.Get();
            break;
        }
    }
    EXPECT_EQ(battle.NearestEnemyAt({}, 0), first);

    // Leaders of the own side: excluded party, party mode, helpers.
    BattleUnit* mate = At("user", 10.0f, 0.0f, "third");
    BattleUnit* helper = At("user", 5.0f, 0.0f, "garde");
    helper->Paty()->SetTactics(3);
    EXPECT_EQ(battle.NearestLeader({}, 0, -1, nullptr, nullptr, false), self) << "without exclusion, the own leader";
    EXPECT_EQ(battle.NearestLeaderInMode(*self, -1), helper);
    EXPECT_EQ(battle.NearestLeaderToHelp(*self), mate) << "helpers are skipped";
    mate->Paty()->SetMode(3);
    EXPECT_EQ(battle.NearestLeaderInMode(*self, 3, &distance), mate);
    EXPECT_FLOAT_EQ(distance, 10.0f);
    EXPECT_EQ(battle.NearestLeaderInMode(*self, 1, &distance), nullptr);
    EXPECT_EQ(distance, 32768.0f);
    EXPECT_EQ(battle.CountActivePatys(0), 3);
    mate->Die();
    EXPECT_EQ(battle.CountActivePatys(0), 2);
    EXPECT_EQ(battle.NearestLeaderToHelp(*helper), self);
    EXPECT_EQ(battle.CountActivePatys(1), 2);
}

TEST_F(QueryTest, UnitsWithinReachBySide)
{
    At("user", 0.0f, 0.0f, "hero");
    At("ene", 30.0f, 0.0f);
    At("ntl", 0.0f, 40.0f, "third");
    At("ene", 100.0f, 0.0f);
    const struct {
        const char* name;
        float reach;
        int side;
        bool otherSides;
        bool anySide;
        int count;
    } cases[] = {
        {"any side within 24 + 16", 24.0f, 0, false, true, 3},
        {"other sides", 24.0f, 0, true, false, 2},
        {"exactly the side", 24.0f, 1, false, false, 1},
        {"just short of the enemy at 30", 13.9f, 1, false, false, 0},
        {"the far enemy joins at 84", 84.0f, 1, false, false, 2},
    };
    for (const auto& c : cases) {
        std::vector<RefPtr<BattleUnit>> list;
        EXPECT_EQ(battle.CollectUnitsInRange(list, {}, c.reach, c.side, c.otherSides, c.anySide), c.count) << c.name;
        EXPECT_EQ(static_cast<int>(list.size()), c.count) << c.name;
        EXPECT_EQ(battle.CountUnitsInRange({}, c.reach, c.side, c.otherSides, c.anySide), c.count) << c.name;
    }
    int same = -1;
    EXPECT_EQ(battle.CountSidesInRange({}, 24.0f, 1, &same), 2);
    EXPECT_EQ(same, 1);
}

TEST_F(QueryTest, RandomTargetsPreferWhatTheWeaponHitsNow)
{
    BattleUnit* self = At("user", 0.0f, 0.0f, "hero");
    BattleUnit* a = At("ene", 10.0f, 0.0f);
    BattleUnit* b = At("ene", 20.0f, 0.0f);
    BattleUnit* c = At("ene", 30.0f, 0.0f);
    ListedReach weapon;
    EXPECT_EQ(battle.PickTarget(*self, weapon), nullptr) << "nothing reachable";

    weapon.reachable = {a, b, c};
    std::set<BattleUnit*> picked;
    for (int i = 0; i < 40; ++i)
        picked.insert(battle.PickTarget(*self, weapon));
    EXPECT_EQ(picked, (std::set<BattleUnit*>{a, b, c}));

    weapon.inRange = {b};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(battle.PickTarget(*self, weapon), b);

    picked.clear();
    for (int i = 0; i < 40; ++i)
        picked.insert(battle.PickRandomEnemyInRange({}, 0, 8.0f));
    EXPECT_EQ(picked, (std::set<BattleUnit*>{a, b})) << "within 8 + 16";
}

TEST_F(QueryTest, BestAreaPointAvoidsAlliesThenTakesMostTargets)
{
    // Facing 0 points to -y: candidate 0 lies at (0, -100).
    EXPECT_FLOAT_EQ(battle.FindBestAreaPoint({5.0f, 6.0f, 0.0f}, 20.0f, 0.0f, 0, 0.0f).x, 5.0f);
    Vec3 best = battle.FindBestAreaPoint({}, 20.0f, 100.0f, 0, 0.0f);
    EXPECT_NEAR(best.x, 0.0f, 1e-3f);
    EXPECT_NEAR(best.y, -100.0f, 1e-3f) << "no units: candidate 0";

    // One target a sixth of a turn to the left, two a sixth to the right.
    const float sixth = static_cast<float>(M_PI) / 6.0f;
    At("ene", -100.0f * std::sin(sixth), -100.0f * std::cos(sixth));
    At("ene", 100.0f * std::sin(sixth), -100.0f * std::cos(sixth));
    At("ene", 100.0f * std::sin(sixth) + 5.0f, -100.0f * std::cos(sixth));
    best = battle.FindBestAreaPoint({}, 20.0f, 100.0f, 0, 0.0f);
    EXPECT_NEAR(best.x, 100.0f * std::sin(sixth), 1e-3f);

    // An ally there outweighs the targets.
    At("user", 100.0f * std::sin(sixth), -100.0f * std::cos(sixth), "hero");
    best = battle.FindBestAreaPoint({}, 20.0f, 100.0f, 0, 0.0f);
    EXPECT_NEAR(best.x, -100.0f * std::sin(sixth), 1e-3f);
}

TEST_F(QueryTest, LineSideBalanceAndBestFacing)
{
    const Vec3 a{0.0f, 0.0f, 0.0f};
    const Vec3 b{0.0f, 100.0f, 0.0f};
    At("user", 50.0f, 10.0f, "hero");
    At("user", 50.0f, 20.0f, "third");
    EXPECT_EQ(battle.LineSideBalance(a, b, 0), 0.0f) << "two leaders";
    At("user", 50.0f, 30.0f, "garde");
    EXPECT_EQ(battle.LineSideBalance(a, b, 0), 1.0f) << "all on the first side of a-b";
    EXPECT_EQ(battle.LineSideBalance(b, a, 0), -1.0f) << "all on the second side of b-a";
    At("user", -50.0f, 30.0f, "toma");
    At("user", 0.0f, 0.0f, "default");
    EXPECT_FLOAT_EQ(battle.LineSideBalance(a, b, 0), (3.0f - 1.0f) / 5.0f) << "the leader on a counts only in n";

    std::vector<RefPtr<BattleUnit>> around;
    for (const RefPtr<BattleUnit>& unit : battle.Units())
        around.push_back(unit);
    // Seen from (0, 200) every unit lies toward -y, one just below 2: four
    // sectors at 0, 0.5, 1 and 1.5, and the one at 0 holds all five.
    EXPECT_FLOAT_EQ(FindBestFacing(around, {0.0f, 200.0f, 0.0f}, 0.5f, 0.25f, 0.0f), 0.0f);
    // From (200, 40) they lie between -x and -y: of the sectors at 0.25,
    // 0.75, 1.25 and 1.75, the last.
    EXPECT_FLOAT_EQ(FindBestFacing(around, {200.0f, 40.0f, 0.0f}, 0.5f, 0.25f, 0.25f), 1.75f);
    EXPECT_EQ(FindBestFacing(around, {}, 0.0f, 0.0f, 0.7f), 0.7f);
    EXPECT_EQ(FindBestFacing({}, {}, 0.5f, 0.0f, 0.3f), 0.3f) << "no units: the lowest sector";
}

} // namespace
} // namespace vorn2::test
