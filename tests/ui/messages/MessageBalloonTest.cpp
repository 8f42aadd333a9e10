/*
 * Tests the message balloons: MsgBase layout, MsgWindow text, camera focus and click guard,
 * SelectMsg choices and placement, and PopupMsg lifetime. Two small script commands are registered
 * in the host engine so that choices have visible effects: Note appends to the log and Ask opens
 * another question. A balloon is usually opened with manager.ShowSelectMsg and painted to get its
 * layout. It is then driven with mouse events dispatched through the manager. The results show in
 * HasBlocking, the host's sound and camera lists and the log. The static last-close time that the
 * click guard reads is reset in SetUp, so tests cannot affect each other through it.
 */
#include "support/WindowTestSupport.h"

#include "base/Text.h"
#include "events/ScriptCommand.h"
#include "ui/messages/MsgWindow.h"
#include "ui/messages/PopupMsg.h"
#include "ui/messages/SelectMsg.h"

#include <gtest/gtest.h>

#include <array>

namespace vorn2 {
namespace {

using Names = std::vector<std::string>;
using Edges = std::array<int, 4>;

// Turns a Rect into its four edges, so rectangles compare in one EXPECT_EQ.
Edges EdgesOf(const Rect& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// <Note id="x"/> writes its id into the log.
class NoteCommand : public ScriptCommand {
public:
    // Holds the log by reference, so the log must outlive the registered command.
    explicit NoteCommand(Names& log) : log(log) {}
    const char* Name() const override { return "Note"; }
    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        log.push_back("note " + element.GetAttr("id"));
        return true;
    }
    Names& log;
};

// <Ask/> opens another question, as a choice's children may.
class AskCommand : public ScriptCommand {
public:
    explicit AskCommand(GameWindowManager& manager) : manager(manager) {}
    const char* Name() const override { return "Ask"; }
    bool Execute(const VarXmlNode&, EventHost&) override
    {
        // The result of showing the new balloon becomes the command's result.
        return manager.ShowSelectMsg(nullptr, tests::ParseXml("<Msg msg='next'/>"));
    }
    GameWindowManager& manager;
};

class MessageBalloonTest : public testing::Test, protected tests::WindowFixture {
protected:
    void SetUp() override
    {
        manager.Fonts().DefineFont("msg", "MS Gothic", 16, "");
        host.engine.Register(std::make_unique<NoteCommand>(log));
        host.engine.Register(std::make_unique<AskCommand>(manager));
        // The last-close time is static and shared by every MsgWindow. Setting it to 0 means no
        // balloon has closed yet, so a close in an earlier test cannot change the guard.
        MsgWindow::SetLastClosedAt(0.0);
        host.device->CreateTexture(48, 64, GfxFormat::Argb8888, GfxUsage::Texture, faceTexture);
        // Faces are looked up by this key, and the 48 x 64 size drives the face layout checks.
        host.faces["set/face"] = TexRect{0, 0, 48, 64, faceTexture};
    }

    Rect Measure(const std::string& text)
    {
        Rect size;
        manager.Fonts().Measure(size, "msg", text.c_str());
        return size;
    }
    // Paints the balloon, as its first draw does.
    void Paint(BaseWindow& window) { ASSERT_EQ(window.Paint(host.Device(), manager), S_OK); }
    bool Click(MouseEventType type, int x, int y)
    {
        MouseEvent event = tests::MakeEvent(type, x, y);
        return manager.DispatchMouse(event);
    }
    // Paints to compute the layout, then moves the balloon to 100,100. Choice rects offset by x
    // and y then give the screen points to click.
    SelectMsg* OpenQuestion(const std::string& xml)
    {
        EXPECT_TRUE(manager.ShowSelectMsg(nullptr, tests::ParseXml(xml)));
        auto* balloon = static_cast<SelectMsg*>(manager.FindWindow("SelectMsg"));
        Paint(*balloon);
        balloon->SetPosition(100, 100);
        return balloon;
    }

    std::shared_ptr<GfxTexture> faceTexture;
};

TEST_F(MessageBalloonTest, BalloonLayoutWithAndWithoutFace)
{
    const std::string text = "Hello there";
    const Rect size = Measure(text);
    ASSERT_GT(size.Width(), 0) << "fonts measure";

    // Without a face the text sits 8 in from each edge, so the balloon is the text size plus 16.
    RefPtr<MsgBase> plain(new MsgBase(manager));
    ASSERT_TRUE(plain->SetText(text.c_str()));
    Paint(*plain);
    EXPECT_EQ(plain->TextRect().left, 8);
    EXPECT_EQ(plain->TextRect().top, 8);
    EXPECT_EQ(plain->width, size.Width() + 16);
    EXPECT_EQ(plain->height, size.Height() + 16);

    // A face 48 x 64 beside the text: 50 wide with its gap, the text right of it.
    RefPtr<MsgBase> faced(new MsgBase(manager));
    faced->SetFace("set/face");
    faced->SetText(text.c_str());
    Paint(*faced);
    EXPECT_EQ(faced->width, size.Width() + 50 + 16);
    // The height follows whichever is taller, the face or the text.
    EXPECT_EQ(faced->height, std::max(64, size.Height()) + 16);

    RefPtr<MsgBase> unknownFace(new MsgBase(manager));
    unknownFace->SetFace("set/none");
    unknownFace->SetText(text.c_str());
    Paint(*unknownFace);
    EXPECT_EQ(unknownFace->width, plain->width) << "an unresolved face lays out as text only";

    // A null text is refused, and the previous text is kept.
    EXPECT_FALSE(plain->SetText(nullptr));
    EXPECT_EQ(plain->Text(), text);
}

TEST_F(MessageBalloonTest, ElementTextAndVariables)
{
    // Sets the variable hero, so =hero in a msg attribute expands to Leon.
    host.game.ApplyOperator("hero", "", "Leon");
    RefPtr<MsgWindow> fromVariable(new MsgWindow(manager));
    EXPECT_TRUE(fromVariable->ReadElement(tests::ParseXml("<Msg msg='=hero'>=hero</Msg>")));
    EXPECT_EQ(fromVariable->Text(), "Leon");
    RefPtr<MsgWindow> fromText(new MsgWindow(manager));
    // An empty msg attribute falls back to the element's text, which is taken literally.
    EXPECT_TRUE(fromText->ReadElement(tests::ParseXml("<Msg msg=''>=hero</Msg>")));
    EXPECT_EQ(fromText->Text(), "=hero") << "the element's text is not expanded";
    EXPECT_EQ(host.battle.pause.load(), 2) << "each balloon with a text pauses the battle";
    // Releasing both balloons releases both pauses, which brings the count back to 0.
    fromVariable.Reset();
    fromText.Reset();
    EXPECT_EQ(host.battle.pause.load(), 0);
}

TEST_F(MessageBalloonTest, AViewFocusesTheCameraUntilTheBalloonCloses)
{
    // view='10/20/0' focuses the camera when the balloon opens, and the host logs this as push
    // 500.
    ASSERT_TRUE(manager.ShowSelectMsg(nullptr, tests::ParseXml("<Msg msg='Look' view='10/20/0'/>")));
    auto* balloon = static_cast<MsgWindow*>(manager.FindWindow("SelectMsg"));
    EXPECT_TRUE(balloon->CameraFocused());
    EXPECT_FALSE(balloon->FocusCamera(Vec3{})) << "one focus a balloon";
    // A second balloon without view adds no camera call.
    ASSERT_TRUE(manager.ShowSelectMsg(nullptr, tests::ParseXml("<Msg msg='Plain'/>")));
    EXPECT_EQ(host.camera, Names{"push 500"});
    // Closing the focused balloon pops the camera once.
    Click(MouseEventType::LeftDown, 0, 0);
    EXPECT_EQ(host.camera, (Names{"push 500", "pop 500"}));
    EXPECT_EQ(host.sounds, (Names{"msg", "msg"})) << "each closing balloon once";
}

TEST_F(MessageBalloonTest, ClickGuard)
{
    struct Case {
        const char* name;
        double msgwait;
        double lastClosed; // 0: none closed yet
        double shownAt;
        double clickAt;
        bool closes;
    };
    // With no close yet, a click closes only after more than msgwait has passed since showing:
    // 6000 - 5000 = 1000 is still guarded, while 6001 is not. A balloon shown 5000 ms after the
    // last close is guarded too, but one shown 300 ms after it closes on the first click.
    const Case cases[] = {
        {"no guard", 0, 0, 5000, 5000, true},
        {"out of the blue, too soon", 1000, 0, 5000, 5500, false},
        {"out of the blue, at the limit", 1000, 0, 5000, 6000, false},
        {"out of the blue, after the guard", 1000, 0, 5000, 6001, true},
        {"5 s after the last close, too soon", 1000, 1000, 6000, 6500, false},
        {"shortly after the last close", 1000, 5000, 5300, 5300, true},
    };
    for (const Case& c : cases) {
        // msgwait is set for each row through the window config, and to_string writes it with
        // decimals, such as 1000.000000.
        manager.ReadConfig(tests::ParseXml("<Window msgwait='" + std::to_string(c.msgwait) + "'/>"));
        MsgWindow::SetLastClosedAt(c.lastClosed);
        host.now = c.shownAt;
        ASSERT_TRUE(manager.ShowSelectMsg(nullptr, tests::ParseXml("<Msg msg='hi'/>")));
        host.now = c.clickAt;
        host.sounds.clear();
        Click(MouseEventType::LeftDown, 1, 1);
        EXPECT_EQ(manager.HasBlocking(), !c.closes) << c.name;
        if (c.closes) {
            EXPECT_EQ(host.sounds, Names{"msg"}) << c.name;
            // A close records the click time as the new last-close time.
            EXPECT_EQ(MsgWindow::LastClosedAt(), c.clickAt) << c.name;
        }
        // Rows that stay open would otherwise leave a blocking balloon for the next row.
        manager.CloseAll();
    }
}

TEST_F(MessageBalloonTest, RightPressAndWheelDoNotClose)
{
    ASSERT_TRUE(manager.ShowSelectMsg(nullptr, tests::ParseXml("<Msg msg='hi'/>")));
    // None of these events closes a plain message.
    for (MouseEventType type : {MouseEventType::RightDown, MouseEventType::WheelUp, MouseEventType::WheelDown,
                                MouseEventType::Move, MouseEventType::RightUp})
        Click(type, 1, 1);
    EXPECT_TRUE(manager.HasBlocking());
    Click(MouseEventType::RightDblClk, 1, 1);
    EXPECT_FALSE(manager.HasBlocking()) << "a right double click closes a plain message";
}

TEST_F(MessageBalloonTest, QuestionLayoutAndFilteredChoices)
{
    // With locked clear, on='locked' hides its choice and off='locked' keeps its choice. The
    // choice with an empty msg is dropped as well.
    host.game.SetFlag("locked", false);
    SelectMsg* question = OpenQuestion("<Msg msg='Hello'><Com msg='Yes' flg='a'/><Com msg='Hidden' on='locked'/>"
                                       "<Com msg='No way' off='locked'/><Com msg=''/></Msg>");
    ASSERT_EQ(question->Choices().size(), 2u) << "the flag-filtered and the empty choices are left out";
    const Rect text = Measure("Hello");
    const Rect yes = Measure("Yes");
    const Rect noWay = Measure("No way");
    // The text and the choices all share the widest of the three widths.
    const int widest = std::max({text.Width(), yes.Width(), noWay.Width()});
    const SelectChoice& first = question->Choices()[0];
    const SelectChoice& second = question->Choices()[1];
    EXPECT_EQ(first.msg, "Yes");
    EXPECT_EQ(second.msg, "No way");
    // The text rect includes a ChoiceGap below the text, and the first choice starts at its
    // bottom.
    EXPECT_EQ(EdgesOf(question->TextRect()), (Edges{8, 8, 8 + widest, 8 + text.Height() + SelectMsg::ChoiceGap}));
    const int below = question->TextRect().bottom;
    EXPECT_EQ(EdgesOf(first.rect), (Edges{8, below, 8 + widest, below + yes.Height()}));
    EXPECT_EQ(second.rect.top, first.rect.bottom) << "no gap where the hidden choice was";
    EXPECT_EQ(second.rect.Width(), first.rect.Width());
    EXPECT_EQ(question->width, widest + 16);
    // The height is the content from the top margin of 8 to the last choice's bottom, plus 16 for
    // both margins.
    EXPECT_EQ(question->height, second.rect.bottom - 8 + 16);
    // Opening a question plays the question sound once.
    EXPECT_EQ(host.sounds, Names{"question"});
}

TEST_F(MessageBalloonTest, FaceTallerThanTheTextCentresIt)
{
    // The 48 x 64 face is taller than Hi plus one choice, so the content takes the face's height
    // of 64, and the text starts at 8 + 50.
    SelectMsg* question = OpenQuestion("<Msg msg='Hi' face='set/face'><Com msg='Ok'/></Msg>");
    const Rect content = question->ContentRect();
    EXPECT_EQ(content.Height(), 64);
    EXPECT_EQ(question->TextRect().left, 8 + 50);
    const int block = question->Choices()[0].rect.bottom - question->TextRect().top;
    ASSERT_LT(block, 64);
    // The middle of the text and choices must sit within a pixel of the face's middle, 8 + 64 / 2
    // = 40. The pixel allows for integer division.
    const int centre = (question->TextRect().top + question->Choices()[0].rect.bottom) / 2;
    EXPECT_NEAR(centre, 8 + 32, 1) << "text and choices centred against the face";
}

TEST_F(MessageBalloonTest, EveryChoiceFilteredIsAPlainMessage)
{
    host.game.SetFlag("open", false);
    // With open clear the only choice is hidden. The question still plays its sound and closes on
    // a left click, like a plain message.
    SelectMsg* question = OpenQuestion("<Msg msg='Closed'><Com msg='Enter' on='open'/></Msg>");
    EXPECT_TRUE(question->Choices().empty());
    EXPECT_EQ(host.sounds, Names{"question"});
    Click(MouseEventType::LeftDown, 0, 0);
    EXPECT_FALSE(manager.HasBlocking());
    EXPECT_FALSE(manager.ShowSelectMsg(nullptr, tests::ParseXml("<Msg/>"))) << "no text and no choice";
    EXPECT_TRUE(manager.ShowSelectMsg(nullptr, tests::ParseXml("<Msg><Com msg='Only'/></Msg>")))
        << "a question needs no text";
}

TEST_F(MessageBalloonTest, ChoosingSetsTheFlagAndRunsTheChildrenBeforeTheQueueGoesOn)
{
    SelectMsg* question = OpenQuestion("<Msg msg='Go?'><Com msg='North' flg='north'><Note id='n'/></Com>"
                                       "<Com msg='South' flg='south'><Note id='s'/></Com></Msg>");
    // Queued after the current script, so it should run only once the question is answered.
    host.engine.QueueChildren(tests::ParseXml("<List><Note id='after'/></List>"));
    const Rect north = question->Choices()[0].rect.OffsetCopy(question->x, question->y);
    const Rect south = question->Choices()[1].rect.OffsetCopy(question->x, question->y);

    // These are three misses: a click left of the first choice, a right double click on it, and a
    // click one pixel above it, because south.top minus the first choice's height is north.top.
    Click(MouseEventType::LeftDown, north.left - 50, north.top);
    Click(MouseEventType::RightDblClk, north.left, north.top);
    Click(MouseEventType::LeftDown, south.left, south.top - 1 - question->Choices()[0].rect.Height());
    EXPECT_TRUE(manager.HasBlocking()) << "clicks off every choice keep the question open";
    EXPECT_TRUE(log.empty());

    // Choosing runs the choice's children first, and then the queue continues. Only the chosen
    // choice's flag is set.
    Click(MouseEventType::LeftDown, south.left, south.top);
    EXPECT_EQ(log, (Names{"note s", "note after"}));
    EXPECT_TRUE(host.game.TestFlag("south"));
    EXPECT_FALSE(host.game.TestFlag("north"));
    EXPECT_FALSE(manager.HasBlocking());
}

TEST_F(MessageBalloonTest, AChoiceThatOpensAMessageLeavesItOpen)
{
    // The choice's child Ask opens a new question. The first question closes, and the new one
    // becomes the only blocking window.
    SelectMsg* question = OpenQuestion("<Msg msg='Go?'><Com msg='Ask'><Ask/></Com></Msg>");
    host.engine.QueueChildren(tests::ParseXml("<List><Note id='after'/></List>"));
    const Rect ask = question->Choices()[0].rect.OffsetCopy(question->x, question->y);
    Click(MouseEventType::LeftDown, ask.left, ask.top);
    ASSERT_EQ(manager.BlockingCount(), 1);
    EXPECT_STREQ(manager.Blocking()[0]->ClassName(), "SelectMsg");
    EXPECT_NE(manager.Blocking()[0].Get(), question);
    EXPECT_TRUE(log.empty()) << "the queue waits for the new message";
    // Closing the new balloon lets the queued note run.
    Click(MouseEventType::LeftDown, 0, 0);
    EXPECT_EQ(log, Names{"note after"});
}

// A minimal unit with id 1 that a balloon can be bound to. Its head point is set through
// host.battle.
class HeadUnit : public WindowUnit {
public:
    int Id() const override { return 1; }
    std::string PersonName() const override { return "head"; }
    uint32_t ChangeCount() const override { return 0; }
};

TEST_F(MessageBalloonTest, BalloonsStayOnTheScreenWithTheirTopLeftCornerFirst)
{
    std::string manyChoices = "<Msg msg='Which?'>";
    for (int i = 0; i < 60; ++i)
        manyChoices += "<Com msg='choice " + std::to_string(i) + "'/>";
    manyChoices += "</Msg>";
    struct Case {
        const char* what;
        const std::string xml;
        bool bound;
        int headX, headY;
        // Where the balloon is drawn; -1: centred on that axis, -2: its
        // bottom edge on the head point.
        int x, y;
    };
    // The screen is 640 x 480. An unbound balloon is centred. Over a shown head, the balloon is
    // centred on headX with its bottom at headY. The position keeps the top-left corner on screen:
    // a head at y 4 or x 2 pulls that edge to 0, and a balloon taller than the screen goes to y 0.
    const Case cases[] = {
        {"a short message in the middle", "<Msg msg='Hi'/>", false, 0, 0, -1, -1},
        {"a question taller than the screen", manyChoices, false, 0, 0, -1, 0},
        {"over a head well inside", "<Msg msg='Hi'/>", true, 320, 300, -1, -2},
        {"over a head at the top edge", "<Msg msg='Hi'/>", true, 320, 4, -1, 0},
        {"over a head at the left edge", "<Msg msg='Hi'/>", true, 2, 300, 0, -2},
        {"a tall question over a head", manyChoices, true, 320, 300, -1, 0},
    };
    Canvas canvas;
    ASSERT_EQ(canvas.BeginBackBuffer(host.Device()), S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.battle.headShown = c.bound;
        host.battle.headX = c.headX;
        host.battle.headY = c.headY;
        RefPtr<HeadUnit> unit(new HeadUnit());
        ASSERT_TRUE(manager.ShowSelectMsg(c.bound ? unit.Get() : nullptr, tests::ParseXml(c.xml)));
        BaseWindow* balloon = manager.Blocking().back().Get();
        // Draw is what positions the balloon, so x and y are read after it.
        balloon->Draw(canvas, manager);
        ASSERT_GT(balloon->height, 0);
        const int centredX = c.bound ? c.headX - balloon->width / 2 : (640 - balloon->width) / 2;
        EXPECT_EQ(balloon->x, c.x == -1 ? centredX : c.x);
        EXPECT_EQ(balloon->y, c.y == -1 ? (480 - balloon->height) / 2 : c.y == -2 ? c.headY - balloon->height : c.y);
        manager.CloseAll();
        // ApplyRemovals drops the closed balloons, so Blocking().back() is the next row's balloon.
        manager.ApplyRemovals();
    }
    canvas.End();
}

TEST_F(MessageBalloonTest, PopupClosesThreeSecondsAfterItsLastText)
{
    Canvas canvas;
    canvas.BeginBackBuffer(host.Device());
    // Shown at 1000 and given new text at 3000. The popup lives 3000 ms from its last text, so it
    // is open at 6000 and closed at 6001.
    host.now = 1000;
    ASSERT_TRUE(manager.ShowPopupMsg(nullptr, "first"));
    auto* popup = static_cast<PopupMsg*>(manager.FindWindow("MsgBase"));
    ASSERT_NE(popup, nullptr);
    host.now = 3000;
    popup->SetText("again");
    host.now = 6000;
    popup->Draw(canvas, manager);
    EXPECT_TRUE(manager.IsOpen(popup));
    host.now = 6001;
    popup->Draw(canvas, manager);
    EXPECT_FALSE(manager.IsOpen(popup));
    // A popup with no msg is refused.
    EXPECT_FALSE(manager.ShowPopupMsgXml(nullptr, tests::ParseXml("<Popup/>")));
    EXPECT_EQ(host.battle.pause.load(), 0) << "a popup does not pause the battle";
    canvas.End();
}

} // namespace
} // namespace vorn2
