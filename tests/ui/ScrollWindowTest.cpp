/*
 * Checks ScrollArea arithmetic (wheel step, clamped position, bar clicks and hit testing), the
 * ScrollKeeper restore, and how ScrollWindow keeps textures and routes mouse input. SetUp gives
 * the fake host three 12 x 12 planes named scr_top, scr_bar and scr_bottom. AreaWithBar draws the
 * bar once so the area has looked those planes up. Only after that does BarWidth report 12 and the
 * bar column take part in clicks and HitTest.
 */
#include "support/WindowTestSupport.h"

#include "ui/ScrollWindow.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

// An area whose bar planes have been looked up: 12 pixels wide.
ScrollArea AreaWithBar(const Rect& view, int content, tests::FakeWindowHost& host)
{
    ScrollArea area;
    area.Init(view, content);
    Canvas idle;
    // Drawing into a canvas that was never begun still looks up the bar planes; the result is
    // ignored.
    area.DrawBar(idle, host, 0, 0);
    return area;
}

class ScrollWindowTest : public testing::Test, protected tests::WindowFixture {
protected:
    void SetUp() override
    {
        for (const char* name : {"scr_top", "scr_bar", "scr_bottom"}) {
            TexRect plane;
            plane.w = plane.h = 12;
            host.planes[name] = plane;
        }
    }
};

TEST_F(ScrollWindowTest, WheelAndBarArithmetic)
{
    // The view is 100 x 100 at (10, 20) with 400 of content, so the position can range from 0 to
    // 400 - 100 = 300.
    ScrollArea area = AreaWithBar(Rect{10, 20, 110, 120}, 400, host);
    EXPECT_EQ(area.wheelStep, 25);
    EXPECT_TRUE(area.NeedsBar());
    EXPECT_EQ(area.BarWidth(), 12);
    EXPECT_TRUE(area.ScrollBy(1000));
    EXPECT_EQ(area.position, 300) << "at most content minus view";
    EXPECT_TRUE(area.ScrollBy(-1000));
    EXPECT_EQ(area.position, 0);

    struct Click {
        int y; // relative to the view's top
        int position;
    };
    // The clicked fraction of the content goes to the middle of the view.
    const Click clicks[] = {{0, 0}, {50, 150}, {60, 190}, {99, 300}};
    // The content position is 4 times the click's y, less half the view of 50, clamped to 0..300.
    // For example, y 60 gives 240 - 50 = 190, and y 99 gives 396 - 50 = 346, clamped to 300. The x
    // of 10 + 100 + 5 lands inside the bar column just right of the view.
    for (const Click& click : clicks) {
        MouseEvent press = tests::MakeEvent(MouseEventType::LeftDown, 0, 0);
        EXPECT_TRUE(area.OnMouse(press, 10 + 100 + 5, 20 + click.y)) << click.y;
        EXPECT_EQ(area.position, click.position) << click.y;
    }
    MouseEvent press = tests::MakeEvent(MouseEventType::LeftDown, 0, 0);
    // x 50 lies inside the view, so a press there is not a bar click and is not taken.
    EXPECT_FALSE(area.OnMouse(press, 50, 30)) << "inside the list, not the bar";
    MouseEvent drag = tests::MakeEvent(MouseEventType::Move, 0, 0);
    drag.leftDown = true;
    // A move at the bar's top with the left button held scrolls as a click would, to position 0.
    EXPECT_TRUE(area.OnMouse(drag, 110, 20));
    EXPECT_EQ(area.position, 0) << "moving with the left button held scrolls along the bar";
    drag.dragging = true;
    EXPECT_FALSE(area.OnMouse(drag, 110, 119)) << "not while a window is dragged";

    // The area spans the view plus the 12-pixel bar: 110 + 12 = 122 is the first column outside
    // it.
    EXPECT_TRUE(area.HitTest(121, 20)) << "the bar belongs to the area";
    EXPECT_FALSE(area.HitTest(122, 20));

    // A wheel step down from 0 adds wheelStep, giving 25.
    MouseEvent wheel = tests::MakeEvent(MouseEventType::WheelDown, 0, 0);
    EXPECT_TRUE(area.OnMouse(wheel, 50, 50));
    EXPECT_EQ(area.position, 25);
}

TEST_F(ScrollWindowTest, ContentThatFitsHasNoBarButStillTakesTheWheel)
{
    ScrollArea area = AreaWithBar(Rect{0, 0, 100, 100}, 100, host);
    EXPECT_FALSE(area.NeedsBar());
    // Content equal to the view leaves no room, so ScrollBy moves nothing and returns false.
    EXPECT_FALSE(area.ScrollBy(10));
    EXPECT_EQ(area.position, 0);
    MouseEvent wheel = tests::MakeEvent(MouseEventType::WheelUp, 0, 0);
    // The wheel is still consumed even though nothing can scroll.
    EXPECT_TRUE(area.OnMouse(wheel, 5, 5));
    EXPECT_FALSE(area.HitTest(100, 5)) << "no bar column";
    Canvas idle;
    EXPECT_EQ(area.DrawBar(idle, host, 0, 0), S_FALSE);

    ScrollArea tiny;
    // 15 of content in a 5-high view needs scrolling, so Init succeeds, yet wheelStep comes out 0.
    EXPECT_TRUE(tiny.Init(Rect{0, 0, 10, 5}, 15));
    EXPECT_EQ(tiny.wheelStep, 0);
    // Init with zero content returns false, and DrawBar on that area fails with E_FAIL rather than
    // S_FALSE.
    EXPECT_FALSE(tiny.Init(Rect{0, 0, 10, 5}, 0));
    EXPECT_EQ(tiny.DrawBar(idle, host, 0, 0), E_FAIL);
}

TEST_F(ScrollWindowTest, AKeeperReturnsToThePositionWithinTheNewContent)
{
    struct Case {
        int newContent;
        int position;
    };
    // The keeper is taken at position 120, and Init resets the position to 0. At scope exit the
    // keeper restores 120 clamped to the new maximum: 400 gives 120, 200 gives 200 - 100 = 100,
    // and 50 gives 0.
    const Case cases[] = {{400, 120}, {200, 100}, {50, 0}};
    for (const Case& c : cases) {
        ScrollArea area = AreaWithBar(Rect{0, 0, 100, 100}, 400, host);
        area.ScrollBy(120);
        {
            ScrollKeeper keeper(area);
            area.Init(Rect{0, 0, 100, 100}, c.newContent);
            EXPECT_EQ(area.position, 0);
        }
        EXPECT_EQ(area.position, c.position) << c.newContent;
    }
}

TEST_F(ScrollWindowTest, TexturesLiveUntilDiscardedAndTallListsFailClearly)
{
    RefPtr<ScrollWindow> window(new ScrollWindow());
    window->width = 200;
    window->height = 200;
    int index = window->AddArea();
    window->Area(index)->Init(Rect{0, 0, 100, 100}, 300);
    GfxDevice* device = host.Device();
    // The first PaintArea creates the area's texture; a second returns S_FALSE because nothing
    // changed.
    EXPECT_EQ(window->PaintArea(device, manager, index), S_OK);
    EXPECT_EQ(window->PaintArea(device, manager, index), S_FALSE) << "already painted";
    // Indexes past the end or negative fail, and ScrollPosition of a missing area falls back to 0.
    EXPECT_EQ(window->PaintArea(device, manager, 5), E_FAIL);
    EXPECT_EQ(window->PaintArea(device, manager, -1), E_FAIL);
    EXPECT_EQ(window->ScrollPosition(5), 0);

    // A repaint notification keeps both the area texture and the window's render texture, while a
    // discard notification drops both.
    window->Notify(device, manager, NotifyRepaint);
    EXPECT_TRUE(window->Area(index)->HasTexture()) << "a repaint keeps the list";
    EXPECT_FALSE(window->renderTexture.IsEmpty());
    window->Notify(device, manager, NotifyDiscard);
    EXPECT_FALSE(window->Area(index)->HasTexture());
    EXPECT_TRUE(window->renderTexture.IsEmpty());

    window->Area(index)->Init(Rect{0, 0, 100, 100}, 5000); // the device's largest texture is 4096
    // Content taller than the device allows is refused with E_INVALIDARG and leaves no texture.
    EXPECT_EQ(window->PaintArea(device, manager, index), E_INVALIDARG);
    EXPECT_FALSE(window->Area(index)->HasTexture());

    std::vector<WindowPart> parts;
    window->DescribeParts(manager, parts);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].name, "scroll");
}

TEST_F(ScrollWindowTest, TheWindowGivesWheelAndBarInputToItsAreasFirst)
{
    RefPtr<ScrollWindow> window(new ScrollWindow());
    window->x = 100;
    window->y = 100;
    window->width = window->height = 200;
    window->AddArea();
    *window->Area(0) = AreaWithBar(Rect{10, 10, 110, 110}, 400, host);
    manager.AddWindow(window.Get());
    // The wheel at (150, 150) falls inside the area's view, so the area scrolls by its step of 25.
    MouseEvent wheel = tests::MakeEvent(MouseEventType::WheelDown, 150, 150);
    EXPECT_TRUE(manager.DispatchMouse(wheel));
    EXPECT_EQ(window->ScrollPosition(0), 25);
    // (280, 280) is inside the 200 x 200 window but outside the area and its bar, so the event is
    // handled without scrolling.
    MouseEvent outside = tests::MakeEvent(MouseEventType::WheelDown, 280, 280);
    EXPECT_TRUE(manager.DispatchMouse(outside)) << "the window itself swallows it";
    EXPECT_EQ(window->ScrollPosition(0), 25);
}

} // namespace
} // namespace vorn2
