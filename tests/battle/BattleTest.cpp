// The battle's step loop, control and sides on a host that holds no game.

#include "battle/Battle.h"
#include "battle/FakeBattleHost.h"
#include "data/SkillTable.h"
#include "data/TableTestSupport.h"
#include "state/GameData.h"
#include "state/GameState.h"
#include "state/StateServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace vorn2 {
namespace {

using test::FakeHost;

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

// Units of a battle over a small game, read through the windows' service.
class BattleWindowServiceTest : public ::testing::Test {
protected:
    class WorldHost : public FakeHost {
    public:
        WorldHost(test::TableWorld& world, SkillTable& skills) : world(world), worldSkills(skills) {}
        GameData& Game() override { return *world.game; }
        StateServices& Services() override { return world.services; }
        const SkillTable& Skills() override { return worldSkills; }
        test::TableWorld& world;
        SkillTable& worldSkills;
    };

    void SetUp() override
    {
        test::WriteText(world.folder, "Data/Skill.xml", R"(<Skill><File path="Tex/Skill.png"/>
  <BasePlane name="p" w="32" h="32"/>
  <Skill name="slash" type="a"><Level lev="1" pow="1"/><Level lev="2" pow="2"/></Skill>
  <Skill name="avoid" type="p"><Level lev="1" pow="10"/></Skill>
  <Skill name="thrust" type="a"><Level lev="1" pow="1"/></Skill>
</Skill>)");
        ASSERT_EQ(worldSkills.Load(world.pictures), S_OK);
        FieldUnit::ResetIdCounterForTests();
        BattlePaty::ResetIdCounterForTests();
        paty = new BattlePaty(battle);
        paty->ReadBattleAttributes(test::Element(R"(<Paty escape="25"/>)"));
        battle.RegisterPaty(paty);
    }

    // A member with distinct stats, learning its skills in the order given.
    BattleUnit* Join(int level, std::initializer_list<std::pair<const char*, int>> learned)
    {
        MemberRecord record = world.Make("rival", "default", level);
        const float stats[MemberStatCount] = {120, 40, 30, 20, 10, 9, 8};
        std::copy(std::begin(stats), std::end(stats), &record.hp);
        std::fill(std::begin(record.skills), std::end(record.skills), SkillSlot());
        int slot = 0;
        for (const auto& [name, skillLevel] : learned) {
            std::strncpy(record.skills[slot].name, name, FixedNameSize - 1);
            record.skills[slot++].level = static_cast<uint8_t>(skillLevel);
        }
        return paty->AddMember(record, 0.0f, 0.0f);
    }

    test::TableWorld world;
    SkillTable worldSkills;
    WorldHost host{world, worldSkills};
    Battle battle{host};
    RefPtr<BattlePaty> paty;
};

TEST_F(BattleWindowServiceTest, AWindowReadsTheUnitsOwnValues)
{
    struct Case {
        const char* what;
        std::function<void(BattleUnit&)> change;
        std::function<float(const WindowUnit&)> shown;
        std::function<float(const BattleUnit&)> own;
    };
    const Case cases[] = {
        {"hp", [](BattleUnit& u) { u.AddHp(-25.0f); }, [](const WindowUnit& w) { return w.Hp(); },
         [](const BattleUnit& u) { return u.Stats().now[StatHp]; }},
        {"mp", [](BattleUnit& u) { u.AddMp(-7.0f); }, [](const WindowUnit& w) { return w.Mp(); },
         [](const BattleUnit& u) { return u.Stats().now[StatMp]; }},
        {"max hp", [](BattleUnit& u) { u.AddHp(-25.0f); }, [](const WindowUnit& w) { return w.MaxHp(); },
         [](const BattleUnit& u) { return u.Stats().max[StatHp]; }},
        {"max mp", [](BattleUnit& u) { u.AddMp(-7.0f); }, [](const WindowUnit& w) { return w.MaxMp(); },
         [](const BattleUnit& u) { return u.Stats().max[StatMp]; }},
        {"escape hp", [](BattleUnit& u) { u.AddHp(-25.0f); }, [](const WindowUnit& w) { return w.EscapeHp(); },
         [](const BattleUnit& u) { return 0.25f * u.Stats().max[StatHp]; }},
        {"level", [](BattleUnit&) {}, [](const WindowUnit& w) { return static_cast<float>(w.Level()); },
         [](const BattleUnit&) { return 7.0f; }},
        {"status now", [](BattleUnit& u) { u.AddHp(-25.0f); },
         [](const WindowUnit& w) {
             StatusValues values;
             return w.Status(values) ? values.now[StatHp] : -1.0f;
         },
         [](const BattleUnit& u) { return u.Stats().now[StatHp]; }},
        {"status max", [](BattleUnit& u) { u.AddHp(-25.0f); },
         [](const WindowUnit& w) {
             StatusValues values;
             return w.Status(values) ? values.max[StatAtc] : -1.0f;
         },
         [](const BattleUnit& u) { return u.Stats().max[StatAtc]; }},
    };
    for (const Case& c : cases) {
        BattleUnit* unit = Join(7, {});
        ASSERT_NE(unit, nullptr) << c.what;
        c.change(*unit);
        RefPtr<WindowUnit> shown = battle.UnitById(unit->Id());
        ASSERT_TRUE(shown) << c.what;
        EXPECT_EQ(c.shown(*shown), c.own(*unit)) << c.what;
    }
    // The values differ from each other, so a read of the wrong one shows.
    BattleUnit* unit = Join(7, {});
    unit->AddHp(-25.0f);
    EXPECT_FLOAT_EQ(unit->Hp(), unit->MaxHp() - 25.0f);
    EXPECT_NE(unit->MaxHp(), unit->MaxMp());
    EXPECT_GT(unit->EscapeHp(), 0.0f);
}

TEST_F(BattleWindowServiceTest, AttackSkillsComeInMapOrderAndMakeASpecial)
{
    BattleUnit* skilled = Join(3, {{"avoid", 1}, {"thrust", 1}, {"slash", 2}});
    BattleUnit* plain = Join(3, {{"avoid", 1}});
    ASSERT_NE(skilled, nullptr);
    ASSERT_NE(plain, nullptr);
    const WindowUnit& shown = *skilled;
    ASSERT_EQ(shown.AttackSkillCount(), 2);
    EXPECT_EQ(shown.AttackSkill(0).id, worldSkills.Names().Find("slash"));
    EXPECT_EQ(shown.AttackSkill(0).level, 2);
    EXPECT_EQ(shown.AttackSkill(1).id, worldSkills.Names().Find("thrust"));
    EXPECT_EQ(shown.AttackSkill(2).id, 0);
    EXPECT_EQ(shown.UsedSpecialCount(), 0);
    EXPECT_FALSE(shown.IsSpecialUsed(shown.AttackSkill(0).id));

    EXPECT_TRUE(shown.HasSpecial());
    EXPECT_FALSE(static_cast<const WindowUnit&>(*plain).HasSpecial());
    skilled->AddHp(-1e9f);
    EXPECT_FALSE(shown.HasSpecial());
}

TEST_F(BattleWindowServiceTest, SelectsLooksUpPartiesAndSwitchesTheControl)
{
    BattleUnit* first = Join(1, {});
    BattleUnit* second = Join(1, {});
    BattleService& service = battle;
    EXPECT_FALSE(service.CurrentUnit());

    EXPECT_TRUE(service.SetCurrent(second));
    EXPECT_EQ(service.CurrentUnit().Get(), static_cast<WindowUnit*>(second));
    EXPECT_FALSE(service.SetCurrent(nullptr));
    EXPECT_EQ(battle.Current(), second);

    std::vector<RefPtr<WindowUnit>> members;
    ASSERT_TRUE(service.PatyMembers(paty->Id(), members));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].Get(), static_cast<WindowUnit*>(first));
    EXPECT_EQ(members[1].Get(), static_cast<WindowUnit*>(second));
    EXPECT_FALSE(service.PatyMembers(paty->Id() + 1, members));
    EXPECT_TRUE(members.empty());

    struct Case {
        const char* what;
        std::function<bool()> toggle;
        bool commandMode, fast, stopped;
        int32_t pause;
    };
    const Case cases[] = {
        {"command on", [&] { return service.ToggleCommandMode(); }, true, false, false, 1},
        {"fast on", [&] { return service.ToggleFast(); }, true, true, false, 1},
        {"stop on", [&] { return service.ToggleStop(); }, true, true, true, 2},
        {"command off", [&] { return !service.ToggleCommandMode(); }, false, true, true, 1},
        {"stop off", [&] { return !service.ToggleStop(); }, false, true, false, 0},
        {"fast off", [&] { return !service.ToggleFast(); }, false, false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.toggle()) << c.what;
        const BattleControlState state = service.ControlState();
        EXPECT_EQ(state.commandMode, c.commandMode) << c.what;
        EXPECT_EQ(state.fast, c.fast) << c.what;
        EXPECT_EQ(state.stopped, c.stopped) << c.what;
        EXPECT_EQ(battle.PauseCounter()->load(), c.pause) << c.what;
    }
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
