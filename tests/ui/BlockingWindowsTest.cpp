/*
 * Tests how the window manager treats blocking balloon windows, input listeners, keys and tutorial
 * checks, using the fixture's test windows and a Note script command that both write into one
 * shared log. Clicks go to the blocking windows rather than the window under the cursor. Queued
 * script commands wait while any blocking window is open and run once the last one closes. Each
 * test compares the exact log sequence, so the order in which windows and commands are offered is
 * part of what is checked.
 */
#include "support/WindowTestSupport.h"

#include "events/ScriptCommand.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

using Names = std::vector<std::string>;

// <Note id="x"/> writes its id into the log.
class NoteCommand : public ScriptCommand {
public:
    // Keeps a reference to the fixture's log, so the log must outlive the command once it is
    // registered with the engine.
    explicit NoteCommand(Names& log) : log(log) {}
    const char* Name() const override { return "Note"; }
    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        // A queued <Note id='after'/> produces the entry "note after" that the tests expect last.
        log.push_back("note " + element.GetAttr("id"));
        return true;
    }
    Names& log;
};

class BlockingWindowsTest : public testing::Test, protected tests::WindowFixture {
protected:
    void SetUp() override
    {
        // Registering in SetUp lets every test's queued <Note> elements run and log.
        host.engine.Register(std::make_unique<NoteCommand>(log));
        // A message far from where the test clicks.
        Open("Field", LayerField);
    }

    // A blocking balloon that closes on a left click and ignores the rest.
    RefPtr<tests::TestWindow> Message(const std::string& name)
    {
        // Not closable, so Space in KeysWhileAMessageWaits leaves it open. At x 400 it lies away
        // from the clicks at (10, 10), which shows that blocking windows are offered clicks
        // wherever the cursor is.
        RefPtr<tests::TestWindow> message = Open(name, LayerBalloon);
        message->closable = false;
        message->x = 400;
        tests::TestWindow* raw = message.Get();
        // Captures the raw pointer rather than the RefPtr, so the handler stored in the window
        // does not hold a counted reference to its own window.
        message->onMouse = [raw](WindowManager& m, MouseEvent& e) {
            if (e.type != MouseEventType::LeftDown)
                return false;
            // The message closes itself from inside its own handler, so the manager must cope with
            // a window closing while the click is still being offered.
            raw->Notify(nullptr, m, NotifyClose);
            return true;
        };
        // The window is now both open and blocking. Queued script commands stay held while any
        // blocking window remains.
        manager.AddBlocking(message.Get());
        return message;
    }
    void QueueNotes()
    {
        // Queues exactly one Note, which QueuedCount reports as 1 while a blocking window holds it
        // back.
        host.engine.QueueChildren(tests::ParseXml("<List><Note id='after'/></List>"));
    }
    bool Click()
    {
        // Cursor at (10, 10), over none of the messages.
        MouseEvent click = tests::MakeEvent(MouseEventType::LeftDown, 10, 10);
        return manager.DispatchMouse(click);
    }
};

TEST_F(BlockingWindowsTest, TheQueueWaitsUntilTheLastBlockingWindowCloses)
{
    Message("First");
    Message("Second");
    QueueNotes();
    EXPECT_EQ(host.engine.QueuedCount(), 1u) << "held back";
    log.clear();
    EXPECT_TRUE(Click());
    // Offered to both, oldest first, wherever the cursor is; neither to the field below.
    EXPECT_EQ(log, (Names{"First mouse 1", "First notify 4", "Second mouse 1", "Second notify 4", "note after"}));
    // Both messages answered the one click, so nothing blocks and the held Note has run.
    EXPECT_FALSE(manager.HasBlocking());
}

TEST_F(BlockingWindowsTest, OfferTable)
{
    struct Case {
        const char* name;
        int lockCount;
        MouseEventType type;
        bool handled;
        Names log;
        bool stillBlocking;
    };
    // A left click is taken by the message, which closes and releases the queue. A move is refused
    // by the message's handler and passes to the listener and then to the field, leaving the
    // message open. With lock count 1 the click counts as handled, but only the listener sees it
    // and nothing closes.
    const Case cases[] = {
        {"a click answers the message", 0, MouseEventType::LeftDown, true,
         {"Msg mouse 1", "Msg notify 4", "Listener mouse 1", "note after"}, false},
        {"a move the message leaves goes on to the window below", 0, MouseEventType::Move, false,
         {"Msg mouse 9", "Listener mouse 9", "Field mouse 9"}, true},
        {"locked: swallowed, only listeners see it", 1, MouseEventType::LeftDown, true, {"Listener mouse 1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rebuilds its windows and queue, so one case's leftovers cannot change the
        // next case's log.
        manager.CloseAll();
        host.engine.ClearQueue();
        Open("Field", LayerField);
        Message("Msg");
        RefPtr<tests::TestWindow> listener = Open("Listener");
        // Placed away from the cursor, yet it logs every event, so listeners are offered input
        // wherever they stand.
        listener->x = 200;
        // Returns true, yet in the move case the event still reaches the field and DispatchMouse
        // returns false. A listener's answer therefore does not end dispatch.
        listener->onMouse = [](WindowManager&, MouseEvent&) { return true; };
        EXPECT_TRUE(manager.AddInputListener(listener.Get()));
        QueueNotes();
        // LockCount returns a writable reference. It is reset to 0 after each case so the lock
        // cannot leak into the next case.
        host.engine.LockCount() = c.lockCount;
        log.clear();
        MouseEvent event = tests::MakeEvent(c.type, 10, 10);
        EXPECT_EQ(manager.DispatchMouse(event), c.handled);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(manager.HasBlocking(), c.stillBlocking);
        host.engine.LockCount() = 0;
    }
    // A null listener is refused.
    EXPECT_FALSE(manager.AddInputListener(nullptr));
}

TEST_F(BlockingWindowsTest, AChoiceThatOpensTheNextMessageDoesNotAnswerItWithTheSameClick)
{
    RefPtr<tests::TestWindow> question = Message("Question");
    // Replaces the default handler: this choice opens a new blocking message and then closes
    // itself, all during the one click.
    question->onMouse = [this, raw = question.Get()](WindowManager& m, MouseEvent&) {
        Message("Next");
        raw->Notify(nullptr, m, NotifyClose);
        return true;
    };
    QueueNotes();
    log.clear();
    EXPECT_TRUE(Click());
    // The click opened Next but was not offered to it, so one blocking window remains and the note
    // stays queued until the second click.
    EXPECT_EQ(manager.BlockingCount(), 1);
    EXPECT_TRUE(manager.IsOpen(manager.FindWindow("Next")));
    EXPECT_EQ(host.engine.QueuedCount(), 1u);
    EXPECT_TRUE(Click());
    EXPECT_FALSE(manager.HasBlocking());
    EXPECT_EQ(log.back(), "note after");
}

TEST_F(BlockingWindowsTest, CloseAllFromAChoiceStopsTheWalk)
{
    RefPtr<tests::TestWindow> question = Message("Question");
    RefPtr<tests::TestWindow> second = Message("Second");
    question->onMouse = [](WindowManager& m, MouseEvent&) {
        // The handler receives the base WindowManager, so CloseAll needs the cast to
        // GameWindowManager.
        static_cast<GameWindowManager&>(m).CloseAll();
        return true;
    };
    log.clear();
    EXPECT_TRUE(Click());
    // Closing everything mid-walk stops the offer before it reaches the second message.
    EXPECT_EQ(log, Names{"Question mouse 1"}) << "the second is no longer offered the click";
    EXPECT_FALSE(manager.HasBlocking());
    EXPECT_TRUE(manager.OpenWindows().empty());
}

TEST_F(BlockingWindowsTest, KeysWhileAMessageWaits)
{
    // Gives F1 a tutorial script to run once no message is waiting.
    host.scripts["Event/Tutorial.xml"] = "<Note id='tutorial'/>";
    RefPtr<tests::TestWindow> under = Open("Under");
    MouseEvent cursor = tests::MakeEvent(MouseEventType::Move, 10, 10);
    RefPtr<tests::TestWindow> message = Message("Msg");
    EXPECT_FALSE(manager.OnKey(GameWindowManager::KeyF1, false, cursor)) << "F1 is not handled while a message waits";
    // Space is handled and dismisses the closable window below, but it leaves the balloon open.
    EXPECT_TRUE(manager.OnKey(GameWindowManager::KeySpace, false, cursor));
    EXPECT_TRUE(manager.IsOpen(message.Get())) << "balloons are neither closable nor foldable";
    EXPECT_FALSE(manager.IsOpen(under.Get())) << "Space dismissed the closable window";
    EXPECT_FALSE(manager.OnKey(GameWindowManager::KeySpace, true, cursor)) << "repeats are ignored";

    manager.CloseAll();
    RefPtr<tests::TestWindow> target = Open("Target");
    log.clear();
    // With no blocking window, F1 takes the open window as the help target and runs
    // Event/Tutorial.xml.
    EXPECT_TRUE(manager.OnKey(GameWindowManager::KeyF1, false, cursor));
    EXPECT_EQ(manager.HelpTarget(), target.Get());
    EXPECT_EQ(log, Names{"note tutorial"});
    // An unknown tutorial name is refused. After "none", the help target is cleared.
    EXPECT_FALSE(manager.StartTutorial("Missing"));
    EXPECT_TRUE(manager.StartTutorial("none"));
    EXPECT_EQ(manager.HelpTarget(), nullptr) << "no field window open";
}

TEST_F(BlockingWindowsTest, TutorialChecksSelectTheExplanationForTheTarget)
{
    struct Case {
        const char* name;
        const char* target; // null: none
        bool closed;        // the target closed since it was chosen
        const char* check;
        bool result;
        bool ran;
        bool targetKept;
    };
    const Case cases[] = {
        {"the target's kind runs its children", "Status", false, "Status", true, true, true},
        {"another kind runs nothing", "Status", false, "Money", false, false, true},
        {"none without a target runs and forgets", nullptr, false, "none", true, true, false},
        {"none with a target runs nothing", "Status", false, "none", false, false, true},
        {"drop forgets the target only", "Status", false, "drop", true, false, false},
        {"a closed target is forgotten and its kind runs nothing", "Status", true, "Status", false, false, false},
        {"a closed target is forgotten and none runs", "Status", true, "none", true, true, false},
    };
    // Each case sets the help target, optionally closes it, then runs a Tutorial element with one
    // Note child. "ran" means that the child logged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null name gives an empty RefPtr. Every case with closed set also names a target, so
        // the Notify below always has a window.
        RefPtr<tests::TestWindow> target(c.target ? Open(c.target) : nullptr);
        manager.SetHelpTarget(target.Get());
        if (c.closed)
            target->Notify(nullptr, manager, NotifyClose);
        log.clear();
        XmlNode element = tests::ParseXml(std::string("<Tutorial check='") + c.check + "'><Note id='x'/></Tutorial>");
        EXPECT_EQ(manager.RunTutorialCommand(element), c.result);
        EXPECT_EQ(!log.empty(), c.ran);
        // A help target is expected only when the case had one and keeps it.
        EXPECT_EQ(manager.HelpTarget() != nullptr, c.target && c.targetKept);
    }
}

TEST_F(BlockingWindowsTest, AClosedWindowGivesTheBattleBackAtOnce)
{
    RefPtr<tests::TestWindow> message = Message("Msg");
    message->HoldBattlePause(manager);
    message->HoldBattlePause(manager);
    // Two holds leave the pause count at 1, not 2.
    EXPECT_EQ(host.battle.pause.load(), 1) << "holding again replaces the count";
    manager.SetHelpTarget(message.Get()); // a stray reference
    // Answering the message closes it, and the pause drops to 0 at once.
    EXPECT_TRUE(Click());
    EXPECT_EQ(host.battle.pause.load(), 0);
    EXPECT_EQ(manager.HelpTarget(), message.Get()) << "the window itself lives on";
    message->ReleaseBattlePause();
    // A later release on the closed window does not push the count below 0.
    EXPECT_EQ(host.battle.pause.load(), 0);
}

} // namespace
} // namespace vorn2
