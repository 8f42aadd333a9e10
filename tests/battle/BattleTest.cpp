// The battle's step loop, control and sides on a host that holds no game, and a unit's figure as it is drawn.

#include "battle/Battle.h"
#include "battle/FakeBattleHost.h"
#include "data/SkillTable.h"
#include "data/TableTestSupport.h"
#include "graphics/CharaDef.h"
#include "graphics/Display.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Quad.h"
#include "state/GameData.h"
#include "state/GameState.h"
#include "ui/LandView.h"
#include "state/StateServices.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace vorn2 {
namespace {

using test::FakeHost;

// Each test gets a fresh host whose clock starts at 0 and which has no trigger hook. The battle is
// declared after the host, so it is built on a host that already exists and is destroyed before
// it.
class BattleStepTest : public ::testing::Test {
protected:
    FakeHost host;
    Battle battle{host};
};

TEST_F(BattleStepTest, AClearFromATriggerStopsTheStepLoop)
{
    // Steps fall 20 time units apart, so 100 units of host time make five steps due from a clock
    // at 0.
    host.now = 100.0; // five steps due
    int clears = 0;
    // The hook runs inside the second step's trigger check. The clear there ends the Update, so
    // the three later due steps never run and the count stays at 2.
    host.onTriggers = [&] {
        if (host.triggerChecks == 2) {
            ++clears;
            battle.Clear();
        }
    };
    battle.Update();
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(host.triggerChecks, 2);
    // Clear also sets the battle time back to 0, although five steps had been due.
    EXPECT_EQ(battle.Time(), 0.0);

    // The clear restarted the step clock: without a clear every due step runs.
    host.onTriggers = nullptr;
    host.triggerChecks = 0;
    // Counted from the restarted clock at 0, 160 units make eight steps of 20. Each step checks
    // triggers once, and Time then reaches the host's clock.
    host.now = 160.0;
    battle.Update();
    EXPECT_EQ(host.triggerChecks, 8);
    EXPECT_EQ(battle.Time(), 160.0);
}

TEST_F(BattleStepTest, PausedStepsStillCheckTriggers)
{
    // Stop takes one count of the battle's pause counter while it is on.
    battle.Control().ToggleStop();
    host.now = 60.0;
    // 60 units make three due steps. Each still runs the trigger check, but the battle time does
    // not advance while stopped.
    battle.Update();
    EXPECT_EQ(battle.Time(), 0.0);
    EXPECT_EQ(host.triggerChecks, 3);
    battle.Control().ToggleStop();
    // Toggling stop off gives its count back, so the counter returns to 0.
    EXPECT_EQ(battle.PauseCounter()->load(), 0);
}

TEST_F(BattleStepTest, CommandModeWithoutACurrentUnitIsRefused)
{
    // No unit has been made current, so the toggle returns false, leaves command mode off and
    // takes no pause count.
    EXPECT_FALSE(battle.Control().ToggleCommandMode());
    EXPECT_FALSE(battle.Control().IsCommandMode());
    EXPECT_EQ(battle.PauseCounter()->load(), 0);
}

// Units of a battle over a small game, read through the windows' service.
class BattleWindowServiceTest : public ::testing::Test {
protected:
    using WorldHost = test::WorldBattleHost;

    void SetUp() override
    {
        // Two attack skills ("slash", "thrust", type a) and one passive ("avoid", type p) are
        // enough to tell attack skills from the rest.
        test::WriteText(world.folder, "Data/Skill.xml", R"(<Skill><File path="Tex/Skill.png"/>
  <BasePlane name="p" w="32" h="32"/>
  <Skill name="slash" type="a"><Level lev="1" pow="1"/><Level lev="2" pow="2"/></Skill>
  <Skill name="avoid" type="p"><Level lev="1" pow="10"/></Skill>
  <Skill name="thrust" type="a"><Level lev="1" pow="1"/></Skill>
</Skill>)");
        ASSERT_EQ(worldSkills.Load(world.pictures), S_OK);
        // The id counters are reset in every test so unit and party ids start over whatever ran
        // before.
        FieldUnit::ResetIdCounterForTests();
        BattlePaty::ResetIdCounterForTests();
        paty = new BattlePaty(battle);
        // escape="25" makes a unit's escape hp a quarter of its max hp, which the "escape hp" case
        // below checks.
        paty->ReadBattleAttributes(test::Element(R"(<Paty escape="25"/>)"));
        battle.RegisterPaty(paty);
    }

    // A member with distinct stats, learning its skills in the order given.
    BattleUnit* Join(int level, std::initializer_list<std::pair<const char*, int>> learned)
    {
        MemberRecord record = world.Make("rival", "default", level);
        const float stats[MemberStatCount] = {120, 40, 30, 20, 10, 9, 8};
        // The seven values are copied over the record starting at hp, so this relies on the
        // MemberStatCount stat fields lying side by side from hp on.
        std::copy(std::begin(stats), std::end(stats), &record.hp);
        // The slots are cleared first, so unused slots stay empty and each copied name keeps a
        // zero last byte.
        std::fill(std::begin(record.skills), std::end(record.skills), SkillSlot());
        int slot = 0;
        for (const auto& [name, skillLevel] : learned) {
            // At most FixedNameSize - 1 characters are copied, so a long name is cut and still
            // ends in the zero left by the clear.
            std::strncpy(record.skills[slot].name, name, FixedNameSize - 1);
            record.skills[slot++].level = static_cast<uint8_t>(skillLevel);
        }
        return paty->AddMember(record, 0.0f, 0.0f);
    }

    test::TableWorld world;
    SkillTable worldSkills;
    WorldHost host{world, worldSkills};
    // The battle is built on a host that is declared before it.
    Battle battle{host};
    // Declared after the battle, so the party is released before the battle it refers to.
    RefPtr<BattlePaty> paty;
};

TEST_F(BattleWindowServiceTest, AWindowReadsTheUnitsOwnValues)
{
    // Each case names a value, a change that moves it from its starting amount, a read through the
    // window interface, and the same value read from the unit itself.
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
             // -1 marks a failed Status read. No stat here takes that value, so a failure cannot
             // pass as a match.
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
    // A fresh unit for each case keeps one case's change from leaking into the next.
    for (const Case& c : cases) {
        BattleUnit* unit = Join(7, {});
        ASSERT_NE(unit, nullptr) << c.what;
        c.change(*unit);
        // The unit is fetched by id through the battle, so each case tests that lookup as well as
        // the read.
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
    // Learned in the order passive, "thrust", then "slash" at level 2. Only the two type a skills
    // count, and they come back with "slash" first, not in the order learned.
    BattleUnit* skilled = Join(3, {{"avoid", 1}, {"thrust", 1}, {"slash", 2}});
    BattleUnit* plain = Join(3, {{"avoid", 1}});
    ASSERT_NE(skilled, nullptr);
    ASSERT_NE(plain, nullptr);
    const WindowUnit& shown = *skilled;
    ASSERT_EQ(shown.AttackSkillCount(), 2);
    EXPECT_EQ(shown.AttackSkill(0).id, worldSkills.Names().Find("slash"));
    EXPECT_EQ(shown.AttackSkill(0).level, 2);
    EXPECT_EQ(shown.AttackSkill(1).id, worldSkills.Names().Find("thrust"));
    // An index past the count gives an empty entry with id 0 instead of failing.
    EXPECT_EQ(shown.AttackSkill(2).id, 0);
    EXPECT_EQ(shown.UsedSpecialCount(), 0);
    EXPECT_FALSE(shown.IsSpecialUsed(shown.AttackSkill(0).id));

    EXPECT_TRUE(shown.HasSpecial());
    // "plain" knows only the passive "avoid", so it has no attack skill and no special.
    EXPECT_FALSE(static_cast<const WindowUnit&>(*plain).HasSpecial());
    // An hp loss far larger than the max brings the unit down, and a unit in that state no longer
    // offers a special.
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
    // A null unit is refused and the current unit is kept, as the next check shows.
    EXPECT_FALSE(service.SetCurrent(nullptr));
    EXPECT_EQ(battle.Current(), second);

    std::vector<RefPtr<WindowUnit>> members;
    // Members come back in the order they joined.
    ASSERT_TRUE(service.PatyMembers(paty->Id(), members));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].Get(), static_cast<WindowUnit*>(first));
    EXPECT_EQ(members[1].Get(), static_cast<WindowUnit*>(second));
    // An unknown party id fails and empties the list instead of leaving the earlier members in it.
    EXPECT_FALSE(service.PatyMembers(paty->Id() + 1, members));
    EXPECT_TRUE(members.empty());

    struct Case {
        const char* what;
        std::function<bool()> toggle;
        bool commandMode, fast, stopped;
        int32_t pause;
    };
    // The rows run in order on shared state, each giving the state after its toggle. Command mode
    // and stop each hold one pause count and fast holds none, so the counter goes 1, 1, 2, 1, 0,
    // 0.
    const Case cases[] = {
        {"command on", [&] { return service.ToggleCommandMode(); }, true, false, false, 1},
        {"fast on", [&] { return service.ToggleFast(); }, true, true, false, 1},
        {"stop on", [&] { return service.ToggleStop(); }, true, true, true, 2},
        {"command off", [&] { return !service.ToggleCommandMode(); }, false, true, true, 1},
        {"stop off", [&] { return !service.ToggleStop(); }, false, true, false, 0},
        {"fast off", [&] { return !service.ToggleFast(); }, false, false, false, 0},
    };
    for (const Case& c : cases) {
        // Each toggle returns the new state of its switch, so the "off" rows negate it to expect
        // true.
        EXPECT_TRUE(c.toggle()) << c.what;
        const BattleControlState state = service.ControlState();
        EXPECT_EQ(state.commandMode, c.commandMode) << c.what;
        EXPECT_EQ(state.fast, c.fast) << c.what;
        EXPECT_EQ(state.stopped, c.stopped) << c.what;
        EXPECT_EQ(battle.PauseCounter()->load(), c.pause) << c.what;
    }
}

TEST_F(BattleWindowServiceTest, TheLandMapSeesEachUnitsPlaceSizeSideAndHp)
{
    BattleUnit* walking = Join(1, {});
    BattleUnit* wounded = Join(1, {});
    ASSERT_NE(walking, nullptr);
    ASSERT_NE(wounded, nullptr);
    // The units get distinct x values so that each one's mark can be found by x below.
    walking->SetPosition(Vec3{30.0f, 40.0f, 5.0f});
    wounded->SetPosition(Vec3{-5.0f, 7.0f, 0.0f});
    // Half a hit point left still marks a living unit.
    wounded->AddHp(0.5f - wounded->Hp());

    // Three stale marks go in first, so a result of two shows that CollectMapUnits replaces the
    // list rather than appending to it.
    std::vector<MapUnit> marks{MapUnit{}, MapUnit{}, MapUnit{}};
    battle.CollectMapUnits(marks);
    ASSERT_EQ(marks.size(), 2u) << "the list is replaced";
    // markAt dereferences its find without a check, so each call comes after a count showing
    // exactly one mark at that x.
    const auto markAt = [&](float x) {
        return *std::find_if(marks.begin(), marks.end(), [x](const MapUnit& mark) { return mark.x == x; });
    };
    ASSERT_EQ(std::count_if(marks.begin(), marks.end(), [](const MapUnit& mark) { return mark.x == 30.0f; }), 1);
    const MapUnit walkingMark = markAt(30.0f);
    EXPECT_EQ(walkingMark.y, 40.0f);
    EXPECT_EQ(walkingMark.size, walking->Size());
    EXPECT_EQ(walkingMark.side, walking->SideIndexValue());
    EXPECT_EQ(walkingMark.hp, walking->Hp());
    ASSERT_EQ(std::count_if(marks.begin(), marks.end(), [](const MapUnit& mark) { return mark.x == -5.0f; }), 1);
    const MapUnit woundedMark = markAt(-5.0f);
    EXPECT_EQ(woundedMark.y, 7.0f);
    EXPECT_EQ(woundedMark.hp, 0.5f);
    EXPECT_FALSE(woundedMark.hiddenEnemy);
}

TEST(SideTest, IndexesByExactName)
{
    // Matching is exact and case sensitive. Only the listed spellings give 0 or 2, and every other
    // name, including "Friend", "" and "army", falls to 1 like the enemy names.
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
    // With a value of 100, a defeat at factor 2.5 earns 250 and moves one unit from alive to
    // defeated.
    side.OnDefeat(1, 2.5f);
    EXPECT_EQ(side.earned, 250);
    EXPECT_EQ(side.alive, 1);
    EXPECT_EQ(side.defeated, 1);
    // 100 times 1e12 is far past MaxMoney, so earned stops at MaxMoney.
    side.OnDefeat(1, 1e12f);
    EXPECT_EQ(side.earned, MaxMoney);
    // With a negative value the clamp works the other way and stops at -MaxMoney.
    side.value = -100;
    side.earned = -MaxMoney;
    side.OnDefeat(1, 1e12f);
    EXPECT_EQ(side.earned, -MaxMoney);
}

// A unit's figure on a 640 x 480 display of the null device: a body part
// and the weapon part of one frame, drawn the way the battle draws units.
class UnitDrawTest : public ::testing::Test {
protected:
    // Gives the unit a fixed weapon image, so DrawPose has a second part to draw.
    class ArmedUnit : public BattleUnit {
    public:
        using BattleUnit::BattleUnit;
        bool GetWeaponImage(Quad& image) const override
        {
            image = weapon;
            return true;
        }
        // Max hp is fixed at 100, so hp / 100 compares directly with the overdrive ratio.
        void SetHp(float hp, float overdriveRatio)
        {
            stats.now[StatHp] = hp;
            stats.max[StatHp] = 100.0f;
            stats.abilities.passive.overdriveRatio = overdriveRatio;
        }
        Quad weapon;
    };

    void SetUp() override
    {
        // The null system is installed before the object is created. The display's device is then
        // taken as the last one the null system made, before Init reads the hardware caps.
        system = tests::UseNullSystem(d3d);
        ASSERT_EQ(d3d.Create(), S_OK);
        ASSERT_EQ(display.CreateDevice(d3d, nullptr), S_OK);
        device = system->LastDevice();
        ASSERT_EQ(display.Init(d3d.GetCaps(GfxDeviceKind::Hardware)), S_OK);
        // One 64 x 64 texture serves both the body part and the weapon quad.
        ASSERT_EQ(device->CreateTexture(64, 64, GfxFormat::Argb8888, GfxUsage::Texture, sheet), GfxStatus::Ok);
        PlaneEntry body;
        body.plane = Plane{0, 0, 16, 32, 0, 0, 0.0f};
        body.texture = sheet;
        PlaneEntry hand;
        hand.plane = Plane{0, 0, -8, 4, 3, -4, 0.5f}; // mirrored, a quarter turn, moved by (3, -4)
        // The attached entry is the part that draws the weapon image; it comes out as the second
        // draw.
        hand.attach = true;
        frame.entries = {body, hand};
        // The weapon is an 8 x 4 rectangle from (0, -4) to (8, 0). Each corner lists x, y, z, u,
        // v, with u running left to right and v top to bottom.
        unit->weapon.texture = sheet;
        unit->weapon.corners[0] = {0, -4, 0, 0, 0};
        unit->weapon.corners[1] = {8, -4, 0, 1, 0};
        unit->weapon.corners[2] = {8, 0, 0, 1, 1};
        unit->weapon.corners[3] = {0, 0, 0, 0, 1};
        // The unit starts at full hp with 0.3 as its overdrive ratio.
        unit->SetHp(100.0f, 0.3f);
    }

    // Combines the device's world, view and projection matrices in that order, which is the
    // transform DrawPose is given.
    Matrix Transform()
    {
        return ToMatrix(device->GetTransform(GfxTransform::World)) * ToMatrix(device->GetTransform(GfxTransform::View)) *
               ToMatrix(device->GetTransform(GfxTransform::Projection));
    }

    std::vector<NullGfxDraw> DrawAt(const Vec3& at)
    {
        unit->SetPosition(at);
        // Records are cleared so that only this pose's draws are returned.
        device->ClearRecords();
        EXPECT_EQ(unit->DrawPose(display, frame, Transform()), S_OK);
        return device->Draws();
    }

    FakeHost host;
    Battle battle{host};
    D3DObject d3d;
    NullGfxSystem* system = nullptr;
    Display display;
    NullGfxDevice* device = nullptr;
    std::shared_ptr<GfxTexture> sheet;
    CharaTime frame;
    RefPtr<ArmedUnit> unit{new ArmedUnit(battle)};
};

TEST_F(UnitDrawTest, UnitsWellOutsideTheViewAreNotDrawn)
{
    const float width = static_cast<float>(display.Viewport().width);
    const float height = static_cast<float>(display.Viewport().height);
    const float tilt = display.Angle() * static_cast<float>(M_PI) / 180.0f;
    // The camera sits Distance from the target, tilted by Angle degrees from the z axis towards y.
    const Vec3 eye{0.0f, display.Distance() * std::sin(tilt), display.Distance() * std::cos(tilt)};
    // Two draws mean the body and the weapon were both drawn, and none means the whole unit was
    // skipped. A point just past the right edge is still drawn, so culling leaves a margin.
    const struct {
        const char* name;
        Vec3 at;
        size_t draws;
    } cases[] = {
        {"at the camera's target", {0, 0, 0}, 2},
        {"a quarter of the view right of its edge", display.PickAtHeight(width * 1.125f, height / 2, 0), 2},
        {"three quarters of the view right of its edge", display.PickAtHeight(width * 1.375f, height / 2, 0), 0},
        {"above the top edge by half the view", display.PickAtHeight(width / 2, -height * 0.375f, 0), 0},
        {"nearer than the camera's near plane", eye * 0.9f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawAt(c.at).size(), c.draws) << c.name;
}

TEST_F(UnitDrawTest, PartsStandInLayersUnderAnUprightDepthAndTheWeaponIsNeverHidden)
{
    // Saved before drawing, to compare with what the draws used and what is left afterwards.
    const uint32_t depthFunc = device->GetRenderState(GfxRenderState::ZFunc);
    const GfxMatrix projection = device->GetTransform(GfxTransform::Projection);
    const Vec3 at = display.PickAtHeight(400.0f, 300.0f, 0.0f);
    std::vector<NullGfxDraw> draws = DrawAt(at);
    ASSERT_EQ(draws.size(), 2u);

    // The depth leans with the screen height: (pitch - 90) / 90 / 3 per unit of y, zero at the unit's own y.
    const float lean = (display.Angle() - 90.0f) / 270.0f;
    Matrix upright;
    upright.m[1][2] = lean;
    // The offset uses the unit's y after the full transform. A part level with the unit keeps its
    // depth, and parts above or below it move by lean for each unit of y.
    upright.m[3][2] = -lean * Transform().TransformCoord(at).y;
    for (const NullGfxDraw& draw : draws)
        tests::ExpectMatrixNear(draw.projection, ToGfxMatrix(ToMatrix(projection) * upright), 1e-5f);
    ASSERT_TRUE(display.ZBiasSupported());
    EXPECT_EQ(draws[0].RenderState(GfxRenderState::DepthBias), 0u);
    EXPECT_EQ(draws[1].RenderState(GfxRenderState::DepthBias), 4u); // two parts: steps of 4
    EXPECT_EQ(draws[0].RenderState(GfxRenderState::ZFunc), depthFunc);
    // The weapon part compares always, so no depth hides it, while the body keeps the device's own
    // depth test.
    EXPECT_EQ(draws[1].RenderState(GfxRenderState::ZFunc), static_cast<uint32_t>(GfxCompareAlways));

    // Mirrored (x moved by -(0 + 8), u of 0 and 1 and of 2 and 3 exchanged), turned a quarter, moved by (3, -4).
    const std::vector<GfxVertexPosUv> weapon = tests::PosUvVertices(draws[1]);
    ASSERT_EQ(weapon.size(), 4u);
    // Corner 0 at (0, -4) moves to (-8, -4), turns to (4, -8) under (x, y) to (-y, x), and lands
    // at (7, -12) after the move by (3, -4).
    const GfxVertexPosUv expected[4] = {{7, -12, 0, 1, 0}, {7, -4, 0, 0, 0}, {3, -4, 0, 0, 1}, {3, -12, 0, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(weapon[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(weapon[i].y, expected[i].y, 1e-4f) << i;
        EXPECT_EQ(weapon[i].u, expected[i].u) << i;
        EXPECT_EQ(weapon[i].v, expected[i].v) << i;
    }

    // After DrawPose the depth test, the bias and the projection are back to their earlier values,
    // so later draws are neither leant nor biased.
    EXPECT_EQ(device->GetRenderState(GfxRenderState::ZFunc), depthFunc);
    EXPECT_EQ(device->GetRenderState(GfxRenderState::DepthBias), 0u);
    tests::ExpectMatrixNear(device->GetTransform(GfxTransform::Projection), projection);
}

TEST_F(UnitDrawTest, AnOverdrivenUnitGlowsYellowUntilItsDrawEnds)
{
    // Saved so that each pass can confirm the draw put them back.
    const uint32_t colourOp = device->GetStageState(0, GfxStageState::ColourOp);
    const GfxMaterial material = device->GetMaterial();
    const struct {
        float hp;
        bool glows;
    } cases[] = {{31.0f, false}, {30.0f, true}, {0.0f, false}};
    for (const auto& c : cases) {
        unit->SetHp(c.hp, 0.3f);
        for (const NullGfxDraw& draw : DrawAt({0, 0, 0})) {
            // The glow shows on every part as an additive colour op, with a material of red
            // emissive 0.3, no blue emissive, diffuse green 0.3 and power 100.
            EXPECT_EQ(draw.StageState(GfxStageState::ColourOp) == GfxOpAdd, c.glows) << c.hp;
            EXPECT_EQ(draw.material.emissive.r == 0.3f && draw.material.emissive.b == 0.0f &&
                          draw.material.diffuse.g == 0.3f && draw.material.power == 100.0f,
                      c.glows)
                << c.hp;
        }
        EXPECT_EQ(device->GetStageState(0, GfxStageState::ColourOp), colourOp);
        const GfxMaterial after = device->GetMaterial();
        // Compared byte for byte, so every material field must come back unchanged.
        EXPECT_EQ(std::memcmp(&material, &after, sizeof material), 0);
    }
}

} // namespace
} // namespace vorn2
