/*
 * Tests the party status windows. Free tests cover the static layout helpers: skill icon offsets,
 * stat lookup by label, and the text and colour of stat changes. The fixture defines Status,
 * EqStatus and MiniStatus layouts, adds "hero" and "rival" to the party, and opens an EqStatus on
 * "rival". Each test then drives that page through SetValue, Repaint and the mouse handlers, and
 * reads the results back from the game, the help window, the item list window or the manager. The
 * tests cover equipping, help text, closing the page when its member is gone, binding battle units
 * and swapping pages on the wheel.
 */
#include "ui/party/EqStatus.h"
#include "ui/party/MiniStatus.h"
#include "ui/party/Status.h"

#include "support/PartyTestSupport.h"
#include "ui/DragIcon.h"
#include "ui/Help.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace vorn2 {
namespace {

// Battle-unit double whose name and change count a test sets directly; every instance reports id
// 1.
class NamedUnit : public WindowUnit {
public:
    explicit NamedUnit(std::string name) : name(std::move(name)) {}
    int Id() const override { return 1; }
    std::string PersonName() const override { return name; }
    uint32_t ChangeCount() const override { return changes; }
    std::string name;
    uint32_t changes = 0;
};

TEST(StatusLayoutTest, SkillIconsOverlapEvenlyToFitTheirArea)
{
    struct Case {
        int count, area, icon;
        std::vector<int> offsets;
    };
    // Icons step so that the last one ends at the area's edge, rounding each offset separately.
    // For 5 icons of 32 in 100, the last starts at 68 and the step is 68/4 = 17. For 4 of 30, the
    // last starts at 70, so the step is 70/3 ≈ 23.3, giving 23 and 46. Three icons that already
    // fit keep a step of the icon width. A single icon sits at 0 even when the area is too small,
    // and no icons give no offsets.
    const Case cases[] = {
        {3, 200, 32, {0, 32, 64}},
        {5, 100, 32, {0, 17, 34, 51, 68}}, // the last ends at 100, flush with the area
        {4, 100, 30, {0, 23, 46, 70}},
        {1, 10, 32, {0}},
        {0, 100, 32, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Status::SkillIconOffsets(c.count, c.area, c.icon), c.offsets) << c.count << " in " << c.area;
}

TEST(StatusLayoutTest, StatsByLabel)
{
    const float stats[MemberStatCount] = {1, 2, 3, 4, 5, 6, 7};
    struct Case {
        const char* label;
        float value;
    };
    // "Hp" and "HitPoint" both read slot 0, and the other names follow the slot order. The lookup
    // is exact and case-sensitive: "Level" and "hitpoint" match nothing and yield 0.
    const Case cases[] = {{"Hp", 1},    {"HitPoint", 1}, {"MagicPoint", 2}, {"Attack", 3}, {"Defence", 4},
                          {"Magic", 5}, {"Speed", 6},    {"Move", 7},       {"Level", 0},  {"hitpoint", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(UnitWindow::StatByLabel(stats, c.label), c.value) << c.label;
}

TEST(StatusLayoutTest, StatChangesAreMarkedInTheirColours)
{
    struct Case {
        float delta;
        const char* text;
        uint32_t colour;
    };
    // A fraction of 0.4 is written as 0, yet it still counts as a rise and takes the rise colour.
    const Case cases[] = {{5, "\x81\xa3 5", EqStatus::RiseColour},
                          {-3, "\x81\xa5 3", EqStatus::FallColour},
                          {0.4f, "\x81\xa3 0", EqStatus::RiseColour}};
    for (const Case& c : cases) {
        uint32_t colour = 0;
        EXPECT_EQ(EqStatus::DeltaText(c.delta, colour), c.text);
        EXPECT_EQ(colour, c.colour) << c.delta;
    }
}

class StatusTest : public testing::Test, protected tests::PartyFixture {
protected:
    void SetUp() override
    {
        // The names plane at (0,50) to (90,70) is what the help test hovers at (10,60). WEP covers
        // y 100 to 120 and BODY covers y 120 to 140; the clicks at x 150 with y 110 or 130 aim at
        // these. EqStatus inherits every plane from Status.
        manager.Definitions().Read(tests::ParseXml(
            "<WindowDefine><Window name='Status' w='300' h='200'><Plane name='image' x='0' y='0' w='40' h='40'/>"
            "<Plane name='WEP' x='100' y='100' w='100' h='20'/><Plane name='BODY' x='100' y='120' w='100' h='20'/>"
            "<Plane name='ACS' x='100' y='140' w='100' h='20'/><Plane name='Attack' x='0' y='100' w='90' h='20'/>"
            "<Plane name='updown' x='60' y='0' w='30' h='20'/><Plane name='name' x='0' y='50' w='90' h='20'/></Window>"
            "<Window name='EqStatus' base='Status' w='300' h='200'/>"
            "<Window name='MiniStatus' w='200' h='100'><Plane name='HitPoint' x='0' y='50' w='200' h='20'/>"
            "</Window></WindowDefine>"));
        // Only Status and MiniStatus are real windows. Any other kind, such as the ItemList a slot
        // opens, becomes a TestWindow that records the values it is given.
        manager.SetFactory([this](std::string_view kind) -> RefPtr<BaseWindow> {
            if (kind == "Status")
                return RefPtr<BaseWindow>(new Status());
            if (kind == "MiniStatus")
                return RefPtr<BaseWindow>(new MiniStatus());
            return RefPtr<BaseWindow>(new tests::TestWindow(std::string(kind), 0, &log));
        });
        ASSERT_EQ(test::LoadAbilitySkills(host.world, host.skills), S_OK);
        MemberRecord hero = host.world.Make("hero", "pirate", 5);
        hero.atc = 40.0f;
        Learn(hero, "military");
        ASSERT_TRUE(Game().AddMember(hero, true));
        MemberRecord rival = host.world.Make("rival", "pirate", 3);
        rival.atc = 20.0f;
        rival.hp = 50.0f;
        Learn(rival, "hp_up");
        // Rival starts out wearing item 10, so the drop test can see that armour return to the
        // stock.
        rival.body = host.world.items.Get(10).ref;
        ASSERT_TRUE(Game().AddMember(rival, true));
        // The definition is applied before the window is added, and SetValue("rival") then chooses
        // the member the page shows.
        status = new EqStatus();
        status->ApplyDefinition(manager);
        manager.AddWindow(status.Get());
        ASSERT_TRUE(status->SetValue(Value("rival")));
    }
    // Releasing the texture makes Paint rebuild the page instead of reusing the cached image, so
    // stat deltas and the closing check run again.
    HRESULT Repaint()
    {
        status->renderTexture.Release();
        return status->Paint(host.Device(), manager);
    }
    // Writes the skill into the record's first free slot at level 1, truncating the name to
    // FixedNameSize - 1 bytes.
    static void Learn(MemberRecord& record, const char* skill)
    {
        SkillSlot& slot = record.skills[record.FindFreeSkillSlot()];
        std::strncpy(slot.name, skill, FixedNameSize - 1);
        slot.level = 1;
    }
    // Returns a copy of the named member's record. A missing member fails the expectation without
    // stopping the test and leaves a default record.
    MemberRecord Member(const char* pason)
    {
        MemberRecord record;
        EXPECT_TRUE(Game().GetMember(pason, record));
        return record;
    }

    RefPtr<EqStatus> status;
};

TEST_F(StatusTest, AMemberIsShownAsItsPartyFieldsIt)
{
    // hero: atc 40 and "military" 0.2; rival: atc 20, hp 50 and "hp_up" 0.2.
    MemberRecord plainHero = Member("hero");
    // A hero copy without "military", used to isolate that skill's share of the leader bonus.
    plainHero.skills[plainHero.FindSkill("military")] = SkillSlot();
    struct Case {
        const char* what;
        MemberRecord member;
        std::optional<MemberRecord> leader;
        float atcBonus, atc, hp;
    };
    // Led by the hero, rival gains 10 attack, and the hero's "military" skill raises that to 14. A
    // leader weaker than the member adds nothing. The leader never changes the member's own
    // maximum hp.
    const Case cases[] = {
        {"rival alone", Member("rival"), std::nullopt, 0.0f, 20.0f, 60.0f},
        {"rival led by hero", Member("rival"), Member("hero"), 14.0f, 34.0f, 60.0f},
        {"rival led by hero without military", Member("rival"), plainHero, 10.0f, 30.0f, 60.0f},
        {"hero led by the weaker rival", Member("hero"), Member("rival"), 0.0f, 40.0f, Member("hero").hp},
    };
    for (const Case& c : cases) {
        StatusValues values;
        // Passes the leader as a pointer into the optional, or null when there is no leader.
        BuildMemberValues(c.member, c.leader ? &*c.leader : nullptr, Services(), host.skills, values);
        EXPECT_FLOAT_EQ(values.leader[2], c.atcBonus) << c.what;
        EXPECT_FLOAT_EQ(values.now[2], c.atc) << c.what;
        // Subtracting the leader part of the maximum leaves only the member's own hp.
        EXPECT_FLOAT_EQ(values.max[0] - values.leader[0], c.hp) << c.what << ": hp_up 0.2 lifts 50 to 60";
    }
    StatusValues values;
    BuildMemberValues(Member("rival"), nullptr, Services(), host.skills, values);
    // Skills are listed as pairs of skill index and level.
    const std::vector<std::pair<int, int>> skills{{host.skills.Names().Find("hp_up"), 1}};
    EXPECT_EQ(values.skills, skills) << "the passive skill is listed";
}

TEST_F(StatusTest, HelpOverTheNameShowsTheNameAboveThePersonsHelpText)
{
    ASSERT_EQ(Repaint(), S_OK);
    // The point (10,60) lies inside the name plane. The record's "rival" is shown as the display
    // name "Rival".
    EXPECT_TRUE(status->OnMouseMove(10, 60));
    const Help* help = manager.GetHelpWindow();
    EXPECT_EQ(help->title, "Rival") << "the name is the heading";
    EXPECT_EQ(help->text, "someone") << "the help text stands below it";
}

TEST_F(StatusTest, APendingSwordShowsItsChangesUntilEquipped)
{
    // sword1: atc 12, def 5.
    ASSERT_TRUE(Game().AddItem(1, 1));
    // The value packs the item kind into the high 16 bits and the item id into the low ones: kind
    // 1, id 1.
    ASSERT_TRUE(status->SetValue(Value((1 << 16) | 1)));
    ASSERT_EQ(Repaint(), S_OK);
    // Delta slots follow the StatByLabel order: 0 is hp, 2 is attack and 3 is defence.
    EXPECT_EQ(status->statDelta[2], 12.0f);
    EXPECT_EQ(status->statDelta[3], 5.0f);
    EXPECT_EQ(status->statDelta[0], 0.0f);

    // A true value equips the pending item, taking it from the stock into the weapon slot.
    EXPECT_TRUE(status->SetValue(Value(true)));
    EXPECT_EQ(Member("rival").wep.id, 1);
    EXPECT_EQ(Game().GetItemCount(1), 0);
    ASSERT_EQ(Repaint(), S_OK);
    EXPECT_EQ(status->statDelta[2], 0.0f) << "nothing pending after equipping";
    EXPECT_FALSE(status->Equip()) << "nothing pending: nothing to equip";
}

TEST_F(StatusTest, ADroppedItemIsEquipedAndADoubleClickTakesThePieceOff)
{
    ASSERT_TRUE(Game().AddItem(11, 1));
    RefPtr<DragIcon> icon(new DragIcon(0.0));
    ASSERT_TRUE(icon->SetItem(11, host.world.items));
    // Dropping an item icon equips it at once and swaps out the piece that was worn.
    EXPECT_TRUE(status->OnDrop(icon.Get()));
    EXPECT_EQ(Member("rival").body.id, 11);
    EXPECT_EQ(Game().GetItemCount(10), 1) << "the old armour goes back to the stock";

    ASSERT_EQ(Repaint(), S_OK);
    // (150,110) is in the WEP plane. The weapon cannot be taken off, so the page posts a message
    // instead.
    MouseEvent weapon = tests::MakeEvent(MouseEventType::LeftDblClk, 150, 110);
    EXPECT_TRUE(status->OnMouse(manager, weapon));
    EXPECT_EQ(host.world.services.messages.back(), "wepislock");
    MouseEvent body = tests::MakeEvent(MouseEventType::LeftDblClk, 150, 130);
    EXPECT_TRUE(status->OnMouse(manager, body));
    EXPECT_EQ(Member("rival").body.id, 0);
    EXPECT_EQ(Game().GetItemCount(11), 1);
}

TEST_F(StatusTest, SlotsOpenTheItemListsAndAGoneMemberClosesThePage)
{
    ASSERT_EQ(Repaint(), S_OK);
    // A click on the BODY plane opens ItemList with two values: the slot's kind, then the member's
    // equip types.
    EXPECT_TRUE(status->OnLeftClick(150, 130));
    auto* list = static_cast<tests::TestWindow*>(manager.FindWindow("ItemList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->values.size(), 2u);
    EXPECT_EQ(list->values[0], "2") << "the body kind";
    EXPECT_EQ(list->values[1], Member("rival").GetEquipTypes(Services()));

    // An unknown name is refused. Once the member is gone, the next Paint fails and the page
    // removes itself from the manager.
    EXPECT_FALSE(status->SetValue(Value("nobody")));
    ASSERT_TRUE(Game().RemoveMember("rival", true));
    EXPECT_EQ(Repaint(), E_FAIL);
    EXPECT_FALSE(manager.IsOpen(status.Get()));
}

TEST_F(StatusTest, AStatusPageBindsTheBattleUnitOfAName)
{
    // A Status page in unit mode keeps a name even though SetValue answers false. ApplyDefinition
    // then binds the battle unit registered under that name.
    RefPtr<NamedUnit> unit(new NamedUnit("hero"));
    host.battle.namedUnits["hero"] = unit;
    RefPtr<Status> page(new Status());
    EXPECT_FALSE(page->SetValue(Value("hero"))) << "a name answers false";
    page->ApplyDefinition(manager);
    EXPECT_EQ(page->Unit(), unit.Get()) << "bound once linked";
    EXPECT_FALSE(page->SetValue(Value("nobody")));
    EXPECT_EQ(page->Unit(), unit.Get()) << "an unknown name keeps the unit";
    ASSERT_EQ(page->Paint(host.Device(), manager), S_OK);

    // An EqStatus shows members, so it refuses a unit pointer.
    EXPECT_FALSE(status->SetValue(Value(static_cast<void*>(unit.Get())))) << "no unit in member mode";
}

TEST_F(StatusTest, UnitWindowsMatchTheirUnitAndSwapOnTheWheel)
{
    RefPtr<NamedUnit> unit(new NamedUnit("hero"));
    RefPtr<MiniStatus> mini(new MiniStatus());
    // TestValue matches either the unit pointer or the unit's name.
    EXPECT_FALSE(mini->TestValue(Value("hero"))) << "no unit yet";
    ASSERT_TRUE(mini->SetValue(Value(static_cast<void*>(unit.Get()))));
    EXPECT_TRUE(mini->TestValue(Value("hero")));
    EXPECT_TRUE(mini->TestValue(Value(static_cast<void*>(unit.Get()))));
    // This name is exactly 16 characters, so a query that shares those 16 bytes matches, while a
    // 15-character prefix does not.
    unit->name = "sixteen_bytes_ab";
    EXPECT_TRUE(mini->TestValue(Value("sixteen_bytes_abcd"))) << "compared over 16 bytes";
    EXPECT_FALSE(mini->TestValue(Value("sixteen_bytes_a")));
    EXPECT_FALSE(mini->SetValue(Value(3)));
    unit->name = "hero";

    // Wheel down replaces the mini page with a Status page bound to the same unit. ApplyRemovals
    // carries out the pending removal of the mini page.
    ASSERT_EQ(mini->Paint(host.Device(), manager), S_OK);
    manager.AddWindow(mini.Get());
    MouseEvent up = tests::MakeEvent(MouseEventType::WheelUp, 10, 10);
    mini->OnMouse(manager, up);
    EXPECT_EQ(manager.FindWindow("Status"), nullptr) << "wheel up does nothing special";
    MouseEvent down = tests::MakeEvent(MouseEventType::WheelDown, 10, 10);
    EXPECT_TRUE(mini->OnMouse(manager, down));
    BaseWindow* page = manager.FindWindow("Status", Value(static_cast<void*>(unit.Get())));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(manager.IsOpen(mini.Get()));
    manager.ApplyRemovals();
}

} // namespace
} // namespace vorn2
