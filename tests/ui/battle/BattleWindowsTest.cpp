// The battle's windows: command bar, party HP, selected unit, special attacks.

#include "ui/battle/BattleCommand.h"
#include "ui/battle/PatyHp.h"
#include "ui/battle/SelectCharactor.h"
#include "ui/battle/SpecialAttack.h"

#include "graphics/CharaDef.h"
#include "graphics/Quad.h"
#include "support/PartyTestSupport.h"
#include "ui/party/Status.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace vorn2 {
namespace {

// A unit on the field as the windows see it.
class StubUnit : public WindowUnit {
public:
    StubUnit(int id, MemberRecord record) : id(id), record(std::move(record)) {}

    int Id() const override { return id; }
    std::string PersonName() const override { return std::string(record.PasonName()); }
    uint32_t ChangeCount() const override { return 0; }
    float Hp() const override { return hp; }
    float Mp() const override { return mp; }
    float MaxHp() const override { return maxHp; }
    float MaxMp() const override { return maxMp; }
    float EscapeHp() const override { return escapeHp; }
    // True only while the unit is alive and still has an attack that is not yet in used.
    bool HasSpecial() const override { return hp > 0.0f && used.size() < attacks.size(); }
    int Level() const override { return record.level; }
    int AttackSkillCount() const override { return static_cast<int>(attacks.size()); }
    SkillSetEntry AttackSkill(int n) const override { return attacks.at(static_cast<size_t>(n)); }
    int UsedSpecialCount() const override { return static_cast<int>(used.size()); }
    bool IsSpecialUsed(int32_t skill) const override { return used.count(skill) > 0; }
    // Refuses a dead unit and a repeated skill, since set insert reports false for a duplicate.
    // Accepted skills are also appended to started, in order, for the tests to read.
    bool UseSpecial(int32_t skill) override
    {
        if (hp <= 0.0f || !used.insert(skill).second)
            return false;
        started.push_back(skill);
        return true;
    }
    bool Status(StatusValues& values) const override
    {
        // Starts from default values, so only the member record and the HP in slot 0 come from
        // this unit.
        values = StatusValues();
        values.member = record;
        values.now[0] = hp;
        values.max[0] = maxHp;
        return true;
    }
    const CharaTime* Pose() const override { return pose; }
    // Copies the weapon either way; the return value says whether the unit holds it.
    bool GetWeaponImage(Quad& image) const override
    {
        image = weapon;
        return armed;
    }

    int id;
    MemberRecord record;
    // Full HP and MP by default. escapeHp 20 is the HP at which PatyHp draws the escape bar.
    float hp = 100.0f, mp = 10.0f, maxHp = 100.0f, maxMp = 10.0f, escapeHp = 20.0f;
    std::vector<SkillSetEntry> attacks;
    std::set<int32_t> used;
    std::vector<int32_t> started;
    const CharaTime* pose = nullptr;
    Quad weapon;
    bool armed = false;
};

// Plane positions are relative to each window. The speed plane's negative w is a mirrored size and
// reads as 32 wide. PatyHp's hmp plane makes cells of 48 from x 36, so the first cell runs from 36
// to 84 and the second from 84 to 132.
constexpr const char* BattleDefine =
    "<WindowDefine>"
    "<Window name='BattleCommand' x='0' y='0' w='144' h='64'>"
    "<Plane name='move' x='16' y='16' w='32' h='32' up='move_up' down='move_down'/>"
    "<Plane name='stop' x='56' y='16' w='32' h='32' up='stop_up' down='stop_down'/>"
    "<Plane name='speed' x='96' y='16' w='-32' h='32' up='speed_up' down='speed_down'/></Window>"
    // The portrait reaches into the second member's cell.
    "<Window name='PatyHp' x='0' y='0' w='220' h='40'><Plane name='paty' x='16' y='24' w='188' h='40'/>"
    "<Plane name='image' x='0' y='0' w='90' h='40'/><Plane name='hmp' x='36' y='4' w='48' h='32'/>"
    "<Plane name='hp' x='4' y='2' w='8' h='28'/><Plane name='mp' x='20' y='2' w='8' h='28'/>"
    "<Plane name='sp' x='32' y='2' w='16' h='16'/></Window>"
    "<Window name='SelectCharactor' x='0' y='0' w='200' h='100'><Plane name='name' x='64' y='24' w='120' h='20'/>"
    "<Plane name='image' x='16' y='24' w='44' h='60'/></Window>"
    "<Window name='SpecialAttack' x='0' y='100' w='220' h='60'><Plane name='image' x='16' y='24' w='32' h='32'/>"
    "<Plane name='name' x='52' y='30' w='150' h='20'/></Window>"
    "<Window name='Status' w='300' h='200'><Plane name='image' x='0' y='0' w='40' h='40'/></Window>"
    "</WindowDefine>";

// The battle windows over a fake battle of two parties: 7 (hero and rival) and 8 (third).
class BattleWindowsTest : public testing::Test, protected tests::PartyFixture {
protected:
    void SetUp() override
    {
        manager.Definitions().Read(tests::ParseXml(BattleDefine));
        for (const char* name : {"move_up", "move_down", "stop_up", "stop_down", "speed_up", "speed_down", "p_hp",
                                 "p_ehp", "p_mp", "p_hmp", "p_star", "dead"})
            AddPlane(name);
        hero = new StubUnit(1, host.world.Make("hero", "fighter", 5));
        rival = new StubUnit(2, host.world.Make("rival", "fighter", 3));
        third = new StubUnit(3, host.world.Make("third", "fighter", 2));
        Battle().patys[7] = {hero, rival};
        Battle().patys[8] = {third};
        // Party 9 is known to the battle but has no members, which SetValue must refuse.
        Battle().patys[9] = {};
    }
    tests::FakeBattle& Battle() { return host.battle; }
    void AddPlane(const char* name)
    {
        Texture texture;
        ASSERT_EQ(texture.CreateManaged(host.device, 4, 4), S_OK);
        host.planes[name] = {0, 0, 16, 28, texture.Get()};
    }
    template <typename Kind>
    RefPtr<Kind> Show()
    {
        BaseWindow* shown = manager.ShowWindow(Kind::KindName, Value());
        // dynamic_cast yields a null RefPtr when the shown window is not a Kind, and the tests
        // catch that with ASSERT_TRUE.
        return RefPtr<Kind>(dynamic_cast<Kind*>(shown));
    }
    HRESULT Draw(BaseWindow& window)
    {
        // Cleared first, so the recorded draws belong to this Draw only.
        host.nullDevice->ClearRecords();
        Canvas canvas;
        EXPECT_EQ(canvas.BeginBackBuffer(host.device), S_OK);
        const HRESULT result = window.Draw(canvas, manager);
        canvas.End();
        return result;
    }
    // How often the system plane was drawn by the last Draw.
    size_t PlaneDraws(const char* name) const
    {
        size_t count = 0;
        for (const NullGfxDraw& draw : host.nullDevice->Draws())
            count += draw.texture && draw.texture == host.planes.at(name).texture;
        return count;
    }
    static std::vector<WindowPart> Parts(WindowManager& manager, BaseWindow& window)
    {
        std::vector<WindowPart> parts;
        window.DescribeParts(manager, parts);
        return parts;
    }
    bool Click(BaseWindow& window, int rx, int ry, MouseEventType type = MouseEventType::LeftDown)
    {
        // rx and ry are relative to the window's top left, so the tests need not know where the
        // manager placed it.
        MouseEvent event = tests::MakeEvent(type, window.x + rx, window.y + ry);
        return window.OnMouse(manager, event);
    }

    RefPtr<StubUnit> hero, rival, third;
};

TEST_F(BattleWindowsTest, CommandBarButtonsToggleTheBattleAndShowItsSwitches)
{
    RefPtr<BattleCommand> bar = Show<BattleCommand>();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->closable || bar->draggable);
    EXPECT_TRUE(bar->foldable && bar->autoPlace);
    ASSERT_EQ(Draw(*bar), S_OK);
    EXPECT_EQ(bar->speedButton.rect.Width(), 32) << "a mirrored size counts as positive";

    // x 100 lies in the speed plane, from 96 to 128, the mirrored one.
    EXPECT_TRUE(Click(*bar, 100, 20));
    EXPECT_TRUE(Battle().control.fast);
    // Parts come in the order move, stop, speed; the label names the picture state, which is down
    // while the battle runs fast.
    EXPECT_EQ(Parts(manager, *bar)[2].label, "down");
    Draw(*bar);
    EXPECT_EQ(PlaneDraws("speed_down"), 1u);
    EXPECT_EQ(PlaneDraws("speed_up"), 0u);
    EXPECT_TRUE(Click(*bar, 100, 20));
    EXPECT_FALSE(Battle().control.fast) << "a second click returns to normal speed";
    EXPECT_EQ(host.sounds, (std::vector<std::string>{"click", "click"}));

    // Inside the window but on no button, the click is still taken. Only the buttons play the
    // click sound.
    EXPECT_TRUE(Click(*bar, 2, 2)) << "consumed outside the buttons";
    EXPECT_EQ(host.sounds.size(), 2u) << "without a sound";

    // Hits the move button, from 16 to 48.
    EXPECT_TRUE(Click(*bar, 20, 20));
    EXPECT_FALSE(Battle().control.commandMode) << "no command mode without a current unit";
    EXPECT_TRUE(Click(*bar, 60, 20));
    EXPECT_TRUE(Battle().control.stopped);

    // A switch changed from the keyboard shows as well.
    Battle().control.fast = true;
    // A switch set directly, without a click, still shows, because the labels follow the battle's
    // switches. Move stays up because command mode stayed off; stop and speed are down.
    const std::vector<WindowPart> parts = Parts(manager, *bar);
    ASSERT_EQ(parts.size(), 3u);
    const char* labels[] = {"up", "down", "down"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(parts[i].label, labels[i]) << parts[i].name;
}

TEST(PatyHpBarTest, BarHeightsStayWithinTheBar)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value, maximum;
        int height;
    };
    // The bar is 40 high. 30 of 100 gives 12. 99 of 100 gives 39.6, cut to 39. A maximum of 0 or
    // below fills the bar. Values above the maximum cap at 40, and values below 0 or NaN give 0.
    const Case cases[] = {{30, 100, 12}, {100, 100, 40}, {99, 100, 39}, {0, 100, 0}, {5, 0, 40},
                          {5, -1, 40},   {150, 100, 40}, {-20, 100, 0}, {nan, 100, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PatyHp::BarHeight(40, c.value, c.maximum), c.height) << c.value << " of " << c.maximum;
}

TEST_F(BattleWindowsTest, PatyHpTakesEachPartyOnceWithItsMembers)
{
    RefPtr<PatyHp> window = Show<PatyHp>();
    ASSERT_TRUE(window);
    // Only integer party ids are taken, and 7 only once. A repeat, the empty party 9, the unknown
    // id 5 and the string "8" are refused.
    EXPECT_TRUE(window->SetValue(Value(int32_t{7})));
    EXPECT_FALSE(window->SetValue(Value(int32_t{7}))) << "a party has one row";
    EXPECT_FALSE(window->SetValue(Value(int32_t{9}))) << "a party without members";
    EXPECT_FALSE(window->SetValue(Value(int32_t{5}))) << "an id the battle does not know";
    EXPECT_FALSE(window->SetValue(Value("8")));
    // The manager hands party 8 to the open PatyHp, which adds a second row. TestValue and
    // FindWindow then match the window by that party.
    EXPECT_TRUE(manager.SendToPatyHp(8));
    ASSERT_EQ(window->Rows().size(), 2u);
    EXPECT_TRUE(window->TestValue(Value(int32_t{8})));
    EXPECT_FALSE(window->TestValue(Value(int32_t{9})));
    EXPECT_EQ(manager.FindWindow("PatyHp", Value(int32_t{8})), window.Get());

    ASSERT_EQ(Draw(*window), S_OK);
    EXPECT_EQ(window->height, 40 + 2 * 40) << "one row height per party";
}

TEST_F(BattleWindowsTest, PatyHpCellsShowBarsEscapeAndDeath)
{
    RefPtr<PatyHp> window = Show<PatyHp>();
    ASSERT_TRUE(window->SetValue(Value(int32_t{7})));
    // One attack each, so both members show a star while alive and unused.
    hero->attacks = rival->attacks = {{4, 1, 0}};
    struct Case {
        float heroHp, rivalHp;
        size_t hp, escapeHp, mp, dead, stars;
    };
    const Case cases[] = {
        {100, 100, 2, 0, 2, 0, 2},
        {20, 21, 1, 1, 2, 0, 2}, // at the escape HP the escape bar, one above the plain one
        {20, 0, 0, 1, 1, 1, 1},  // a fallen member shows only its mark
    };
    // hero stays at escapeHp 20, so it gets the escape bar at exactly that value, while rival at
    // 21 keeps the plain bar. With rival at 0, each count falls to hero's one, plus a single dead
    // mark.
    for (const Case& c : cases) {
        hero->hp = c.heroHp;
        rival->hp = c.rivalHp;
        Draw(*window);
        EXPECT_EQ(PlaneDraws("p_hp"), c.hp) << c.heroHp << " " << c.rivalHp;
        EXPECT_EQ(PlaneDraws("p_ehp"), c.escapeHp) << c.heroHp << " " << c.rivalHp;
        EXPECT_EQ(PlaneDraws("p_mp"), c.mp) << c.heroHp << " " << c.rivalHp;
        EXPECT_EQ(PlaneDraws("dead"), c.dead) << c.heroHp << " " << c.rivalHp;
        EXPECT_EQ(PlaneDraws("p_star"), c.stars) << c.heroHp << " " << c.rivalHp;
    }
    // The party id comes first, then each member's unit id, with a dead suffix for a fallen
    // member.
    const std::vector<WindowPart> parts = Parts(manager, *window);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].label, "7");
    EXPECT_EQ(parts[1].label, "1");
    EXPECT_EQ(parts[2].label, "2 dead");
}

TEST_F(BattleWindowsTest, PatyHpClicksSelectAndLookAtTheUnit)
{
    RefPtr<PatyHp> window = Show<PatyHp>();
    ASSERT_TRUE(window->SetValue(Value(int32_t{7})));
    ASSERT_EQ(Draw(*window), S_OK);
    // Row 0 starts at (16, 24); cells of 48 from x 36, the portrait up to x 90.
    EXPECT_TRUE(Click(*window, 16 + 100, 24 + 10));
    EXPECT_EQ(Battle().current.Get(), rival.Get());
    // 86 into the row is inside both the portrait (0 to 90) and the second cell. The expected unit
    // is hero, the first member, so the portrait wins.
    EXPECT_TRUE(Click(*window, 16 + 86, 24 + 10)) << "in the portrait and in the second cell";
    EXPECT_EQ(Battle().current.Get(), hero.Get());
    // Each selection also looks at the unit, by id: rival 2, then hero 1.
    EXPECT_EQ(Battle().lookedAt, (std::vector<int>{2, 1}));
    EXPECT_TRUE(Click(*window, 2, 2)) << "handled outside every row";
    EXPECT_EQ(Battle().current.Get(), hero.Get());
}

TEST_F(BattleWindowsTest, SelectCharactorFollowsTheSelection)
{
    RefPtr<SelectCharactor> window = Show<SelectCharactor>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->layer, 1);
    Draw(*window);
    EXPECT_TRUE(Parts(manager, *window).empty());
    // With no current unit the click is taken, but nothing is looked at.
    EXPECT_TRUE(Click(*window, 30, 40)) << "consumed without a unit";
    EXPECT_TRUE(Battle().lookedAt.empty());

    // The window follows Battle().current at each Draw. Its single part is the member's person
    // name from the roster.
    for (StubUnit* unit : {hero.Get(), rival.Get()}) {
        Battle().current = unit;
        Draw(*window);
        ASSERT_EQ(window->Unit(), unit);
        const std::vector<WindowPart> parts = Parts(manager, *window);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].label, unit->record.GetPason(Services()).str);
    }
    // A click looks at the unit from the last Draw, rival, id 2.
    EXPECT_TRUE(Click(*window, 30, 40));
    EXPECT_EQ(Battle().lookedAt, std::vector<int>{2});

    // Two double clicks leave one Status window, found by the unit's pointer as its value.
    EXPECT_TRUE(Click(*window, 30, 40, MouseEventType::LeftDblClk));
    EXPECT_TRUE(Click(*window, 30, 40, MouseEventType::LeftDblClk));
    int statusWindows = 0;
    for (const RefPtr<BaseWindow>& open : manager.OpenWindows())
        statusWindows += std::string(open->ClassName()) == "Status";
    EXPECT_EQ(statusWindows, 1) << "a second double click raises the same status window";
    EXPECT_NE(manager.FindWindow("Status", Value(static_cast<void*>(rival.Get()))), nullptr);
}

// The live figure carries the weapon the unit holds at the frame's weapon part.
TEST_F(BattleWindowsTest, TheFigureCarriesTheWeaponTheUnitHolds)
{
    Texture body, sword;
    ASSERT_EQ(body.CreateManaged(host.device, 4, 4), S_OK);
    ASSERT_EQ(sword.CreateManaged(host.device, 4, 4), S_OK);
    CharaTime frame;
    // The body entry carries its texture. The second entry has no texture, and its flag marks it
    // as the weapon part, offset by (4, -6).
    frame.entries.push_back({Plane{0, 0, 8, 8, 0, 0, 0.0f}, body.Get(), false});
    frame.entries.push_back({Plane{0, 0, 8, 8, 4, -6, 0.0f}, nullptr, true});
    hero->pose = &frame;
    hero->weapon.Build(Plane{0, 0, 6, 6, 0, 0, 0.0f}, sword);
    RefPtr<SelectCharactor> window = Show<SelectCharactor>();
    ASSERT_TRUE(window);
    Battle().current = hero;
    // When armed, the sword is drawn once beside the body; when empty-handed, only the body is
    // drawn.
    for (bool armed : {true, false}) {
        SCOPED_TRACE(armed ? "armed" : "empty-handed");
        hero->armed = armed;
        Draw(*window);
        size_t bodies = 0, swords = 0;
        for (const NullGfxDraw& draw : host.nullDevice->Draws()) {
            bodies += draw.texture == body.Get();
            swords += draw.texture == sword.Get();
        }
        EXPECT_EQ(bodies, 1u);
        EXPECT_EQ(swords, armed ? 1u : 0u);
    }
}

TEST_F(BattleWindowsTest, SpecialAttackListsTheSpecialsAndFiresEachOnce)
{
    ASSERT_EQ(test::LoadAbilitySkills(host.world, host.skills), S_OK);
    const SkillRecord* slash = nullptr;
    // Finds the slash skill by name, so the test does not depend on its id.
    for (const auto& [id, record] : host.skills.Skills())
        if (record.name == "slash")
            slash = &record;
    ASSERT_NE(slash, nullptr);
    RefPtr<SpecialAttack> window = Show<SpecialAttack>();
    ASSERT_TRUE(window);
    Draw(*window);
    EXPECT_TRUE(window->hidden) << "no unit selected";
    EXPECT_FALSE(window->OnLeftClick(30, 30));

    Battle().current = third; // without attack skills
    Draw(*window);
    EXPECT_TRUE(window->hidden);

    // Each attack entry becomes one row of the window.
    hero->attacks = {{slash->id, 1, 0}, {slash->id + 100, 2, 0}};
    Battle().current = hero;
    Draw(*window);
    ASSERT_FALSE(window->hidden);
    EXPECT_EQ(window->rowCount, 2);
    // Rows of 32 under a top margin of 24, plus 8: 2 * 32 + 24 + 8 = 96.
    EXPECT_EQ(window->height, 2 * 32 + 24 + 8);
    EXPECT_EQ(window->offsetY, -60.0f) << "raised by the definition's height";

    // y 61 is 5 into the second row, which runs from 56 to 88, so slash + 100 starts.
    EXPECT_TRUE(window->OnLeftClick(30, 24 + 32 + 5));
    EXPECT_EQ(hero->started, std::vector<int32_t>{slash->id + 100});
    EXPECT_EQ(host.sounds, std::vector<std::string>{"click"});
    EXPECT_FALSE(window->OnLeftClick(30, 24 + 32 + 5)) << "a used special is refused";
    EXPECT_EQ(host.sounds.size(), 1u);
    // y 93 lies past 88, where the second row ends.
    EXPECT_FALSE(window->OnLeftClick(30, 24 + 64 + 5)) << "below the rows";

    Draw(*window);
    EXPECT_EQ(window->usedMark, 1) << "marked at the next paint";
    const std::vector<WindowPart> parts = Parts(manager, *window);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].label, slash->str);
    // The second skill's label carries only the used suffix.
    EXPECT_EQ(parts[1].label, " used");
}

TEST_F(BattleWindowsTest, StatusShowsTheUnitsOwnValues)
{
    hero->hp = 37.0f;
    hero->maxHp = 80.0f;
    // Exposes the protected shown values so the test can read them.
    struct OpenStatus : Status {
        using UnitWindow::shown;
    };
    RefPtr<OpenStatus> status(new OpenStatus());
    status->Attach(manager);
    // The unit goes in as a raw pointer Value, the same form FindWindow uses for Status windows.
    ASSERT_TRUE(status->SetValue(Value(static_cast<void*>(hero.Get()))));
    ASSERT_EQ(status->Paint(host.device, manager), S_OK);
    EXPECT_EQ(status->shown.now[0], 37.0f) << "not the roster's";
    EXPECT_EQ(status->shown.max[0], 80.0f);
    EXPECT_EQ(status->shown.member.level, 5);
}

} // namespace
} // namespace vorn2
