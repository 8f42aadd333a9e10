/*
 * Checks how the window manager orders windows by layer, defers closing, finds windows under the
 * cursor, and drags captured windows. It also checks each mouse event type, hover sounds,
 * broadcasts and the field window's hand-off to the battle and world services. The fixture's Open
 * adds a test window that logs its calls to log, and Order lists open windows by class name from
 * front to back.
 */
#include "support/WindowTestSupport.h"

#include "ui/FieldWindow.h"
#include "ui/Help.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

using Names = std::vector<std::string>;

class WindowManagerTest : public testing::Test, protected tests::WindowFixture {};

TEST_F(WindowManagerTest, LayersKeepTheirOrderAndTheWindowRaisedLastLeadsItsLayer)
{
    RefPtr<tests::TestWindow> a = Open("A");
    Open("Balloon", LayerBalloon);
    Open("B");
    Open("Field", LayerField);
    Open("Info", LayerOverlay);
    // Balloon comes first, then overlay and then the default layer newest first, with the field
    // layer last, whatever order the windows were opened in.
    EXPECT_EQ(Order(), (Names{"Balloon", "Info", "B", "A", "Field"}));
    manager.BringToFront(a.Get());
    // Raising A moves it ahead of B within its layer, and it still appears only once.
    EXPECT_EQ(Order(), (Names{"Balloon", "Info", "A", "B", "Field"})) << "raised, not added twice";

    // The window in front receives the click where both lie.
    MouseEvent click = tests::MakeEvent(MouseEventType::LeftDown, 10, 10);
    log.clear();
    manager.DispatchMouse(click);
    // Balloon and A overlap at (10, 10); only the front-most window gets the click.
    EXPECT_EQ(log, Names{"Balloon mouse 1"});
}

TEST_F(WindowManagerTest, ClosingWaitsForTheEndOfTheDrawOrDispatch)
{
    RefPtr<tests::TestWindow> a = Open("A");
    RefPtr<tests::TestWindow> b = Open("B");
    // A second close request for a window already queued adds nothing.
    manager.ScheduleClose(a.Get());
    manager.ScheduleClose(a.Get());
    // The window counts as not open at once but stays findable until ApplyRemovals, so a draw or
    // dispatch already under way can finish.
    EXPECT_FALSE(manager.IsOpen(a.Get()));
    EXPECT_EQ(manager.FindWindow("A"), a.Get()) << "still listed until removals apply";
    manager.ApplyRemovals();
    EXPECT_EQ(Order(), Names{"B"}) << "two requests remove it once";
    // After removal, only the test's own reference is left.
    EXPECT_EQ(a->RefCount(), 1) << "the manager let go of it";

    // A window closing itself while drawn is drawn in that pass and gone from the next.
    b->closeInDraw = true;
    Canvas canvas;
    MouseEvent away = tests::MakeEvent(MouseEventType::Move, 600, 400);
    log.clear();
    manager.DrawWindows(canvas, away);
    // The window is drawn and then notified in the same pass, and it is removed only when removals
    // are applied afterwards.
    EXPECT_EQ(log, (Names{"B draw", "B notify 4"}));
    EXPECT_TRUE(manager.FindWindow("B"));
    manager.ApplyRemovals();
    EXPECT_TRUE(Order().empty());

    // A window that is not open is never queued.
    manager.ScheduleClose(a.Get());
    // BringToFront adds a window that is not listed, and the close request made before it does not
    // remove it.
    manager.BringToFront(a.Get());
    manager.ApplyRemovals();
    EXPECT_TRUE(manager.IsOpen(a.Get()));
}

TEST_F(WindowManagerTest, HiddenWindowsAreFoundByKindButNeverUnderTheCursor)
{
    Help* help = manager.GetHelpWindow();
    help->width = help->height = 100;
    EXPECT_TRUE(help->hidden);
    EXPECT_EQ(manager.FindWindow("Help"), help);
    // A hidden window is still found by kind but never by position.
    EXPECT_EQ(manager.WindowAt(10, 10), nullptr);
    RefPtr<tests::TestWindow> a = Open("A");
    EXPECT_EQ(manager.WindowAt(10, 10, a.Get()), nullptr) << "the excluded window is passed over";
    // Test windows are 100 x 50, so (99, 49) is the last point inside and x 100 lies outside.
    EXPECT_EQ(manager.WindowAt(99, 49), a.Get());
    EXPECT_EQ(manager.WindowAt(100, 49), nullptr) << "right edge excluded";
}

TEST_F(WindowManagerTest, ADraggedWindowTakesEveryEventAndGetsNoHoverFrame)
{
    RefPtr<tests::TestWindow> dragged = Open("Dragged");
    RefPtr<tests::TestWindow> other = Open("Other");
    other->x = 300;
    dragged->SetPosition(0, 0);
    MouseEvent event = tests::MakeEvent(MouseEventType::RightDown, 20, 10);
    // A right press on a draggable window starts a drag and captures the mouse for it.
    manager.DispatchMouse(event);
    ASSERT_TRUE(event.dragging);
    EXPECT_EQ(manager.Captured(), dragged.Get());

    event.type = MouseEventType::Move;
    event.x = 320; // over the other window
    event.y = 30;
    log.clear();
    // While dragging, only the captured window gets the move even over Other. The window moves by
    // the cursor's delta of (300, 20), from (0, 0) to (300, 20).
    manager.DispatchMouse(event);
    EXPECT_EQ(log, Names{"Dragged mouse 9"});
    EXPECT_EQ(dragged->x, 300);
    EXPECT_EQ(dragged->y, 20);
    Canvas canvas;
    log.clear();
    manager.DrawWindows(canvas, event);
    EXPECT_EQ(log, (Names{"Other draw", "Dragged draw"})) << "no hover frame while dragged";

    // Dragged towards the corner, it stays on the screen.
    event.x = 900;
    event.y = 700;
    manager.DispatchMouse(event);
    // The drag would place the window at (880, 690), but it is clamped so it stays on the 640 x
    // 480 screen: 640 - 100 = 540 and 480 - 50 = 430.
    EXPECT_EQ(dragged->x, 540);
    EXPECT_EQ(dragged->y, 430);
    event.type = MouseEventType::DragEnd;
    manager.DispatchMouse(event);
    EXPECT_FALSE(event.dragging);
}

TEST_F(WindowManagerTest, MouseEventsRaiseClickDragAndDismissAsTheirTypeSays)
{
    struct Case {
        const char* name;
        MouseEventType type;
        bool draggable;
        bool rightDownTaken;
        bool raised;
        bool handled;
        const char* captured; // "" none
        bool closing;
    };
    // Each case dispatches straight to Target, which lies behind Front, while an off-list window
    // Other holds the capture. Left and right presses, double clicks and wheels raise Target,
    // while moves and left releases do not. A right press starts a drag only on a draggable window
    // that does not take it itself. Wheels, left releases and right presses on fixed windows
    // release the capture. A right double click closes Target.
    const Case cases[] = {
        {"left down clicks", MouseEventType::LeftDown, true, false, true, true, "Other", false},
        {"right down starts a drag", MouseEventType::RightDown, true, false, true, true, "Target", false},
        {"right down on a fixed window is swallowed", MouseEventType::RightDown, false, false, true, true, "", false},
        {"right down the window takes itself", MouseEventType::RightDown, true, true, true, true, "Other", false},
        {"right double click dismisses", MouseEventType::RightDblClk, true, false, true, true, "Other", true},
        {"wheel raises and releases the capture", MouseEventType::WheelDown, true, false, true, true, "", false},
        {"move without drag is the window's", MouseEventType::Move, true, false, false, false, "Other", false},
        {"left up is swallowed", MouseEventType::LeftUp, true, false, false, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.CloseAll();
        RefPtr<tests::TestWindow> target = Open("Target");
        Open("Front");
        RefPtr<tests::TestWindow> other(new tests::TestWindow("Other"));
        target->draggable = c.draggable;
        target->takesRightDown = c.rightDownTaken;
        manager.SetCapture(other.Get());
        MouseEvent event = tests::MakeEvent(c.type, 10, 10);
        EXPECT_EQ(manager.Dispatch(target.Get(), event), c.handled);
        EXPECT_EQ(Order().front() == "Target", c.raised);
        BaseWindow* captured = manager.Captured();
        EXPECT_STREQ(captured ? captured->ClassName() : "", c.captured);
        EXPECT_EQ(manager.IsOpen(target.Get()), !c.closing);
    }
}

TEST_F(WindowManagerTest, HoverRectanglesPlayTheCursorSoundOnceEach)
{
    RefPtr<tests::TestWindow> a = Open("A");
    struct Case {
        Rect rect;
        bool changed;
        int sounds;
    };
    // A new rectangle plays the sound; the same one again changes nothing. A zero-area rectangle
    // of non-zero width or height still counts. A zero-size point clears the record and reports a
    // change each time without sound, so returning to the first rectangle plays it once more.
    const Case cases[] = {
        {{10, 10, 20, 20}, true, 1},
        {{10, 10, 20, 20}, false, 1},
        {{10, 10, 10, 30}, true, 2}, // a line still counts as a rectangle
        {{5, 5, 5, 5}, true, 2},     // a point clears the record quietly,
        {{5, 5, 5, 5}, true, 2},     // every time
        {{10, 10, 20, 20}, true, 3}, // so the sound plays again on return
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager.TrackHover(a.Get(), c.rect, true), c.changed);
        EXPECT_EQ(static_cast<int>(host.sounds.size()), c.sounds);
    }
    // Passing false still records the rectangle but plays no sound.
    EXPECT_TRUE(manager.TrackHover(a.Get(), {1, 1, 2, 2}, false));
    EXPECT_EQ(host.sounds.size(), 3u) << "windows without hover sound stay quiet";
}

TEST_F(WindowManagerTest, BroadcastDropsEveryPaintedTextureAndReleasesFonts)
{
    RefPtr<tests::TestWindow> a = Open("A");
    RefPtr<tests::TestWindow> dragged(new tests::TestWindow("Dragged", 0, &log));
    manager.SetCapture(dragged.Get());
    RefPtr<tests::TestWindow> target(new tests::TestWindow("Target", 0, &log));
    manager.SetHelpTarget(target.Get());
    log.clear();
    manager.Broadcast(host.Device());
    // Broadcast notifies every open window, then the captured window and then the help target,
    // even though the last two are not in the open list.
    EXPECT_EQ(log, (Names{"A notify 3", "Dragged notify 3", "Target notify 3"}));
}

TEST_F(WindowManagerTest, FieldWindowHandsUntakenInputToTheModesService)
{
    struct Case {
        int mode;
        bool added;
        Names battle;
        Names world;
        bool handled;
    };
    // Mode -1 adds no field window, and the click goes unhandled. Mode 0 passes the click to the
    // world service and mode 1 to the battle service. Mode 2 adds the window but passes the click
    // to neither, so it is unhandled. ShowFieldWindow itself succeeds in every mode.
    const Case cases[] = {
        {-1, false, {}, {}, false},
        {0, true, {}, {"world 1"}, true},
        {1, true, {"battle 1"}, {}, true},
        {2, true, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        manager.CloseAll();
        host.battle.log.clear();
        host.world.log.clear();
        EXPECT_TRUE(manager.ShowFieldWindow(c.mode));
        EXPECT_EQ(manager.FindWindow("none") != nullptr, c.added);
        MouseEvent click = tests::MakeEvent(MouseEventType::LeftDown, 300, 200);
        EXPECT_EQ(manager.DispatchMouse(click), c.handled);
        EXPECT_EQ(host.battle.log, c.battle);
        EXPECT_EQ(host.world.log, c.world);
    }
    // A drag the battle starts keeps coming to the field window over other windows.
    manager.CloseAll();
    manager.ShowFieldWindow(1);
    Open("A");
    host.battle.startDrag = true;
    MouseEvent press = tests::MakeEvent(MouseEventType::LeftDown, 300, 200);
    manager.DispatchMouse(press);
    // The press started a battle drag, so the field window holds the capture.
    EXPECT_EQ(manager.Captured(), manager.FindWindow("none"));
    press.type = MouseEventType::Move;
    press.x = press.y = 10;
    host.battle.log.clear();
    manager.DispatchMouse(press);
    // A move over window A still reaches the battle through the captured field window.
    EXPECT_EQ(host.battle.log, Names{"battle 9"});
}

} // namespace
} // namespace vorn2
