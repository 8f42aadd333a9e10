/*
 * Exercises the caption-style windows: the Powered credit panel, TitleWindow and its intro
 * effects, ResultWindow lines, the Timer bar and the Tutorial balloon. Each test drives a window
 * through the shared WindowFixture. It sets host.now to move the clock, then calls Draw or Paint
 * so the window lays itself out or closes once its life runs out. SetUp defines the msg and title
 * fonts and opens a back-buffer canvas that the Draw calls need, and TearDown ends it. Most tests
 * are table driven, and each row is traced through one static or member call.
 */
#include "support/WindowTestSupport.h"

#include "ui/messages/Powered.h"
#include "ui/messages/ResultWindow.h"
#include "ui/displays/Timer.h"
#include "ui/messages/TitleWindow.h"
#include "ui/messages/Tutorial.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace vorn2 {
namespace {

// Flattens a Rect into its four edges, so a whole rectangle compares in one EXPECT_EQ and prints
// readably when it fails.
std::array<int, 4> EdgesOf(const Rect& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

class CaptionWindowsTest : public testing::Test, protected tests::WindowFixture {
protected:
    void SetUp() override
    {
        manager.Fonts().DefineFont("msg", "MS Gothic", 16, "");
        manager.Fonts().DefineFont("title", "MS Gothic", 24, "");
        // Every Draw in these tests renders into this canvas, which stays open for the whole test
        // and is ended once in TearDown.
        canvas.BeginBackBuffer(host.Device());
    }
    void TearDown() override { canvas.End(); }

    Canvas canvas;
};

TEST_F(CaptionWindowsTest, PoweredFadesInAndOut)
{
    struct Case {
        double life;
        double elapsed;
        float alpha;
    };
    // The rows fit a 500 ms ramp. With life 1000, 250 ms in gives 250 / 500 = 0.5, and 999 ms in
    // leaves 1 ms, so 1 / 500 = 0.002. A 300 ms life is already fading at the start, 300 / 500 =
    // 0.6. A life of zero or below never fades out, so the ramp holds at 1.
    const Case cases[] = {
        {1000, 0, 0.0f},   {1000, 250, 0.5f}, {1000, 500, 1.0f}, {1000, 750, 0.5f}, {1000, 999, 0.002f},
        {300, 0, 0.6f},    {300, 150, 0.3f},  {0, 5000, 1.0f},   {-1, 250, 0.5f},   {0, 100000, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Powered::AlphaAt(c.elapsed, c.life), c.alpha, 1e-4) << c.life << " at " << c.elapsed;
}

TEST_F(CaptionWindowsTest, PoweredClosesAtItsLifeAndLetsClicksThrough)
{
    // Shown at 100 with a life of 1000, the panel must still be open at 1099 and gone at 1100,
    // once the full 1000 ms have passed.
    host.now = 100;
    ASSERT_TRUE(manager.ShowPowered(
        tests::ParseXml("<Powered x='50' y='10' w='200' h='40' life='1000'><Tag msg='Powered by'/><Tag/></Powered>")));
    auto* panel = static_cast<Powered*>(manager.FindWindow("Powered"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Tags().size(), 1u) << "a tag without tex and msg is left out";
    EXPECT_EQ(panel->layer, LayerCaption);
    // A caption panel answers no hit test, so clicks reach the windows beneath it.
    EXPECT_FALSE(panel->HitTest(panel->x + 1, panel->y + 1));
    host.now = 1099;
    panel->Draw(canvas, manager);
    EXPECT_TRUE(manager.IsOpen(panel));
    host.now = 1100;
    panel->Draw(canvas, manager);
    EXPECT_FALSE(manager.IsOpen(panel));
    // Its only tag is empty, so no tag is left and the panel is refused.
    EXPECT_FALSE(manager.ShowPowered(tests::ParseXml("<Powered w='10' h='10'><Tag/></Powered>")));
}

TEST_F(CaptionWindowsTest, TitleLifeAndEffects)
{
    struct Case {
        const char* attributes;
        double life;
        int effect;
    };
    // A missing or zero life falls back to 3000, and a negative one is kept as given. The name old
    // is accepted as slash, and an unknown name such as sideways falls back to the label effect.
    const Case cases[] = {
        {"", 3000, TitleWindow::EffectLabel},
        {"life='0'", 3000, TitleWindow::EffectLabel},
        {"life='-1'", -1, TitleWindow::EffectLabel},
        {"life='1500' show='old'", 1500, TitleWindow::EffectSlash},
        {"show='slash'", 3000, TitleWindow::EffectSlash},
        {"show='slit'", 3000, TitleWindow::EffectSlit},
        {"show='fall'", 3000, TitleWindow::EffectFall},
        {"show='none'", 3000, TitleWindow::EffectNone},
        {"show='sideways'", 3000, TitleWindow::EffectLabel},
    };
    for (const Case& c : cases) {
        RefPtr<TitleWindow> title(new TitleWindow(manager));
        ASSERT_TRUE(title->ReadElement(tests::ParseXml(std::string("<Title msg='Act I' ") + c.attributes + "/>")));
        EXPECT_EQ(title->Life(), c.life) << c.attributes;
        EXPECT_EQ(title->EffectNumber(), c.effect) << c.attributes;
    }
    // The check passes only if all nine numbers 0 to 8 come up in the 400 draws and no other
    // number does.
    std::set<int> picked;
    for (int i = 0; i < 400; ++i)
        picked.insert(TitleWindow::EffectByName("random"));
    EXPECT_EQ(picked, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    RefPtr<TitleWindow> empty(new TitleWindow(manager));
    // A title with no attributes at all is refused.
    EXPECT_FALSE(empty->ReadElement(tests::ParseXml("<Title/>")));
}

TEST_F(CaptionWindowsTest, TitleWithoutLifeStaysAndAWaitingOneBlocksUntilAClick)
{
    // A negative life keeps the title open, so even at 1e7 ms the Draw below leaves it open, and
    // it does not block input.
    ASSERT_TRUE(manager.ShowTitle(tests::ParseXml("<Title msg='Forever' life='-5'/>")));
    auto* lasting = static_cast<TitleWindow*>(manager.FindWindow("TitleWindow"));
    EXPECT_FALSE(manager.HasBlocking());
    EXPECT_FALSE(lasting->HitTest(lasting->x, lasting->y)) << "clicks pass through a title that does not wait";
    host.now = 1e7;
    lasting->Draw(canvas, manager);
    EXPECT_TRUE(manager.IsOpen(lasting));
    // CloseAll removes the lasting title, so the FindWindow below returns the waiting one.
    manager.CloseAll();

    host.now = 0;
    // wait='1' makes the title blocking and raises the battle pause count to 1.
    ASSERT_TRUE(manager.ShowTitle(tests::ParseXml("<Title msg='Wait' wait='1' life='2000'/>")));
    EXPECT_TRUE(manager.HasBlocking());
    EXPECT_EQ(host.battle.pause.load(), 1);
    auto* waiting = static_cast<TitleWindow*>(manager.FindWindow("TitleWindow"));
    // Shown at 0 with life 2000, so at 2001 its life is spent and Draw closes it.
    host.now = 2001;
    waiting->Draw(canvas, manager);
    EXPECT_FALSE(manager.IsOpen(waiting)) << "its life ended";
    EXPECT_EQ(host.refreshes, 1) << "an input refresh lets the queue go on";
}

TEST_F(CaptionWindowsTest, TitleIsAsLargeAsItsTextAndImage)
{
    std::shared_ptr<GfxTexture> picture;
    host.device->CreateTexture(40, 90, GfxFormat::Argb8888, GfxUsage::Texture, picture);
    host.images["Tex/Title.png"] = TexRect{0, 0, 40, 90, picture};
    Rect text;
    manager.Fonts().Measure(text, "title", "Chapter one");
    // These two asserts make the width come from the text and the height from the 40 x 90 image,
    // so the checks below can tell the two sources apart.
    ASSERT_GT(text.Width(), 40);
    ASSERT_LT(text.Height(), 90);
    RefPtr<TitleWindow> title(new TitleWindow(manager));
    ASSERT_TRUE(title->ReadElement(tests::ParseXml("<Title msg='Chapter one' tex='Tex/Title.png'/>")));
    // The expected size is the text width and the image height, which is the larger of each
    // dimension here.
    ASSERT_EQ(title->Paint(host.Device(), manager), S_OK);
    EXPECT_EQ(title->width, text.Width());
    EXPECT_EQ(title->height, 90);
    RefPtr<TitleWindow> missingImage(new TitleWindow(manager));
    ASSERT_TRUE(missingImage->ReadElement(tests::ParseXml("<Title msg='Chapter one' tex='Tex/None.png'/>")));
    ASSERT_EQ(missingImage->Paint(host.Device(), manager), S_OK);
    EXPECT_EQ(missingImage->height, text.Height()) << "a missing image takes no room";
}

TEST_F(CaptionWindowsTest, SlitSkipsTheStripAfterTheLast)
{
    RefPtr<TitleWindow> title(new TitleWindow(manager));
    ASSERT_TRUE(title->ReadElement(tests::ParseXml("<Title msg='x' show='slit'/>")));
    // Width and height are set by hand, so the strip geometry in the frames is fixed without
    // painting.
    title->width = 200;
    title->height = 20;
    TitleWindow::Frame frame;
    // At 450 ms the frame holds three pieces. The first is the strips already in place, as one
    // piece whose source ends at 80. The other two are moving pieces, offset 25 below and 25
    // above.
    title->ComposeIntro(450, frame);
    ASSERT_EQ(frame.pieces.size(), 3u);
    EXPECT_EQ(frame.pieces[0].source.right, 80) << "four strips in place";
    EXPECT_EQ(frame.pieces[1].y, 25.0f);
    EXPECT_EQ(frame.pieces[2].y, -25.0f);
    // At 950 ms only two pieces remain, and the second reaches the right edge at 200, so no piece
    // is made for a strip past the last.
    title->ComposeIntro(950, frame);
    ASSERT_EQ(frame.pieces.size(), 2u);
    EXPECT_EQ(frame.pieces[1].source.right, 200);
}

TEST_F(CaptionWindowsTest, ResultLines)
{
    // These values are set on the host's battle and also passed to BuildLine directly.
    BattleResultValues values;
    values.medical = 120;
    values.ko = 3400;
    values.combo = 12;
    values.items = {1, 2, 3};
    host.battle.result = values;
    struct Case {
        const char* child;
        const char* line;
    };
    // Each row formats one value as a label, the amount, and for money the currency passed as G. A
    // msg attribute replaces the label, and a msg type returns its text as it is. Bonus and
    // unknown types give an empty line.
    const Case cases[] = {
        {"<Result type='medical'/>", "Medical     120 G "},
        {"<Result type='ko' msg='Bounty'/>", "Bounty   3400 G "},
        {"<Result type='bonus'/>", ""},
        {"<Result type='combo'/>", "MaxCombo   12 "},
        {"<Result type='msg' msg='=raw'/>", "=raw"},
        {"<Result type='other'/>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultWindow::BuildLine(tests::ParseXml(c.child), values, "G", host.items), c.line) << c.child;
    const std::string items =
        ResultWindow::BuildLine(tests::ParseXml("<Result type='items'/>"), values, "G", host.items);
    // Items are joined with newlines, so three items give two line breaks.
    EXPECT_EQ(std::count(items.begin(), items.end(), '\n'), 2) << "three items, three lines";

    RefPtr<ResultWindow> onlyBonus(new ResultWindow(manager));
    // A result whose only line is empty is refused.
    EXPECT_FALSE(onlyBonus->ReadElement(tests::ParseXml("<Title msg='Won'><Result type='bonus'/></Title>")));
    RefPtr<ResultWindow> full(new ResultWindow(manager));
    ASSERT_TRUE(full->ReadElement(tests::ParseXml("<Title msg='Won'><Result type='combo'/></Title>")));
    // The message is the title's msg, then the combo line on a new line.
    EXPECT_EQ(full->Message(), "Won\nMaxCombo   12 ");
}

TEST_F(CaptionWindowsTest, TimerBar)
{
    // The plane named time, at x 10, y 20, 200 wide and 10 high, is the full bar.
    Define("<WindowDefine><Window name='Timer' w='240' h='48'><Plane name='time' x='10' y='20' w='200' h='10'/>"
           "</Window></WindowDefine>");
    RefPtr<Timer> timer(new Timer());
    ASSERT_TRUE(timer->ApplyDefinition(manager));
    ASSERT_EQ(timer->Paint(host.Device(), manager), S_OK);
    // Text that does not parse to a finite number is refused.
    EXPECT_FALSE(timer->SetValue(Value(std::string("abc"))));
    EXPECT_FALSE(timer->SetValue(Value(std::string("nan"))));
    EXPECT_FALSE(timer->SetValue(Value(std::string("inf"))));
    EXPECT_EQ(timer->Duration(), 0.0) << "refused values leave the timer as it was";
    ASSERT_TRUE(timer->SetValue(Value(std::string("10000"))));
    struct Case {
        double battleTime;
        int right;
    };
    // With a 10000 ms duration, the right edge falls from 210 at battle time 1000 to 10 at 11000.
    // At 6000 it is 10 + 200 * (1 - 5000 / 10000) = 110. Earlier times stay full and later ones
    // stay empty.
    const Case cases[] = {{1000, 210}, {6000, 110}, {11000, 10}, {50000, 10}, {500, 210}};
    for (const Case& c : cases)
        EXPECT_EQ(timer->FullBar(c.battleTime).right, c.right) << c.battleTime;
    EXPECT_FALSE(timer->closable);
    // An empty bar has zero width at its left edge and keeps its top and bottom.
    EXPECT_EQ(EdgesOf(timer->FullBar(50000)), (std::array<int, 4>{10, 20, 10, 30}));

    // A fresh fixture has no Timer definition, so painting there fails with E_FAIL.
    tests::WindowFixture undefinedKinds;
    RefPtr<Timer> undefined(new Timer());
    EXPECT_EQ(undefined->Paint(undefinedKinds.host.Device(), undefinedKinds.manager), E_FAIL);
}

TEST_F(CaptionWindowsTest, TutorialStandsBesideItsTarget)
{
    RefPtr<Tutorial> tutorial(new Tutorial(manager));
    // The guide is 40 x 60 and the balloon 100 x 50, on a 640 x 480 screen. In the first two rows
    // the balloon top is the target top minus the balloon height, 200 - 50 = 150. For a target at
    // the top the balloon goes to y 50 instead and is marked flipped.
    tutorial->SetGuideSize(40, 60);
    tutorial->width = 100;
    tutorial->height = 50;
    struct Case {
        const char* name;
        Rect target;
        float facing;
        int guideX;
        int balloonX;
        int balloonY;
        bool flipped;
    };
    const Case cases[] = {
        {"room on the left", Rect{200, 200, 300, 260}, Tutorial::FacingRight, 180, 160, 150, false},
        {"near the left edge", Rect{10, 200, 110, 260}, Tutorial::FacingLeft, 130, 50, 150, false},
        {"near the top", Rect{200, 0, 300, 40}, Tutorial::FacingRight, 180, 160, 50, true},
    };
    for (const Case& c : cases) {
        Tutorial::Placement placed = tutorial->Place(c.target, 640, 480);
        EXPECT_EQ(placed.facing, c.facing) << c.name;
        EXPECT_EQ(placed.guideX, c.guideX) << c.name;
        EXPECT_EQ(placed.balloonX, c.balloonX) << c.name;
        EXPECT_EQ(placed.balloonY, c.balloonY) << c.name;
        EXPECT_EQ(placed.flipped, c.flipped) << c.name;
    }
}

TEST_F(CaptionWindowsTest, TutorialPointsAtANestedPlane)
{
    // The path list/row offsets row by the origin of list, so 20 + 5 = 25 and 30 + 6 = 36 give its
    // top-left corner.
    Define("<WindowDefine><Window name='Panel' w='300' h='200'><Plane name='list' x='20' y='30' w='200' h='100'/>"
           "<Plane name='row' x='5' y='6' w='50' h='10'/></Window></WindowDefine>");
    RefPtr<tests::TestWindow> target = Open("Panel");
    target->width = 300;
    target->height = 200;
    struct Case {
        const char* taget;
        Rect expected;
    };
    // An unknown step in the path, or an empty path, falls back to the whole target window.
    const Case cases[] = {
        {"list/row", Rect{25, 36, 75, 46}},
        {"list", Rect{20, 30, 220, 130}},
        {"list/missing", Rect{0, 0, 300, 200}},
        {"", Rect{0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        RefPtr<Tutorial> tutorial(new Tutorial(manager));
        tutorial->SetTarget(target.Get());
        ASSERT_TRUE(tutorial->ReadElement(tests::ParseXml(std::string("<Tutorial msg='Look' taget='") + c.taget + "'/>")));
        const Rect& got = tutorial->TargetRect();
        EXPECT_EQ(EdgesOf(got), EdgesOf(c.expected)) << c.taget;
    }
}

TEST_F(CaptionWindowsTest, TutorialClosesOnARightDoubleClickEvenWithChoices)
{
    // The tutorial has one choice. A left click at 0,0 leaves it blocking, and a right double
    // click closes it.
    ASSERT_TRUE(manager.RunTutorialCommand(tests::ParseXml("<Tutorial msg='Hi'><Com msg='Next'/></Tutorial>")));
    ASSERT_EQ(manager.BlockingCount(), 1);
    MouseEvent click = tests::MakeEvent(MouseEventType::LeftDown, 0, 0);
    manager.DispatchMouse(click);
    EXPECT_EQ(manager.BlockingCount(), 1);
    MouseEvent right = tests::MakeEvent(MouseEventType::RightDblClk, 0, 0);
    manager.DispatchMouse(right);
    EXPECT_FALSE(manager.HasBlocking());
}

} // namespace
} // namespace vorn2
