/*
 * Tests DragIcon: building it from a party member or an item and refusing unknown ones, starting a
 * right-button drag that captures the mouse, and dropping on the window under the cursor with
 * coordinates relative to that window. It also checks drawing, with item icons centred on the
 * cursor and member icons placed at it. Start and Release copy each event into host.mouse, and
 * Draw reads that state. Once dragging stops, Draw returns S_FALSE and the icon closes.
 */
#include "ui/DragIcon.h"

#include "support/PartyTestSupport.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

// A window that keeps what was dropped on it.
class DropTarget : public tests::TestWindow {
public:
    using TestWindow::TestWindow;
    // Accepts every drop and records the icon together with its drop point.
    bool OnDrop(DragIcon* icon) override
    {
        dropped = icon;
        dropX = icon->dropX;
        dropY = icon->dropY;
        return true;
    }
    RefPtr<DragIcon> dropped;
    // -1 means nothing was dropped.
    int dropX = -1;
    int dropY = -1;
};

class DragIconTest : public testing::Test, protected tests::PartyFixture {
protected:
    // A right press at (x, y) that starts the icon's drag, as the source window does.
    RefPtr<DragIcon> Start(RefPtr<DragIcon> icon, int px, int py)
    {
        MouseEvent press = tests::MakeEvent(MouseEventType::RightDown, px, py);
        EXPECT_TRUE(icon->StartDrag(manager, press));
        // StartDrag marks the press as a drag that began with RightDown.
        EXPECT_TRUE(press.dragging);
        EXPECT_EQ(press.dragStartType, MouseEventType::RightDown);
        host.mouse = press;
        return icon;
    }
    MouseEvent Release(int px, int py)
    {
        MouseEvent release = tests::MakeEvent(MouseEventType::DragEnd, px, py);
        // Built as a drag in progress, so the manager treats it as the end of the right drag that
        // Start began.
        release.dragging = true;
        release.dragStartType = MouseEventType::RightDown;
        manager.DispatchMouse(release);
        host.mouse = release;
        return release;
    }
};

TEST_F(DragIconTest, MemberAndItemIconsAndTheirRefusals)
{
    struct Case {
        const char* pason;
        bool known;
    };
    // "hero" draws as "brave", "rival" as its job's "hero"; "third" has only
    // the default job's character, which the canvas does not know here.
    resources.charas = {"brave"};
    // "rival" finds no known character, so SetMember refuses it and resets the kind.
    const Case cases[] = {{"hero", true}, {"rival", false}};
    for (const Case& c : cases) {
        RefPtr<DragIcon> icon(new DragIcon(0.0));
        MemberRecord record = host.world.Make(c.pason, "fighter", 3);
        // The true argument shows up as fromExParty on the icon.
        EXPECT_EQ(icon->SetMember(record, true, Services()), c.known) << c.pason;
        EXPECT_EQ(icon->kind, c.known ? DragIcon::KindMember : DragIcon::KindNone) << c.pason;
        if (c.known) {
            EXPECT_EQ(icon->label, "hero");
            EXPECT_TRUE(icon->fromExParty);
            EXPECT_EQ(icon->member.level, 3);
        }
    }

    struct ItemCase {
        int id;
        bool known;
        const char* label;
    };
    // Id 0 is the table's "nothing" item: it is no item to drag.
    const ItemCase items[] = {{2, true, "staff2"}, {0, false, ""}, {99, false, ""}};
    for (const ItemCase& c : items) {
        RefPtr<DragIcon> icon(new DragIcon(0.0));
        // The kind is preset to Member so the refused cases show SetItem resetting it to None.
        icon->kind = DragIcon::KindMember;
        EXPECT_EQ(icon->SetItem(c.id, host.world.items), c.known) << c.id;
        EXPECT_EQ(icon->kind, c.known ? DragIcon::KindItem : DragIcon::KindNone) << c.id;
        if (c.known) {
            EXPECT_EQ(icon->label, c.label);
            EXPECT_EQ(icon->itemRecord.ref.id, c.id);
        }
    }
}

TEST_F(DragIconTest, ReleaseDropsOnTheWindowUnderTheCursorAtItsOffset)
{
    RefPtr<DropTarget> left(new DropTarget("Left", 0, &log));
    left->SetPosition(10, 20);
    manager.AddWindow(left.Get());
    RefPtr<DropTarget> right(new DropTarget("Right", 0, &log));
    right->SetPosition(200, 100);
    manager.AddWindow(right.Get());

    RefPtr<DragIcon> icon(new DragIcon(0.0));
    ASSERT_TRUE(icon->SetItem(1, host.world.items));
    Start(icon, 30, 30);
    EXPECT_EQ(manager.Captured(), icon.Get());
    // The icon never takes a hit, so it cannot hide the target.
    icon->SetPosition(200, 100);
    icon->width = icon->height = 50;
    // The icon lies over Right, yet the hit test still returns Right.
    EXPECT_EQ(manager.WindowAt(230, 140), right.Get());

    MouseEvent release = Release(230, 140);
    EXPECT_EQ(right->dropped.Get(), icon.Get());
    // The offset inside Right: 230-200 = 30 and 140-100 = 40.
    EXPECT_EQ(right->dropX, 30);
    EXPECT_EQ(right->dropY, 40);
    EXPECT_EQ(left->dropped.Get(), nullptr);
    EXPECT_FALSE(release.dragging);
    EXPECT_EQ(manager.Captured(), nullptr);
    EXPECT_FALSE(manager.IsOpen(icon.Get())) << "the icon closes after the drop";
}

TEST_F(DragIconTest, ReleaseOverNoWindowDropsNothingAndCloses)
{
    RefPtr<DropTarget> target(new DropTarget("Target", 0, &log));
    manager.AddWindow(target.Get());
    RefPtr<DragIcon> icon(new DragIcon(0.0));
    ASSERT_TRUE(icon->SetMember(host.world.Make("hero", "fighter", 1), false, Services()));
    Start(icon, 50, 20);
    // (500, 400) lies over no window.
    MouseEvent release = Release(500, 400);
    EXPECT_EQ(target->dropped.Get(), nullptr);
    EXPECT_FALSE(release.dragging);
    EXPECT_FALSE(manager.IsOpen(icon.Get()));
    EXPECT_TRUE(Game().Roster().empty()) << "a drop on empty screen changes nothing";
}

TEST_F(DragIconTest, ItemIconIsCentredOnTheCursorAndClosesWhenTheDragStops)
{
    Canvas canvas;
    ASSERT_EQ(canvas.BeginBackBuffer(host.Device()), S_OK);
    RefPtr<DragIcon> icon(new DragIcon(0.0));
    ASSERT_TRUE(icon->SetItem(10, host.world.items));
    Start(icon, 300, 200);
    EXPECT_EQ(icon->Draw(canvas, manager), S_OK);
    EXPECT_GT(icon->width, 0);
    // Item icons are centred: x = 300 - width/2, y = 200 - height/2.
    EXPECT_EQ(icon->x, 300 - icon->width / 2);
    EXPECT_EQ(icon->y, 200 - icon->height / 2);

    RefPtr<DragIcon> member(new DragIcon(0.0));
    ASSERT_TRUE(member->SetMember(host.world.Make("hero", "fighter", 1), false, Services()));
    Start(member, 120, 80);
    member->Draw(canvas, manager);
    // Member icons put their top-left corner at the cursor.
    EXPECT_EQ(member->x, 120);
    EXPECT_EQ(member->y, 80);

    // Once the shared mouse state no longer drags, the next Draw returns S_FALSE and closes the
    // icon.
    host.mouse.dragging = false;
    EXPECT_EQ(icon->Draw(canvas, manager), S_FALSE);
    EXPECT_FALSE(manager.IsOpen(icon.Get()));
    canvas.End();
}

} // namespace
} // namespace vorn2
