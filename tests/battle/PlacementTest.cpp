// Where parties stand when their numbers run off the land, what the battle
// settings make of values out of range, and units whose data give no HP.

#include "battle/FlatBattleWorld.h"
#include "roster/MemberGrowth.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

// The settings every test of this program expects; a test that loads others
// puts these back.
const char* const DefaultSettings = R"(<Battle maxlev="99" nextexp="50" combo="0.01" soul="1" skilllev="4"
  minscale="0.5" maxscale="2" patymove="1">
  <Range batin="256" batkeep="308" formation="48" tactics="170" escape="128" runmax="256"/>
  <BraveRate up="2" down="-5" dleader="-100"/>
  <Money name="user" val="300"/><Money name="enemy" val="100"/><Money name="neutral" val="100"/>
</Battle>)";

// A battle on a flat land of 24 x 24 cells of 48: its walk rectangle runs
// from (24, 24) to (1152, 1128).
class PlacementTest : public ::testing::Test, protected test::FlatBattleWorld<> {
protected:
    void SetUp() override
    {
        test::WriteText(world.folder, "Data/ArmyFormation.xml", R"(<ArmyFormation>
  <Paty name="far"><Member x="0" y="0"/><Member x="1e20" y="0"/></Paty>
</ArmyFormation>)");
        FieldUnit::ResetIdCounterForTests();
        BattlePaty::ResetIdCounterForTests();
        battle.GetBattleLand().SetServices(&land);
        ASSERT_EQ(battle.Init(display), S_OK);
        ASSERT_EQ(battle.GetBattleLand().CreateFlat(24, 24, 48.0f, 48.0f), S_OK);
    }
    void TearDown() override { battle.LoadConfig(test::Element(DefaultSettings)); }
};

// Every placement ends, and what stands far beyond the land or at no number
// at all is brought onto it; numbers that are no finite number read 0.
TEST_F(PlacementTest, PartiesPlacedBeyondTheLandOrAtNoNumberStandOnIt)
{
    const std::string two = R"(<Member pason="rival" job="default" lev="1"/><Member pason="third" job="default" lev="1"/>)";
    const struct {
        const char* name;
        const char* settings;
        std::string paty;
        Vec2 leader;
        Vec2 member;
    } cases[] = {
        {"no numbers", DefaultSettings, R"(<Paty army="ene" parampos="nan/nan/nan">)" + two + "</Paty>", {0, 0}, {0, 0}},
        {"an infinity", DefaultSettings, R"(<Paty army="ene" parampos="inf/300/0">)" + two + "</Paty>", {0, 300},
         {0, 300}},
        // The member's cell (-0.5, -1) unturned.
        {"no facing", DefaultSettings, R"(<Paty army="ene" parampos="300/300/nan">)" + two + "</Paty>", {300, 300},
         {276, 252}},
        {"far beyond", DefaultSettings, R"(<Paty army="ene" x="-1e38" y="1e38">)" + two + "</Paty>", {24, 1128},
         {24, 1128}},
        // Steps of 16 to the right stop where 48 no longer fits inside the edge.
        {"a layout cell far off", DefaultSettings, R"(<Paty army="ene" form="far" x="300" y="300">)" + two + "</Paty>",
         {300, 300}, {1100, 300}},
        // Steps of 16 toward (-1, -2) stop 48 inside the top edge.
        {"a spacing that overflows", R"(<Battle><Range formation="3e38"/></Battle>)",
         R"(<Paty army="ene" x="300" y="300">)" + two + "</Paty>", {300, 300}, {192.67f, 85.34f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        battle.LoadConfig(test::Element(c.settings));
        RefPtr<BattlePaty> paty = battle.AddPaty(test::Element(c.paty));
        ASSERT_TRUE(paty);
        ASSERT_EQ(paty->Members().size(), 2u);
        const BattleUnit& leader = *paty->Leader();
        EXPECT_EQ(leader.Position().x, c.leader.x);
        EXPECT_EQ(leader.Position().y, c.leader.y);
        EXPECT_EQ(leader.Facing(), 0.0f);
        const Vec3& member = paty->Members()[1]->Position();
        EXPECT_NEAR(member.x, c.member.x, 0.01f);
        EXPECT_NEAR(member.y, c.member.y, 0.01f);
        battle.Clear();
        ASSERT_EQ(battle.GetBattleLand().CreateFlat(24, 24, 48.0f, 48.0f), S_OK);
    }
}

// A unit far off the screen, or at no number at all, has a screen rectangle
// and a head point in the int range (the sanitizer build checks the
// conversions), and a click does not find it.
TEST_F(PlacementTest, AClickOverUnitsFarOffTheScreenFindsNone)
{
    RefPtr<BattlePaty> paty = battle.AddPaty(
        test::Element(R"(<Paty army="ene" x="300" y="300"><Member pason="rival" job="default" lev="1"/></Paty>)"));
    ASSERT_TRUE(paty);
    BattleUnit& unit = *paty->Leader();
    const float big = 1e38f;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Vec3& at : {Vec3{big, -big, 0}, Vec3{-big, big, 0}, Vec3{inf, 300, 0}, Vec3{nan, nan, nan}}) {
        unit.SetPosition(at);
        EXPECT_EQ(battle.UnitAtScreen(display, 300, 300), nullptr) << at.x << "," << at.y;
        int x = 0;
        int y = 0;
        EXPECT_TRUE(battle.UnitHeadOnScreen(unit, x, y));
    }
}

// Each setting is brought into its type's range, and zoom bounds given the
// wrong way round still bound the wheel from below and above.
TEST_F(PlacementTest, SettingsOutOfRangeAreBroughtIntoIt)
{
    const struct {
        const char* element;
        int maxlev;
        int nextexp;
        float minscale;
        float maxscale;
    } cases[] = {
        {R"(<Battle maxlev="3e9" nextexp="-3e9" minscale="3" maxscale="1"/>)", INT_MAX, 50, 1.0f, 3.0f},
        {R"(<Battle maxlev="-3e9" nextexp="3e9" minscale="3"/>)", 99, INT_MAX, 2.0f, 3.0f},
        {R"(<Battle maxlev="60" nextexp="80" minscale="0.25" maxscale="4"/>)", 60, 80, 0.25f, 4.0f},
        {R"(<Battle maxscale="0.4"/>)", 99, 50, 0.4f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        battle.LoadConfig(test::Element(DefaultSettings));
        battle.LoadConfig(test::Element(c.element));
        EXPECT_EQ(BattleSettings().maxlev, c.maxlev);
        EXPECT_EQ(MaxLevel(), c.maxlev);
        EXPECT_EQ(BattleSettings().nextexp, c.nextexp);
        EXPECT_EQ(NextExp(), c.nextexp);
        EXPECT_EQ(BattleSettings().minscale, c.minscale);
        EXPECT_EQ(BattleSettings().maxscale, c.maxscale);
    }
}

// Data that give a member no maximum HP still make a unit that counts and can fall.
TEST_F(PlacementTest, AUnitJoinsWithAtLeastOneMaximumHp)
{
    const struct {
        float hp;
        float joined;
    } cases[] = {{-0.5f, 1.0f}, {0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {7.0f, 7.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hp);
        RefPtr<BattlePaty> paty(new BattlePaty(battle));
        paty->Load(test::Element(R"(<Paty army="ene" x="300" y="300"/>)"));
        MemberRecord record = world.Make("rival", "default", 1);
        record.hp = c.hp;
        BattleUnit* unit = paty->AddMember(record, 0.0f, 0.0f);
        ASSERT_TRUE(unit);
        paty->RecountAlive();
        battle.RegisterPaty(paty);
        EXPECT_EQ(unit->MaxHp(), c.joined);
        EXPECT_EQ(unit->Hp(), c.joined);
        EXPECT_EQ(paty->Alive(), 1);
        EXPECT_FALSE(paty->IsDefeated());
        battle.Clear();
    }
}

} // namespace
} // namespace vorn2
