/*
 * Tests CommandWindow built from XML definitions. Window attributes set its class name, lock, size
 * and place, and each Plane becomes a button whose on and off flag lists decide its visibility
 * when the window is painted. A click runs the first enabled button under it: either a slash
 * command in the "probe" group, which logs the whole command and answers by whether token 1 is
 * "yes", or an event script. The window/comwnd slash command opens windows from definitions.
 * Further fixtures give the manager a factory of test windows, to show which windows ShowEquipment
 * and ShowUnitStatus open, tell or raise.
 */
#include "support/WindowTestSupport.h"

#include "base/Text.h"
#include "events/SlashCommand.h"
#include "platform/DataPath.h"
#include "ui/CommandWindow.h"
#include "ui/WindowCommands.h"
#include "xml/XmlNodeList.h"

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

using Names = std::vector<std::string>;

// Command windows on the fake host; the group "probe" logs its commands and
// answers whether token 1 is "yes".
class CommandWindowTest : public testing::Test, protected tests::WindowFixture {
protected:
    void SetUp() override
    {
        // Paint and Measure both use the "default" font to size label buttons.
        manager.Fonts().DefineFont("default", "MS Gothic", 14, "");
        host.engine.Slash().Register("probe", [this](const SlashCommand& command, EventHost&) {
            log.push_back(command.JoinFrom(0));
            return command.At(1) == "yes";
        });
        // Running Event/Menu.xml sets the flag 'menu', which the event-button click checks.
        host.scripts["Event/Menu.xml"] = "<Event flg='menu'/>";
    }

    RefPtr<CommandWindow> Make(const std::string& xml)
    {
        RefPtr<CommandWindow> window(new CommandWindow());
        // EXPECT rather than ASSERT, so a failed definition still returns the window.
        EXPECT_TRUE(window->SetDefinition(manager, tests::ParseXml(xml)));
        return window;
    }
    // Paints, which tests the buttons' flags and sizes them.
    void Paint(CommandWindow& window)
    {
        // Each Paint starts without the earlier render texture.
        window.renderTexture.Release();
        ASSERT_EQ(window.Paint(host.Device(), manager), S_OK);
    }
    Rect Hover(CommandWindow& window, int rx, int ry)
    {
        Rect rect;
        // Fills rect with the highlighted button's rectangle. When no button is under the point,
        // right stays 0.
        window.GetHoverRect(rect, manager, rx, ry);
        return rect;
    }
};

TEST_F(CommandWindowTest, DefinitionGivesKindLockAndPlace)
{
    RefPtr<CommandWindow> unnamed = Make("<Window w='200' h='100' x='50' y='100'/>");
    EXPECT_STREQ(unnamed->ClassName(), "CommandWindow");
    EXPECT_TRUE(unnamed->closable);
    EXPECT_TRUE(unnamed->draggable);
    EXPECT_FALSE(unnamed->autoPlace);
    EXPECT_EQ(unnamed->width, 200);
    // The XML's x='50' and y='100' are not what decides the place: it comes out as (640-200)/2 =
    // 220 and 480-100 = 380.
    EXPECT_EQ(unnamed->x, 220) << "half the free width of 640";
    EXPECT_EQ(unnamed->y, 380) << "all the free height of 480";

    // The name becomes the class name. lock='1' clears closable and draggable and turns on
    // autoPlace.
    RefPtr<CommandWindow> locked = Make("<Window name='Menu' lock='1' w='100' h='50'/>");
    EXPECT_STREQ(locked->ClassName(), "Menu");
    EXPECT_FALSE(locked->closable);
    EXPECT_FALSE(locked->draggable);
    EXPECT_TRUE(locked->autoPlace) << "keeps its relative place on a resize";

    // An empty node, no stored definition and an unknown definition name each fail.
    CommandWindow empty;
    EXPECT_FALSE(empty.SetDefinition(manager, XmlNode()));
    EXPECT_FALSE(empty.ApplyDefinition(manager));
    EXPECT_FALSE(empty.SetDefinitionByName(manager, "Missing"));
}

TEST_F(CommandWindowTest, FlagsDecideWhichButtonsShow)
{
    RefPtr<CommandWindow> window = Make("<Window w='200' h='200'>"
                                        "<Plane name='plain' x='0' y='0' w='10' h='10' com='probe/yes'/>"
                                        "<Plane name='both' x='0' y='20' w='10' h='10' com='probe/yes' on='a/b'/>"
                                        "<Plane name='notc' x='0' y='40' w='10' h='10' com='probe/yes' off='c'/>"
                                        "</Window>");
    struct Case {
        bool a, b, c;
        std::vector<bool> visible;
    };
    // "plain" always shows. "both" needs a and b together, since a alone leaves it hidden. "notc"
    // hides only while c is set.
    const Case cases[] = {
        {false, false, false, {true, false, true}},
        {true, false, false, {true, false, true}},
        {true, true, false, {true, true, true}},
        {true, true, true, {true, true, false}},
    };
    for (const Case& c : cases) {
        host.game.SetFlag("a", c.a);
        host.game.SetFlag("b", c.b);
        host.game.SetFlag("c", c.c);
        Paint(*window);
        std::vector<bool> visible;
        for (const CommandButton& button : window->Buttons())
            visible.push_back(button.visible);
        EXPECT_EQ(visible, c.visible) << c.a << c.b << c.c;
    }
    host.game.SetFlag("c", false);
    // (5, 45) falls inside notc's 40..50 rows. It stays hidden until the next Paint, so the click
    // returns false, then true because probe/yes answers yes.
    EXPECT_FALSE(window->OnLeftClick(5, 45)) << "visibility changes only with a repaint";
    Paint(*window);
    EXPECT_TRUE(window->OnLeftClick(5, 45));
}

TEST_F(CommandWindowTest, LabelSizesAndNegativeWidths)
{
    RefPtr<CommandWindow> window = Make("<Window w='300' h='200'>"
                                        "<Plane name='Start the game' x='10' y='20' w='0' h='0' com='probe/yes'/>"
                                        "<Plane name='Back' x='50' y='100' w='-40' h='-12' com='probe/yes'/>"
                                        "</Window>");
    Rect measured;
    manager.Fonts().Measure(measured, "default", "Start the game");
    ASSERT_GT(measured.Width(), 0);
    // w='0' h='0' asks for the measured text size, filled in only by Paint.
    EXPECT_EQ(window->Buttons()[0].rect.Width(), 0) << "sized when painted";
    Paint(*window);
    const Rect& label = window->Buttons()[0].rect;
    EXPECT_EQ(label.left, 10);
    EXPECT_EQ(label.top, 20);
    EXPECT_EQ(label.Width(), measured.Width());
    EXPECT_EQ(label.Height(), measured.Height());
    const Rect& back = window->Buttons()[1].rect;
    EXPECT_EQ(back.left, 50);
    // The minus sign is dropped: w='-40' gives right 50+40 = 90, and h='-12' gives bottom 100+12 =
    // 112.
    EXPECT_EQ(back.right, 90) << "40 pixels to the right of x";
    EXPECT_EQ(back.bottom, 112);
}

// In the sample's menus every label button has its own rectangle, so that
// all labels are centred alike; a label sized to its text would stand at
// its button's left edge, out of line with the others.
TEST_F(CommandWindowTest, TheSampleMenusGiveEveryLabelButtonItsRectangle)
{
    const std::filesystem::path before = GameFolder();
    SetGameFolder(VORN2_SOURCE_DIR "/game");
    XmlNode root;
    const HRESULT loaded = root.Load("System/WindowDefine.xml");
    // The old folder is restored before the ASSERT, because a failed ASSERT returns at once and
    // would otherwise leave the game folder pointing at the sample.
    SetGameFolder(before);
    ASSERT_EQ(loaded, S_OK);
    XmlNodeList windows;
    ASSERT_EQ(windows.Select(root, "Window"), S_OK);
    int labels = 0;
    for (int w = 0; w < windows.Count(); ++w) {
        XmlNodeList planes;
        // A window whose Plane selection fails is skipped.
        if (FAILED(planes.Select(windows.Item(w), "Plane")))
            continue;
        for (int p = 0; p < planes.Count(); ++p) {
            const XmlNode plane = planes.Item(p);
            // Only named buttons without a texture are label buttons that must give a nonzero w
            // and h.
            const bool button = plane.HasAttr("com") || plane.HasAttr("event");
            if (!button || plane.GetAttr("name").empty() || plane.HasAttr("tex"))
                continue;
            // The name is converted from Cp932 so the trace prints readable text.
            SCOPED_TRACE(windows.Item(w).GetAttr("name") + " " + Cp932ToUtf8(plane.GetAttr("name")));
            EXPECT_NE(plane.GetAttrInt("w"), 0);
            EXPECT_NE(plane.GetAttrInt("h"), 0);
            ++labels;
        }
    }
    // At least five checks guard against a selection that finds nothing and passes vacuously.
    EXPECT_GE(labels, 5);
}

TEST_F(CommandWindowTest, ClicksRunTheFirstEnabledButtonsCommandAndEvent)
{
    RefPtr<CommandWindow> window = Make("<Window w='300' h='200'>"
                                        "<Plane name='inert' x='0' y='0' w='100' h='100'/>"
                                        "<Plane name='first' x='10' y='10' w='50' h='50' com='probe/no/first'/>"
                                        "<Plane name='second' x='30' y='30' w='50' h='50' com='probe/yes/second'/>"
                                        "<Plane name='event' x='0' y='120' w='50' h='20' event='Event/Menu.xml'/>"
                                        "<Plane name='both' x='100' y='120' w='50' h='20' com='probe/no'"
                                        " event='Event/Missing.xml'/>"
                                        "</Window>");
    // Painting first makes the buttons visible, because visibility changes only with a paint.
    Paint(*window);
    manager.AddWindow(window.Get());

    EXPECT_FALSE(window->OnLeftClick(5, 5)) << "an inert button takes no click";
    EXPECT_EQ(Hover(*window, 5, 5).right, 0) << "nor highlights";
    EXPECT_TRUE(log.empty());

    // (40, 40) lies inside both first (10..60) and second (30..80). Only first runs, and its "no"
    // becomes the result.
    EXPECT_FALSE(window->OnLeftClick(40, 40)) << "the first button's answer";
    EXPECT_EQ(log, Names{"probe/no/first"}) << "only the first of two overlapping buttons";
    EXPECT_EQ(Hover(*window, 40, 40).left, 10);
    log.clear();
    // (70, 70) lies only inside second, which answers yes.
    EXPECT_TRUE(window->OnLeftClick(70, 70));
    EXPECT_EQ(log, Names{"probe/yes/second"});

    EXPECT_TRUE(window->OnLeftClick(10, 125));
    EXPECT_TRUE(host.game.TestFlag("menu"));
    log.clear();
    // Neither the refused command nor the missing event file counts as handled.
    EXPECT_FALSE(window->OnLeftClick(110, 125)) << "a command refused and an event that does not run";
    EXPECT_EQ(log, Names{"probe/no"});
    EXPECT_TRUE(manager.IsOpen(window.Get())) << "a click leaves the window open";

    std::vector<WindowPart> parts;
    window->DescribeParts(manager, parts);
    // Four of the five planes; each part's rectangle is moved by the window's x.
    ASSERT_EQ(parts.size(), 4u) << "the inert button is no part";
    EXPECT_EQ(parts[0].label, "first");
    EXPECT_EQ(parts[0].rect.left, window->x + 10);
}

TEST_F(CommandWindowTest, ComwndBuildsFromTheDefinitionOnceAndRaisesIt)
{
    Define("<WindowDefine><Window name='Menu' x='0' y='0' w='120' h='80'>"
           "<Plane name='Go' x='8' y='8' w='60' h='20' com='probe/yes'/></Window></WindowDefine>");
    // An unknown name and a missing name both fail.
    EXPECT_FALSE(Slash("window/comwnd/Missing"));
    EXPECT_FALSE(Slash("window/comwnd"));
    EXPECT_TRUE(Slash("window/comwnd/Menu"));
    RefPtr<tests::TestWindow> other = Open("Other");
    EXPECT_TRUE(Slash("window/comwnd/Menu"));
    // The second comwnd finds the open Menu and moves it to the front instead of building it
    // again.
    EXPECT_EQ(Order(), (Names{"Menu", "Other"})) << "raised, not opened twice";
    auto* menu = dynamic_cast<CommandWindow*>(manager.FindWindow("Menu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->width, 120);
    ASSERT_EQ(menu->Buttons().size(), 1u);
    EXPECT_TRUE(Slash("window/close/Menu"));

    // An unnamed definition opens under the class name "CommandWindow".
    EXPECT_TRUE(manager.OpenCommandWindow(tests::ParseXml("<Window w='50' h='50'/>")));
    EXPECT_NE(manager.FindWindow("CommandWindow"), nullptr);
}

} // namespace
} // namespace vorn2

namespace vorn2 {
namespace {

// The equipment screen of a member opened from another window.
class ShowEquipmentTest : public testing::Test, protected tests::WindowFixture {
protected:
    void SetUp() override
    {
        // Every kind the manager opens becomes a TestWindow that logs and keeps the values it is
        // given.
        manager.SetFactory([this](std::string_view kind) -> RefPtr<BaseWindow> {
            return RefPtr<BaseWindow>(new tests::TestWindow(std::string(kind), 0, &log));
        });
        host.game.LoadConfig(tests::ParseXml("<GameData maxpaty='4' maxmember='4'/>"));
        // "hero" has id 1, which ShowEquipment(manager, 1) later resolves to the same member.
        host.services.persons["hero"] = 1;
        MemberRecord hero;
        // strncpy copies at most sizeof pason bytes into the fixed buffer.
        std::strncpy(hero.pason, "hero", sizeof hero.pason);
        ASSERT_TRUE(host.game.AddMember(hero, true)) << "party 0 and the ex party";
        ASSERT_EQ(host.game.FindPatyOf("hero"), 0);
    }
    Names Values(const char* kind)
    {
        auto* window = dynamic_cast<tests::TestWindow*>(manager.FindWindow(kind));
        // "(closed)" marks a kind with no open window.
        return window ? window->values : Names{"(closed)"};
    }
};

TEST_F(ShowEquipmentTest, TheOpenListsFollowTheMemberAndEqStatusShowsIt)
{
    EXPECT_FALSE(ShowEquipmentByName(manager, "nobody"));
    EXPECT_EQ(Values("EqStatus"), Names{"(closed)"}) << "nothing opens for a stranger";

    // ItemList and PatyEdit are opened first so the test can see what already-open lists receive.
    manager.ShowWindow("ItemList", Value());
    manager.ShowWindow("PatyEdit", Value());
    ASSERT_TRUE(ShowEquipmentByName(manager, "hero"));
    MemberRecord hero;
    ASSERT_TRUE(host.game.GetMember("hero", hero));
    // The item list receives the member's equip types. Party edit receives the party index "0".
    EXPECT_EQ(Values("ItemList"), Names{hero.GetEquipTypes(host.game.Services())});
    EXPECT_EQ(Values("ShopList"), Names{"(closed)"}) << "only open lists are told";
    EXPECT_EQ(Values("PatyEdit"), Names{"0"}) << "party 0 is a party";
    EXPECT_EQ(Values("EqStatus"), Names{"hero"});

    ASSERT_TRUE(ShowEquipment(manager, 1));
    // The existing EqStatus is given the member again, not replaced.
    EXPECT_EQ(Values("EqStatus"), (Names{"hero", "hero"})) << "the open one is reused";
}

} // namespace
} // namespace vorn2

namespace vorn2 {
namespace {

// The units report the same id, name and change count, so only their addresses tell them apart.
class StubUnit : public WindowUnit {
public:
    int Id() const override { return 1; }
    std::string PersonName() const override { return "stub"; }
    uint32_t ChangeCount() const override { return 0; }
};

// A status window that tells units apart by their address.
class UnitWindow : public tests::TestWindow {
public:
    using TestWindow::TestWindow;
    // Stores the unit pointer, so TestValue matches only a Value holding that same address.
    bool SetValue(const Value& value) override { return value.ToPointer(unit); }
    bool TestValue(const Value& value) override
    {
        void* other = nullptr;
        return value.ToPointer(other) && other == unit;
    }
    void* unit = nullptr;
};

class UnitStatusTest : public testing::Test, protected tests::WindowFixture {
protected:
    void SetUp() override
    {
        manager.SetFactory([this](std::string_view kind) -> RefPtr<BaseWindow> {
            return RefPtr<BaseWindow>(new UnitWindow(std::string(kind), 0, &log));
        });
    }
    RefPtr<StubUnit> a{new StubUnit()}, b{new StubUnit()}, c{new StubUnit()};
};

TEST_F(UnitStatusTest, TheWindowShowingTheUnitIsRaisedElseAStatusOpens)
{
    ASSERT_TRUE(ShowUnitStatus(manager, a.Get()));
    ASSERT_TRUE(ShowUnitStatus(manager, b.Get()));
    EXPECT_EQ(Order(), (Names{"Status", "Status"})) << "one window per unit";
    ASSERT_TRUE(ShowUnitStatus(manager, a.Get()));
    auto* front = dynamic_cast<UnitWindow*>(manager.OpenWindows().front().Get());
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->unit, a.Get()) << "raised, not opened again";
    EXPECT_EQ(Order().size(), 2u);

    // A MiniStatus showing c is opened directly, so the ShowUnitStatus call below finds it instead
    // of opening a Status.
    manager.NewWindow("MiniStatus", Value(static_cast<void*>(c.Get())));
    Open("Other");
    ASSERT_TRUE(ShowUnitStatus(manager, c.Get()));
    // The MiniStatus was raised to the front, and no third Status opened.
    EXPECT_EQ(Order(), (Names{"MiniStatus", "Other", "Status", "Status"})) << "the mini status serves";
}

} // namespace
} // namespace vorn2
