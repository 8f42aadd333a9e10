/*
 * Checks the Help, Infomation and Money windows on a fixture that defines two fonts and the Help
 * and Money window layouts. SetUp begins a back-buffer canvas that TearDown ends, so each test can
 * call Draw directly. Help is measured against the same fonts the test measures with, so its
 * expected sizes follow from those measurements.
 */
#include "support/WindowTestSupport.h"

#include "base/Text.h"
#include "ui/Help.h"
#include "ui/displays/Infomation.h"
#include "ui/displays/Money.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

class SmallWindowsTest : public testing::Test, protected tests::WindowFixture {
protected:
    void SetUp() override
    {
        manager.Fonts().DefineFont("default", "MS Gothic", 14, "");
        // Help measures its title with "info" and its text with "default", as the measurements
        // below assume.
        manager.Fonts().DefineFont("info", "MS Gothic", 20, "b");
        // The definition fits a content of 100 x 20 into a window of 140 x 60.
        Define("<WindowDefine><Window name='Help' w='140' h='60'><Plane name='msg' x='20' y='16' w='100' h='20'/>"
               "</Window><Window name='Money' w='160' h='48'><Plane name='money' x='16' y='16' w='100' h='16'/>"
               "</Window></WindowDefine>");
        canvas.BeginBackBuffer(host.Device());
    }
    void TearDown() override { canvas.End(); }

    Canvas canvas;
};

TEST_F(SmallWindowsTest, HelpSizesItselfToItsContent)
{
    // The text is converted to CP932 before measuring and showing.
    const std::string title = Utf8ToCp932("鋼の剣");
    const std::string text = Utf8ToCp932("よく切れる\n重い剣");
    Rect titleSize, textSize;
    manager.Fonts().Measure(titleSize, "info", title.c_str());
    manager.Fonts().Measure(textSize, "default", text.c_str());
    ASSERT_GT(titleSize.Height(), 0) << "fonts measure";

    Help* help = manager.GetHelpWindow();
    EXPECT_TRUE(manager.ShowHelpText(text.c_str(), title.c_str(), Rect{0, 0, 50, 50}));
    EXPECT_FALSE(help->hidden);
    Rect titleRect, textRect, iconRow;
    help->MeasureContent(manager, titleRect, textRect, iconRow);
    // The text block starts below the title by the title's height plus Help::TitleGap.
    EXPECT_EQ(textRect.top - titleRect.top, titleSize.Height() + Help::TitleGap);
    EXPECT_EQ(titleRect.left, 20) << "content starts where the plane msg does";
    EXPECT_EQ(titleRect.top, 16);
    int contentWidth = std::max(titleSize.Width(), textSize.Width());
    int contentHeight = titleSize.Height() + Help::TitleGap + textSize.Height();
    // The window grows by however much the content exceeds the 100 x 20 plane. For example,
    // content 130 wide makes the window 140 + 130 - 100 = 170 wide.
    EXPECT_EQ(help->width, 140 + contentWidth - 100);
    EXPECT_EQ(help->height, 60 + contentHeight - 20);

    // Of these two calls, only the first adds an entry; the test later relies on exactly one
    // stored skill.
    EXPECT_TRUE(help->AddSkillId(3, 2));
    EXPECT_FALSE(help->AddSkillId(0, 1));
    help->MeasureContent(manager, titleRect, textRect, iconRow);
    EXPECT_EQ(iconRow.top, textRect.bottom) << "icons sit right under the text";
    EXPECT_EQ(iconRow.left, 20);

    ASSERT_EQ(help->Paint(host.Device(), manager), S_OK);
    // Showing the same text and title again reports no change and keeps both the texture and the
    // icons.
    EXPECT_FALSE(manager.ShowHelpText(text.c_str(), title.c_str(), Rect{0, 0, 50, 50})) << "unchanged";
    EXPECT_FALSE(help->renderTexture.IsEmpty()) << "no repaint";
    EXPECT_EQ(help->skills.size(), 1u) << "icons kept";
    EXPECT_FALSE(manager.ShowHelpText(nullptr, title.c_str(), Rect())) << "a null text is refused";
    // A changed title, here null, counts as new content: the icons are cleared and the texture is
    // dropped.
    EXPECT_TRUE(manager.ShowHelpText(text.c_str(), nullptr, Rect()));
    EXPECT_TRUE(help->skills.empty());
    EXPECT_TRUE(help->renderTexture.IsEmpty());
}

TEST_F(SmallWindowsTest, HelpHidesASecondAfterTheCursorLeft)
{
    struct Step {
        double now;
        int cursorX;
        bool hidden;
    };
    // The window stays while the cursor is over the rectangle. Once the cursor leaves, it hides
    // only after more than 1000 past the last time the cursor was seen over it. 1900 - 900 = 1000
    // keeps it, and 1901 hides it.
    const Step steps[] = {
        {0, 10, false},     {900, 10, false},   // over the explained rectangle: kept
        {1500, 300, false}, {1900, 300, false}, // left it at 900
        {1901, 300, true},
    };
    Help* help = manager.GetHelpWindow();
    help->sourceRect = Rect{0, 0, 50, 50};
    help->SetContent(manager, "t", "x");
    for (const Step& step : steps) {
        host.now = step.now;
        host.mouse.x = step.cursorX;
        help->Draw(canvas, manager);
        EXPECT_EQ(help->hidden, step.hidden) << step.now;
    }
    // Setting the capture for another window hides it too.
    help->SetContent(manager, "t", "x");
    RefPtr<tests::TestWindow> other = Open("Other");
    manager.SetCapture(other.Get());
    EXPECT_TRUE(help->hidden);
}

TEST_F(SmallWindowsTest, CursorInformationTextAndInput)
{
    // Each coordinate is rounded to an integer: 123.4 gives 123, -5.6 gives -6 and 7.0 gives 7.
    EXPECT_EQ(Infomation::Describe(manager, Vec3{123.4f, -5.6f, 7.0f}), "x  123 Y   -6 z   7");
    host.battle.editing = true;
    host.battle.landType = 0x103;
    host.battle.landName = "grass";
    // While editing, a second line adds the land name and the low byte of the land type as two
    // digits, so 0x103 gives "03".
    EXPECT_EQ(Infomation::Describe(manager, Vec3{1, 2, 3}), "x    1 Y    2 z   3\ngrass:03");

    RefPtr<tests::TestWindow> behind = Open("Behind");
    RefPtr<Infomation> info(new Infomation());
    manager.AddWindow(info.Get());
    // The information window comes first in the open order, yet the click below passes through it
    // to the window behind.
    EXPECT_EQ(manager.OpenWindows().front().Get(), info.Get());
    MouseEvent click = tests::MakeEvent(MouseEventType::LeftDown, 5, 5);
    log.clear();
    manager.DispatchMouse(click);
    EXPECT_EQ(log, std::vector<std::string>{"Behind mouse 1"}) << "clicks reach the window behind";

    // Repainted at most twice a second, and only when the point moved.
    ASSERT_EQ(info->Draw(canvas, manager), S_OK);
    struct Step {
        double now;
        float groundX;
        bool repainted;
    };
    // At 100 the point has not moved, and at 400 it has moved but too soon after the first paint.
    // At 501 the window repaints. At 2000 nothing has moved since then.
    const Step steps[] = {{100, 0, false}, {400, 5, false}, {501, 5, true}, {2000, 5, false}};
    for (const Step& step : steps) {
        host.now = step.now;
        host.mouse.ground.x = step.groundX;
        double before = info->paintedAt;
        info->Draw(canvas, manager);
        EXPECT_EQ(info->paintedAt != before, step.repainted) << step.now;
    }
}

TEST_F(SmallWindowsTest, MoneyRepaintsWhenTheAmountChanges)
{
    RefPtr<Money> money(new Money());
    EXPECT_FALSE(money->closable);
    host.game.AddMoney(120);
    // The first Draw paints the amount and places the window at the screen's bottom-right: 640 -
    // 160 = 480 and 480 - 48 = 432.
    ASSERT_EQ(money->Draw(canvas, manager), S_OK);
    EXPECT_EQ(money->shownMoney, 120);
    EXPECT_EQ(money->x, 640 - 160) << "bottom-right corner";
    EXPECT_EQ(money->y, 480 - 48);
    EXPECT_FALSE(money->renderTexture.IsEmpty());
    money->Draw(canvas, manager);
    host.game.AddMoney(5);
    // The amount changes from 120 to 125, so this Draw repaints and updates shownMoney.
    money->Draw(canvas, manager);
    EXPECT_EQ(money->shownMoney, 125);

    // A fresh fixture has no Money definition, so painting fails with E_FAIL.
    tests::WindowFixture bare;
    RefPtr<Money> undefined(new Money());
    EXPECT_EQ(undefined->Paint(bare.host.Device(), bare.manager), E_FAIL) << "no definition";
}

} // namespace
} // namespace vorn2
