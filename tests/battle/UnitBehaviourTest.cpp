// Battle units on a flat land: the flight of a hurt unit, a hurt leader's
// rest under each tactics, the pose drawn (set by a script, or of the action
// an attack plays) with the item the figure holds, and the route strip of
// command mode.

#include "base/NameRegistry.h"
#include "battle/FlatBattleWorld.h"
#include "battle/PlaneResources.h"
#include "graphics/Canvas.h"
#include "graphics/CharaDef.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Quad.h"
#include "graphics/SpriteQuad.h"
#include "platform/MouseEvent.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

// Every character is the one of the test, whose action names the host shares.
class CharaHost : public test::WorldBattleHost {
public:
    using WorldBattleHost::WorldBattleHost;
    bool FindCharaDef(const std::string&, RefPtr<CharaDef>& definition) override
    {
        definition = chara;
        return chara.Get() != nullptr;
    }
    NameRegistry* ActionNames() override { return &actions; }

    NameRegistry actions;
    RefPtr<CharaDef> chara;
};

class FlatBattleTest : public ::testing::Test, protected test::FlatBattleWorld<CharaHost> {
protected:
    void SetUp() override
    {
        FieldUnit::ResetIdCounterForTests();
        BattlePaty::ResetIdCounterForTests();
        land.AddModel("cursor", tests::SquareModelXml(8.0f));
        battle.GetBattleLand().SetServices(&land);
        battle.GetBattleLand().Init(display.null);
        ASSERT_EQ(battle.GetBattleLand().CreateFlat(24, 24, 48.0f, 48.0f), S_OK);
        SeedRandom(1);
    }

    // The leader of a new one-member party at the point; extra holds more attributes.
    BattleUnit* Place(const char* army, float x, float y, const std::string& extra = "")
    {
        const std::string xml = std::string("<Paty army=\"") + army + "\" x=\"" + std::to_string(x) + "\" y=\"" +
                                std::to_string(y) + "\" " + extra +
                                "><Member pason=\"rival\" job=\"default\" lev=\"1\"/></Paty>";
        RefPtr<BattlePaty> paty = battle.AddPaty(test::Element(xml));
        EXPECT_TRUE(paty);
        return paty ? paty->Leader() : nullptr;
    }

    void Advance(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            host.now += Battle::StepMilliseconds;
            battle.Update();
        }
    }
};

// Below its escape HP and without a potion an engaged unit runs straight
// away from its enemy, one step of its speed at a time, until it stands
// "escape" (128) away or has run "runmax" (256); then it rests.
TEST_F(FlatBattleTest, AHurtUnitRunsAwayUntilFarEnoughOrRunOutThenRests)
{
    const BattleConfig& config = BattleSettings();
    const struct {
        const char* name;
        bool chased; // the enemy keeps 50 behind, so only the run's length ends the flight
    } cases[] = {{"far enough", false}, {"run out", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        battle.Clear();
        BattleUnit* runner = Place("user", 600.0f, 500.0f, "escape=\"50\"");
        BattleUnit* enemy = Place("enemy", 650.0f, 500.0f);
        ASSERT_TRUE(runner && enemy);
        runner->AddHp(-0.6f * runner->MaxHp());
        runner->SetPatyMode(PatyEngaged);
        const float step = runner->Move().Speed() * runner->Move().LandSpeed();
        ASSERT_GT(step, 0.0f);

        int steps = 0;
        float x = runner->Position().x;
        // Only the runner acts; the enemy is set where the case wants it.
        for (; steps < 500 && runner->ActionState() != StateRest; ++steps) {
            if (c.chased)
                enemy->SetPosition(runner->Position() + Vec3{50.0f, 0.0f, 0.0f});
            runner->Step();
            if (runner->ActionState() == StateRest)
                break;
            ASSERT_EQ(runner->ActionState(), StateWalk) << "step " << steps;
            ASSERT_NEAR(x - runner->Position().x, step, 1e-3f) << "straight away, step " << steps;
            x = runner->Position().x;
        }
        ASSERT_EQ(runner->ActionState(), StateRest);
        EXPECT_FLOAT_EQ(runner->Move().RunDistance(), 0.0f) << "a rest starts the next flight afresh";
        const float ran = 600.0f - runner->Position().x;
        const float apart = enemy->Position().x - runner->Position().x;
        if (c.chased) {
            EXPECT_GE(ran, config.runmax);
            EXPECT_LT(ran, config.runmax + step);
        } else {
            EXPECT_GE(apart, config.escape);
            EXPECT_LT(apart, config.escape + step);
        }
    }
}

// A hurt leader rests while nothing comes near; only tactics that seek a
// fight call it up again before it has healed.
TEST_F(FlatBattleTest, AHurtLeaderLeavesItsRestOnlyForAnActiveTactics)
{
    const struct {
        const char* tactics;
        bool rests;
    } cases[] = {{"walking", true}, {"none", true}, {"attack", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tactics);
        battle.Clear();
        BattleUnit* leader = Place("user", 300.0f, 500.0f, std::string("tactics=\"") + c.tactics + "\"");
        ASSERT_TRUE(Place("enemy", 800.0f, 500.0f)); // well beyond "batin"
        ASSERT_TRUE(leader);
        leader->AddHp(-0.5f * leader->MaxHp());
        Advance(1);
        ASSERT_EQ(leader->ActionState(), StateRest);
        Advance(60); // the first decision falls within 1000 ms
        EXPECT_EQ(leader->ActionState() == StateRest, c.rests);
    }
}

// Every picture is a small blank texture of the device.
class BlankPictures : public PlaneSources {
public:
    explicit BlankPictures(GfxDevice& device) : device(device) {}
    std::shared_ptr<GfxTexture> ImageTexture(const std::string&) override
    {
        std::shared_ptr<GfxTexture> texture;
        device.CreateTexture(32, 8, GfxFormat::Argb8888, GfxUsage::Texture, texture);
        return texture;
    }
    RefPtr<SharedPlaneSet> PlaneSetFile(const std::string&) override { return nullptr; }

private:
    GfxDevice& device;
};

// A character whose actions each show their own frame; "sword" (the action
// of the sword item's type) and "spin" change their frame at 40 ms, and no
// slot plays them.
const char* const PosedChara = R"(<Chara size="32" hight="48">
  <File path="Tex/Chara/posed.png">
    <Plane name="stop" x="0" y="0" w="8" h="8"/><Plane name="dead" x="8" y="0" w="8" h="8"/>
    <Plane name="delete" x="16" y="0" w="8" h="8"/><Plane name="wave" x="24" y="0" w="8" h="8"/>
  </File>
  <Action name="stop"><Direction min="0" max="2"><Time min="0" max="100"><Plane name="stop"/></Time></Direction></Action>
  <Action name="dead"><Direction min="0" max="2"><Time min="0" max="60"><Plane name="dead"/></Time></Direction></Action>
  <Action name="delete"><Direction min="0" max="2"><Time min="0" max="100"><Plane name="delete"/></Time></Direction></Action>
  <Action name="wave"><Direction min="0" max="2"><Time min="0" max="100"><Plane name="wave"/></Time></Direction></Action>
  <Action name="sword"><Direction min="0" max="2">
    <Time min="0" max="40"><Plane name="wave"/></Time><Time min="40" max="200"><Plane name="stop"/></Time>
  </Direction></Action>
  <Action name="spin"><Direction min="0" max="2">
    <Time min="0" max="40"><Plane name="dead"/></Time><Time min="40" max="200"><Plane name="wave"/></Time>
  </Direction></Action>
</Chara>)";

// The sword of the small game's item table, whose type names the action "sword".
constexpr int32_t SwordItem = 1;
// An item a special names for the unit to hold, one with an icon (the bow names item 3, without one).
constexpr int32_t StaffItem = 2;

class PoseTest : public FlatBattleTest {
protected:
    void SetUp() override
    {
        FlatBattleTest::SetUp();
        test::WriteText(world.folder, "Tex/Chara/posed.xml", PosedChara);
        host.chara = new CharaDef(host.actions, planes);
        ASSERT_EQ(host.chara->LoadByName(nullptr, "posed"), S_OK);
        for (int slot = StateIdle; slot < StateDown; ++slot)
            host.chara->SetSlot(slot, "stop");
        host.chara->SetSlot(StateDown, "dead");
        test::WriteText(world.folder, "Data/Skill.xml", R"(<Skill><File path="Tex/Skill.png"/>
  <BasePlane name="p" w="32" h="32"/>
  <Skill name="spin" type="a" act="spin"><Level lev="1" pow="1"/></Skill>
  <Skill name="still" type="a"><Level lev="1" pow="1"/></Skill>
  <Skill name="staff" type="a" act="spin/2"><Level lev="1" pow="1"/></Skill>
  <Skill name="bow" type="a" act="spin/3"><Level lev="1" pow="1"/></Skill>
</Skill>)");
        ASSERT_EQ(skills.Load(world.pictures), S_OK);
    }

    // A unit that knows every special and holds the sword as its weapon.
    BattleUnit* PlaceArmed()
    {
        BattleUnit* unit = Place("user", 300.0f, 500.0f);
        if (!unit)
            return nullptr;
        MemberRecord& record = unit->EditRecord();
        std::fill(std::begin(record.skills), std::end(record.skills), SkillSlot());
        const char* const specials[] = {"spin", "still", "staff", "bow"};
        for (size_t slot = 0; slot < std::size(specials); ++slot) {
            std::strncpy(record.skills[slot].name, specials[slot], FixedNameSize - 1);
            record.skills[slot].level = 1;
        }
        unit->Reload();
        EXPECT_TRUE(unit->SelectExtra(SwordItem));
        return unit;
    }

    const CharaTime* Frame(const char* action, const BattleUnit& unit)
    {
        return &host.chara->GetFrame(host.actions.Find(action), unit.Facing(), 0);
    }

    BlankPictures planes{*display.null};
};

// A pose lasts until the unit's animation steps on, it is hit, it changes
// state or is posed in no action; a fallen unit shows its "delete" frame.
TEST_F(PoseTest, APoseLastsUntilTheUnitMovesOnAndTheFallenShowTheirDeleteFrame)
{
    const struct {
        const char* name;
        void (*act)(BattleUnit&);
    } cases[] = {
        {"a step of the animation", [](BattleUnit& unit) { unit.AdvanceAnimation(); }},
        {"a hit", [](BattleUnit& unit) { unit.TakeDamage(1.0f, 0.0f, {}); }},
        {"a change of state", [](BattleUnit& unit) { unit.SetState(StateRest, true); }},
        {"a pose of action 0", [](BattleUnit& unit) { EXPECT_FALSE(unit.SetPose(0, unit.Facing(), 0)); }},
        {"a pose of action -1", [](BattleUnit& unit) { EXPECT_FALSE(unit.SetPose(-1, unit.Facing(), 0)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        battle.Clear();
        BattleUnit* unit = Place("user", 300.0f, 500.0f);
        ASSERT_TRUE(unit);
        ASSERT_EQ(unit->Chara(), host.chara.Get());
        ASSERT_TRUE(unit->SetPose(host.actions.Find("wave"), unit->Facing(), 0));
        ASSERT_EQ(unit->Pose(), Frame("wave", *unit));
        c.act(*unit);
        EXPECT_EQ(unit->Pose(), &host.chara->GetSlotFrame(unit->ActionState(), unit->Facing(), unit->StateTimer()));
    }

    battle.Clear();
    BattleUnit* unit = Place("user", 300.0f, 500.0f);
    ASSERT_TRUE(unit);
    ASSERT_TRUE(unit->TakeDamage(unit->MaxHp(), 0.0f, {}));
    for (int steps = 0; steps < 10 && !unit->IsRemoved(); ++steps) {
        EXPECT_EQ(unit->Pose(), &host.chara->GetSlotFrame(StateDown, unit->Facing(), unit->StateTimer()));
        unit->Step();
    }
    ASSERT_TRUE(unit->IsRemoved());
    EXPECT_EQ(unit->Pose(), Frame("delete", *unit));
}

// An attack is drawn with the frames of the action that times it: the
// special's own action, else the weapon's, not the state's slot; a pose set
// meanwhile is drawn instead until the animation steps on.
TEST_F(PoseTest, AnAttackIsDrawnWithTheActionThatTimesIt)
{
    const struct {
        const char* name;
        const char* special; // none: a plain attack
        const char* drawn;
    } cases[] = {
        {"the weapon's action in an attack", nullptr, "sword"},
        {"the special's own action", "spin", "spin"},
        {"the weapon's action in a special without one", "still", "sword"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        battle.Clear();
        BattleUnit* unit = PlaceArmed();
        ASSERT_TRUE(unit);
        if (c.special)
            ASSERT_TRUE(unit->UseSpecial(skills.Names().Find(c.special)));
        else
            unit->StartAttack();
        for (int step = 0; step < 3; ++step)
            ASSERT_FALSE(unit->AdvanceAnimation());
        ASSERT_EQ(unit->StateTimer(), 60);
        const int32_t action = host.actions.Find(c.drawn);
        const CharaTime& frame = host.chara->GetFrame(action, unit->Facing(), 60);
        ASSERT_NE(&frame, &host.chara->GetFrame(action, unit->Facing(), 0)) << "the time picks the frame";
        ASSERT_NE(&frame, &host.chara->GetSlotFrame(unit->ActionState(), unit->Facing(), 60));
        EXPECT_EQ(unit->Pose(), &frame);
        EXPECT_EQ(unit->CurrentPose().action, action);
        EXPECT_EQ(unit->CurrentPose().time, 60);

        unit->SetPose(host.actions.Find("wave"), unit->Facing(), 30);
        EXPECT_EQ(unit->Pose(), &host.chara->GetFrame(host.actions.Find("wave"), unit->Facing(), 30));
        EXPECT_EQ(unit->CurrentPose().action, host.actions.Find("wave"));
        EXPECT_EQ(unit->CurrentPose().time, 30);
    }
}

// While a special plays, the figure holds the item the special names when
// that item has an icon; otherwise, and in every other state, the weapon.
TEST_F(PoseTest, TheFigureHoldsTheSpecialsItemOnlyWhileTheSpecialPlays)
{
    for (int32_t item : {SwordItem, StaffItem}) {
        RefPtr<SpriteQuad> icon(new SpriteQuad);
        ASSERT_EQ(display.null->CreateTexture(16, 16, GfxFormat::Argb8888, GfxUsage::Texture, icon->texture),
                  GfxStatus::Ok);
        host.icons[item] = icon;
    }
    const struct {
        const char* name;
        const char* special;
        bool playing; // else the unit has gone on to a plain attack
        int32_t held;
    } cases[] = {
        {"a special that names an item with an icon", "staff", true, StaffItem},
        {"a special whose item has no icon", "bow", true, SwordItem},
        {"a special without an item", "spin", true, SwordItem},
        {"an attack after a special with an icon", "staff", false, SwordItem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        battle.Clear();
        BattleUnit* unit = PlaceArmed();
        ASSERT_TRUE(unit);
        ASSERT_TRUE(unit->UseSpecial(skills.Names().Find(c.special)));
        ASSERT_EQ(unit->ActionState(), StateSpecial);
        if (!c.playing)
            unit->SetState(StateAttack, true);
        Quad image;
        ASSERT_TRUE(unit->GetWeaponImage(image));
        EXPECT_EQ(image.texture, host.icons.at(c.held)->texture);
    }
}

// The strip runs from the unit through the route clicked so far, then on
// through the preview from the route's end to the mouse.
TEST_F(FlatBattleTest, CommandModeDrawsTheConfirmedRouteThenThePreviewFromItsEnd)
{
    test::PlaneResources resources;
    TexRect& line = resources.planes["line"];
    ASSERT_EQ(display.null->CreateTexture(4, 16, GfxFormat::Argb8888, GfxUsage::Texture, line.texture), GfxStatus::Ok);
    line.w = 4;
    line.h = 16;
    SetCanvasResources(&resources);
    BattleUnit* unit = Place("user", 300.0f, 300.0f);
    ASSERT_TRUE(unit);
    const Vec3 start = unit->Position();
    ASSERT_TRUE(battle.SetCurrent(unit));
    BattleControl& control = battle.Control();
    ASSERT_TRUE(control.ToggleCommandMode());

    MouseEvent click;
    click.type = MouseEventType::LeftDown;
    click.ground = {500.0f, 300.0f, 0.0f};
    EXPECT_TRUE(control.OnMouse(display, click));
    MouseEvent mouse;
    mouse.ground = {500.0f, 500.0f, 0.0f};
    host.now = 1000.0;
    display.null->ClearRecords();
    EXPECT_EQ(control.Draw(display, mouse), S_OK);
    SetCanvasResources(nullptr);

    ASSERT_EQ(control.Route().size(), 1u);
    ASSERT_EQ(control.Preview().size(), 1u);
    const Vec3 corner = control.Route().front();
    const std::vector<std::pair<Vec3, Vec3>> expected = {{start, corner}, {corner, control.Preview().front()}};
    std::vector<std::pair<Vec3, Vec3>> drawn;
    for (const NullGfxDraw& draw : display.null->Draws()) {
        if (draw.texture != line.texture)
            continue;
        const std::vector<GfxVertexPosUv> v = tests::PosUvVertices(draw);
        ASSERT_EQ(v.size(), 4u);
        // The ends of the strip lie halfway across its two short edges.
        drawn.push_back({{(v[0].x + v[1].x) / 2, (v[0].y + v[1].y) / 2, 0.0f},
                         {(v[2].x + v[3].x) / 2, (v[2].y + v[3].y) / 2, 0.0f}});
    }
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        const auto& [a, b] = drawn[i];
        const auto& [from, to] = expected[i];
        const bool forward = a.DistanceXY(from) < 0.01f && b.DistanceXY(to) < 0.01f;
        const bool backward = a.DistanceXY(to) < 0.01f && b.DistanceXY(from) < 0.01f;
        EXPECT_TRUE(forward || backward) << "leg " << i << " drawn from (" << a.x << ", " << a.y << ") to (" << b.x
                                         << ", " << b.y << ")";
    }
}

} // namespace
} // namespace vorn2
