// The battle's step loop, control and sides on a host that holds no game.

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "data/SkillTable.h"
#include "state/GameData.h"
#include "state/GameState.h"
#include "state/StateServices.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorn2 {
namespace {

class FakeHost : public BattleHost {
public:
    double Now() override { return now; }
    void UpdateTriggers() override
    {
        ++triggerChecks;
        if (onTriggers)
            onTriggers();
    }
    GameData& Game() override { return game; }
    StateServices& Services() override { return services; }
    const SkillTable& Skills() override { return skills; }
    bool FindCharaDef(const std::string&, RefPtr<CharaDef>&) override { return false; }
    bool HasBlockingWindow() override { return false; }
    void SendToPatyHp(int) override {}
    bool ShowUnitStatus(WindowUnit&) override { return false; }
    void PlaySound(std::string_view) override {}

    double now = 0.0;
    int triggerChecks = 0;
    std::function<void()> onTriggers;
    StateServices services;
    GameData game{&services};
    SkillTable skills;
};

class BattleStepTest : public ::testing::Test {
protected:
    FakeHost host;
    Battle battle{host};
};

TEST_F(BattleStepTest, AClearFromATriggerStopsTheStepLoop)
{
    host.now = 100.0; // five steps due
    int clears = 0;
    host.onTriggers = [&] {
        if (host.triggerChecks == 2) {
            ++clears;
            battle.Clear();
        }
    };
    battle.Update();
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(host.triggerChecks, 2);
    EXPECT_EQ(battle.Time(), 0.0);

    // The clear restarted the step clock: without a clear every due step runs.
    host.onTriggers = nullptr;
    host.triggerChecks = 0;
    host.now = 160.0;
    battle.Update();
    EXPECT_EQ(host.triggerChecks, 8);
    EXPECT_EQ(battle.Time(), 160.0);
}

TEST_F(BattleStepTest, PausedStepsStillCheckTriggers)
{
    battle.Control().ToggleStop();
    host.now = 60.0;
    battle.Update();
    EXPECT_EQ(battle.Time(), 0.0);
    EXPECT_EQ(host.triggerChecks, 3);
    battle.Control().ToggleStop();
    EXPECT_EQ(battle.PauseCounter()->load(), 0);
}

TEST_F(BattleStepTest, CommandModeWithoutACurrentUnitIsRefused)
{
    EXPECT_FALSE(battle.Control().ToggleCommandMode());
    EXPECT_FALSE(battle.Control().IsCommandMode());
    EXPECT_EQ(battle.PauseCounter()->load(), 0);
}

TEST(SideTest, IndexesByExactName)
{
    const std::pair<const char*, int> cases[] = {{"user", 0}, {"fri", 0},   {"friend", 0}, {"Friend", 1},
                                                 {"ene", 1},  {"enemy", 1}, {"ENEMY", 1},  {"ntl", 2},
                                                 {"neutral", 2}, {"", 1},   {"army", 1}};
    for (const auto& [name, index] : cases)
        EXPECT_EQ(SideIndex(name), index) << name;
}

TEST(SideTest, EarnedMoneyStaysInTheMoneyRange)
{
    Side side;
    side.value = 100;
    side.alive = 2;
    side.OnDefeat(1, 2.5f);
    EXPECT_EQ(side.earned, 250);
    EXPECT_EQ(side.alive, 1);
    EXPECT_EQ(side.defeated, 1);
    side.OnDefeat(1, 1e12f);
    EXPECT_EQ(side.earned, MaxMoney);
    side.value = -100;
    side.earned = -MaxMoney;
    side.OnDefeat(1, 1e12f);
    EXPECT_EQ(side.earned, -MaxMoney);
}

} // namespace
} // namespace vorn2
