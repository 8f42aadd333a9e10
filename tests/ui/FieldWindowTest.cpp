/*
 * Checks the field window through the window commands it answers and the mouse events it receives.
 * The filter command loads a picture only from a relative path to an existing file inside the game
 * folder. A drawn filter is dropped by a repaint notification and is not loaded again. A drag the
 * battle starts ends at the field window. SetUp points the game folder at the source tree's sample
 * game, shows a mode-2 field window and hands it the host's device. TearDown resets the folder to
 * "." so later tests do not read the sample game.
 */
#include "support/WindowTestSupport.h"

#include "platform/DataPath.h"
#include "ui/FieldWindow.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vorn2 {
namespace {

// The field window on the sample game's pictures.
class FieldWindowTest : public testing::Test, protected tests::WindowFixture {
protected:
    void SetUp() override
    {
        SetGameFolder(std::filesystem::path(VORN2_SOURCE_DIR) / "game");
        manager.ShowFieldWindow(2);
        // The test casts down to reach the window's render texture, so a failed lookup must stop
        // the test before anything dereferences field.
        field = dynamic_cast<FieldWindow*>(manager.FindWindow(FieldWindow::KindName));
        ASSERT_NE(field, nullptr);
        field->SetDevice(host.Device());
    }
    void TearDown() override { SetGameFolder("."); }

    FieldWindow* field = nullptr;
};

TEST_F(FieldWindowTest, FilterPicturesComeOnlyFromInsideTheGameFolder)
{
    const std::string absolute = (std::filesystem::path(VORN2_SOURCE_DIR) / "game/Tex/System/Clear.png").string();
    struct Case {
        std::string path;
        bool loads;
    };
    // Only relative paths load, with either slash. A ".." segment fails even when it leads back
    // into the folder, and so do absolute paths, a drive letter, a missing file and the empty
    // path.
    const Case cases[] = {
        {"Tex/System/Clear.png", true},
        {"Tex\\System\\Clear.png", true},
        {absolute, false},
        {"Tex/../Tex/System/Clear.png", false},
        {"../game/Tex/System/Clear.png", false},
        {"C:/Tex/System/Clear.png", false},
        {"Tex/System/Missing.png", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case first loads a good picture, so a failing case proves the earlier picture is
        // dropped rather than kept.
        ASSERT_TRUE(Slash("window/filter/Tex/System/Clear.png")) << "a picture to lose";
        EXPECT_EQ(Slash("window/filter/" + c.path), c.loads);
        EXPECT_EQ(field->renderTexture.IsEmpty(), !c.loads) << "a failed load leaves no picture";
    }
    // SetValue takes only a text value; an int32_t value is refused.
    EXPECT_FALSE(field->SetValue(Value(int32_t{3}))) << "only a text names a picture";
}

TEST_F(FieldWindowTest, TheFilterCoversTheScreenUntilTheDeviceResets)
{
    Canvas canvas;
    canvas.BeginBackBuffer(host.Device());
    // With no picture loaded, Draw reports S_FALSE instead of drawing.
    EXPECT_EQ(field->Draw(canvas, manager), S_FALSE) << "nothing to draw";
    ASSERT_TRUE(Slash("window/filter/Tex/System/Clear.png"));
    EXPECT_EQ(field->Draw(canvas, manager), S_OK);
    // A repaint notification empties the render texture, and Paint afterwards returns S_FALSE
    // without reloading, so the filter stays off until a new filter command.
    field->Notify(host.Device(), manager, NotifyRepaint);
    EXPECT_TRUE(field->renderTexture.IsEmpty());
    EXPECT_EQ(field->Paint(host.Device(), manager), S_FALSE) << "the picture is not loaded again";
    EXPECT_EQ(field->Draw(canvas, manager), S_FALSE);
    canvas.End();

    // Once every window is closed, the filter command has no field window to go to and fails.
    manager.CloseAll();
    EXPECT_FALSE(Slash("window/filter/Tex/System/Clear.png")) << "no field window";
}

TEST_F(FieldWindowTest, ADragTheBattleStartedEndsAtTheFieldWindow)
{
    manager.CloseAll();
    manager.ShowFieldWindow(1);
    // The fake battle starts a drag on the next left press, which makes the mode-1 field window
    // capture the mouse.
    host.battle.startDrag = true;
    MouseEvent event = tests::MakeEvent(MouseEventType::LeftDown, 100, 100);
    manager.DispatchMouse(event);
    ASSERT_NE(manager.Captured(), nullptr);
    // Reusing the same event as DragEnd must be handled, clear its dragging flag and release the
    // capture.
    event.type = MouseEventType::DragEnd;
    EXPECT_TRUE(manager.DispatchMouse(event));
    EXPECT_FALSE(event.dragging);
    EXPECT_EQ(manager.Captured(), nullptr) << "the capture is released";
}

} // namespace
} // namespace vorn2
