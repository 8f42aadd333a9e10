/*
 * Exercises EventEngine through ScriptFixtureHost, whose Note, Msg and countdown commands log what
 * ran. Commands are dispatched by exact element name, and RunChildren counts the children that
 * answer true. RunFile loads a document and resyncs the clock only on success. A List runs its
 * children one by one and parks the rest in a queue while any blocking window is open. Closing the
 * last window resumes that queue. The tests also cover the nesting limit, replacing a
 * registration, the order in which waiting commands are checked, and how a mode change clears
 * waits and, for "none", the queue.
 */
#include "events/EventEngine.h"

#include "tests/events/EventTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace vorn2::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Only a and c answer true, so the count is 2. The Unknown element has no handler, so its inner
// Note never runs, and the lowercase note is not the same name as Note.
TEST(EventEngine, RunsOnlyRegisteredElementsAndCountsTrueChildren)
{
    ScriptFixtureHost host;
    // Text, comments, unknown and wrongly cased names find no handler.
    const XmlNode root = ParseXml(
        "<Event>text<!--note--><Unknown><Note id='inner' ret='1'/></Unknown><note id='lower' ret='1'/>"
        "<Note id='a' ret='1'/><Note id='b'/><Note id='c' ret='1'/></Event>");
    EXPECT_EQ(host.engine.RunChildren(root), 2);
    EXPECT_THAT(host.log, ElementsAre("a", "b", "c"));
}

// resyncs counts ResyncClock calls. Any document that parses brings one, even if its root has no
// handler. A cut-off document gives E_FAIL and no resync.
TEST(EventEngine, RunFileRunsTheRootAsACommand)
{
    struct Case {
        const char* script;
        HRESULT result;
        std::vector<std::string> log;
        int resyncs;
    };
    const Case cases[] = {
        {"<Event><Note id='child'/></Event>", S_OK, {"child"}, 1},
        {"<Note id='root'/>", S_OK, {"root"}, 1},
        // A root without a handler runs nothing and still succeeds.
        {"<Script><Note id='child'/></Script>", S_OK, {}, 1},
        {"<Event><Note id='cut'/>", E_FAIL, {}, 0},
    };
    for (const Case& c : cases) {
        ScriptFixtureHost host;
        EXPECT_EQ(host.RunScript(c.script), c.result) << c.script;
        EXPECT_EQ(host.log, c.log) << c.script;
        EXPECT_EQ(host.resyncs, c.resyncs) << c.script;
    }
    ScriptFixtureHost host;
    // A missing file and an empty path both fail before any resync.
    EXPECT_EQ(host.engine.RunFile("Event/Missing.xml"), E_FAIL);
    EXPECT_EQ(host.engine.RunFile(""), E_FAIL);
    EXPECT_EQ(host.resyncs, 0);
}

// An engine built with no host refuses every entry point. UpdateTriggers has no result, and the
// test only requires that it returns.
TEST(EventEngine, NothingRunsWithoutAHost)
{
    EventEngine engine(nullptr);
    const XmlNode root = ParseXml("<List><Event/><Event/></List>");
    EXPECT_FALSE(engine.Run(root));
    EXPECT_EQ(engine.RunChildren(root), 0);
    EXPECT_EQ(engine.RunFile("Event/GameStart.xml"), E_FAIL);
    EXPECT_FALSE(engine.RunQueue());
    engine.UpdateTriggers();
}

// The List runs a and then Msg 1, which opens a window. Its remaining four children (b, msg 2, msg
// 3, c) wait in the queue.
TEST(EventEngine, ListRunsOneByOneBehindBlockingWindows)
{
    ScriptFixtureHost host;
    ASSERT_EQ(host.RunScript("<List><Note id='a'/><Msg id='1'/><Note id='b'/><Msg id='2'/><Msg id='3'/>"
                             "<Note id='c'/></List>"),
              S_OK);
    EXPECT_THAT(host.log, ElementsAre("a", "msg 1"));
    EXPECT_EQ(host.engine.QueuedCount(), 4u);

    // A paused queue does not run, even when asked.
    EXPECT_FALSE(host.engine.RunQueue());
    EXPECT_EQ(host.engine.QueuedCount(), 4u);

    // Closing the only window drops the count to 0 and calls RunQueue. The queue runs b, then
    // stops again when msg 2 opens a new window.
    host.CloseBlockingWindow();
    EXPECT_THAT(host.log, ElementsAre("a", "msg 1", "b", "msg 2"));
    host.CloseBlockingWindow();
    EXPECT_THAT(host.log, ElementsAre("a", "msg 1", "b", "msg 2", "msg 3"));
    host.CloseBlockingWindow();
    EXPECT_THAT(host.log, ElementsAre("a", "msg 1", "b", "msg 2", "msg 3", "c"));
    EXPECT_EQ(host.engine.QueuedCount(), 0u);
    EXPECT_FALSE(host.engine.RunQueue());
}

// Both Msg elements run directly, so two windows are open. The first close leaves one open, so the
// queued Note waits for the second.
TEST(EventEngine, QueueResumesOnlyWhenTheLastBlockingWindowCloses)
{
    ScriptFixtureHost host;
    // Outside a List both windows open at once.
    ASSERT_EQ(host.RunScript("<Event><Msg id='1'/><Msg id='2'/><List><Note id='queued'/></List></Event>"), S_OK);
    EXPECT_THAT(host.log, ElementsAre("msg 1", "msg 2"));
    EXPECT_EQ(host.engine.QueuedCount(), 1u);
    host.CloseBlockingWindow();
    EXPECT_THAT(host.log, ElementsAre("msg 1", "msg 2"));
    host.CloseBlockingWindow();
    EXPECT_THAT(host.log, ElementsAre("msg 1", "msg 2", "queued"));
}

// The inner List's remaining item c is queued ahead of the outer List's d, which keeps document
// order.
TEST(EventEngine, NestedListsKeepDocumentOrder)
{
    ScriptFixtureHost host;
    ASSERT_EQ(host.RunScript("<List><Note id='a'/><List><Note id='b'/><Msg id='1'/><Note id='c'/></List>"
                             "<Note id='d'/></List>"),
              S_OK);
    // A List run while the queue is paused puts first and second ahead of c and d. They all wait
    // for the window to close.
    EXPECT_THAT(host.log, ElementsAre("a", "b", "msg 1"));
    // A List run while the queue is paused goes in front and waits too.
    ASSERT_EQ(host.RunScript("<List><Note id='first'/><Note id='second'/></List>"), S_OK);
    EXPECT_THAT(host.log, ElementsAre("a", "b", "msg 1"));
    host.CloseBlockingWindow();
    EXPECT_THAT(host.log, ElementsAre("a", "b", "msg 1", "first", "second", "c", "d"));
}

// The limit is checked by counting nesting levels, so the run stops rather than recursing without
// end.
TEST(EventEngine, NestingStopsAtDepth500)
{
    ScriptFixtureHost host;
    // Each run of the file nests two levels: the root Event and its LoadEvent.
    host.scripts["Event/Self.xml"] = "<Event><Note id='level'/><LoadEvent path='Event/Self.xml'/></Event>";
    ASSERT_EQ(host.RunScript("<Event><LoadEvent path='Event/Self.xml'/><Note id='after'/></Event>"), S_OK);
    // Levels 3, 5, ..., 499 run the file's Event (249 times); the Note below
    // each is at 500 at most; the Event at 501 is refused.
    ASSERT_EQ(host.log.size(), 250u);
    EXPECT_EQ(host.log.back(), "after");
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "level"), 249);

    // Every level was left again: a second run goes exactly as deep.
    host.log.clear();
    // Started straight from the file, its Event sits at level 1, so levels 1, 3, ..., 499 give 250
    // runs. Reaching the same limit again shows the depth count came back down after the first
    // run.
    ASSERT_EQ(host.engine.RunFile("Event/Self.xml"), S_OK);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "level"), 250);
}

TEST(EventEngine, RegisterReplacesAndRefusesNull)
{
    ScriptFixtureHost host;
    EXPECT_FALSE(host.engine.Register(nullptr));
    EXPECT_FALSE(host.engine.RegisterTrigger(nullptr));

    CountdownTrigger* timer = host.AddTrigger("Timer");
    host.engine.Run(ParseXml("<Timer ticks='1'/>"));
    EXPECT_EQ(timer->PendingCount(), 1u);
    // A plain command replacing the waiting one deletes it; the trigger
    // update must no longer reach it.
    struct PlainTimer : ScriptCommand {
        const char* Name() const override { return "Timer"; }
        bool Execute(const VarXmlNode&, EventHost&) override { return true; }
    };
    EXPECT_TRUE(host.engine.Register(std::make_unique<PlainTimer>()));
    host.engine.UpdateTriggers();
    host.engine.ClearTriggers();
    // Timer now reaches PlainTimer, which answers true and logs nothing.
    EXPECT_TRUE(host.engine.Run(ParseXml("<Timer ticks='1'/>")));
    EXPECT_THAT(host.log, IsEmpty());
}

// The countdown lowers its count on every check, including the one made at once by Execute. ticks
// 0 fires at once and returns true with nothing pending. refuse fails Parse and leaves nothing
// pending. ticks 1 and 2 stay pending, and Run returns false.
TEST(TriggerCommand, ExecuteFinishesAtOnceOrWaits)
{
    ScriptFixtureHost host;
    CountdownTrigger* wait = host.AddTrigger("Wait");
    EXPECT_TRUE(host.engine.Run(ParseXml("<Wait><Note id='now'/></Wait>")));
    EXPECT_EQ(wait->PendingCount(), 0u);
    EXPECT_FALSE(host.engine.Run(ParseXml("<Wait refuse='1'><Note id='never'/></Wait>")));
    EXPECT_EQ(wait->PendingCount(), 0u);
    EXPECT_FALSE(host.engine.Run(ParseXml("<Wait ticks='2'><Note id='two'/></Wait>")));
    EXPECT_FALSE(host.engine.Run(ParseXml("<Wait ticks='1'><Note id='one'/></Wait>")));
    EXPECT_EQ(wait->PendingCount(), 2u);
    EXPECT_THAT(host.log, ElementsAre("Wait fired", "now"));

    host.log.clear();
    // Each update checks every pending instance once. The ticks 1 instance reaches zero and fires
    // on the first update, and the ticks 2 instance fires on the second.
    host.engine.UpdateTriggers();
    EXPECT_THAT(host.log, ElementsAre("Wait fired", "one"));
    EXPECT_EQ(wait->PendingCount(), 1u);
    host.engine.UpdateTriggers();
    EXPECT_THAT(host.log, ElementsAre("Wait fired", "one", "Wait fired", "two"));
    EXPECT_EQ(wait->PendingCount(), 0u);
}

// The triggers are registered in a scrambled order. One update must fire them in byte order of
// their names, so "Timer" comes before "Tres".
TEST(TriggerCommand, UpdateVisitsWaitingCommandsInNameOrder)
{
    ScriptFixtureHost host;
    const char* registrationOrder[] = {"Timer", "House", "State", "Act", "MAct", "Delay", "Count", "Range", "Tres"};
    std::string script = "<Event>";
    for (const char* name : registrationOrder) {
        host.AddTrigger(name);
        script += std::string("<") + name + " ticks='1'/>";
    }
    ASSERT_EQ(host.RunScript(script + "</Event>"), S_OK);
    EXPECT_THAT(host.log, IsEmpty());
    host.engine.UpdateTriggers();
    EXPECT_THAT(host.log, ElementsAre("Act fired", "Count fired", "Delay fired", "House fired", "MAct fired",
                                      "Range fired", "State fired", "Timer fired", "Tres fired"));
}

// At first the ticks-1 Timer, the ticks-5 Timer and the Tres are pending, while the Timer without
// ticks fired at once.
TEST(TriggerCommand, ModeChangeFromACheckEndsTheWalkSafely)
{
    ScriptFixtureHost host;
    host.mode = 0;
    CountdownTrigger* timer = host.AddTrigger("Timer");
    CountdownTrigger* tres = host.AddTrigger("Tres");
    // The first Timer fires on the next update, switches the mode (which
    // clears every pending list) and starts a new Timer; the two instances
    // created after it must be dropped, not checked.
    ASSERT_EQ(host.RunScript("<Event>"
                             "<Timer ticks='1'><Mode mode='battle'/><Timer ticks='1'><Note id='new timer'/></Timer>"
                             "</Timer>"
                             "<Timer><Note id='old timer'/></Timer>"
                             "<Timer ticks='5'><Note id='old timer'/></Timer>"
                             "<Tres ticks='1'><Note id='old tres'/></Tres>"
                             "</Event>"),
              S_OK);
    EXPECT_THAT(host.log, ElementsAre("Timer fired", "old timer"));
    EXPECT_EQ(timer->PendingCount(), 2u);
    EXPECT_EQ(tres->PendingCount(), 1u);

    host.log.clear();
    host.engine.UpdateTriggers();
    // Timers are visited before Tres. The first Timer fires and switches to battle, which clears
    // every pending list. The ticks-5 Timer and the Tres are dropped unchecked, and only the
    // nested new Timer remains.
    EXPECT_THAT(host.log, ElementsAre("Timer fired", "mode 1"));
    EXPECT_EQ(timer->PendingCount(), 1u);
    EXPECT_EQ(tres->PendingCount(), 0u);

    // Two more updates let the new Timer fire once, and nothing else remains.
    host.engine.UpdateTriggers();
    host.engine.UpdateTriggers();
    EXPECT_THAT(host.log, ElementsAre("Timer fired", "mode 1", "Timer fired", "new timer"));
    EXPECT_EQ(timer->PendingCount(), 0u);
}

// A Timer waits three ticks, and the List stops behind Msg 1 with one Note queued.
TEST(TriggerCommand, ModeChangesStopWaitsAndNoneDropsTheQueue)
{
    ScriptFixtureHost host;
    CountdownTrigger* timer = host.AddTrigger("Timer");
    ASSERT_EQ(host.RunScript("<Event><Timer ticks='3'/><List><Msg id='1'/><Note id='queued'/></List></Event>"), S_OK);
    ASSERT_EQ(timer->PendingCount(), 1u);

    // Any change stops the waits but keeps the queue.
    EXPECT_TRUE(host.engine.Run(ParseXml("<Mode mode='battle'/>")));
    EXPECT_EQ(timer->PendingCount(), 0u);
    EXPECT_EQ(host.engine.QueuedCount(), 1u);

    // "none" drops it.
    EXPECT_TRUE(host.engine.Run(ParseXml("<Mode mode='none'/>")));
    EXPECT_EQ(host.engine.QueuedCount(), 0u);
    // The queue was dropped by "none", so closing the window runs nothing more.
    host.CloseBlockingWindow();
    EXPECT_THAT(host.log, ElementsAre("msg 1", "mode 1", "mode -1"));
}

// The inner Mode none runs while the queue itself is being run. It clears the queue, so b and c
// never run.
TEST(EventEngine, ModeNoneFromTheQueueEndsTheRunningQueue)
{
    ScriptFixtureHost host;
    host.mode = 0;
    ASSERT_EQ(host.RunScript("<List><Note id='a'/><List><Mode mode='none'/><Note id='b'/></List><Note id='c'/></List>"),
              S_OK);
    EXPECT_THAT(host.log, ElementsAre("a", "mode -1"));
    EXPECT_EQ(host.engine.QueuedCount(), 0u);
}

} // namespace
} // namespace vorn2::tests
