/*
 * Tests the key-binding table against a temporary game folder. Load reads System/KeyEvents.xml,
 * LoadFile merges more files into the same table, and Find returns the event path bound to a key
 * code, or empty text. HandleKeyDown runs the bound file through a script host. The fixture points
 * the game folder at the temporary one for each test and puts the old folder back afterwards.
 */
#include "events/KeyEvents.h"

#include "platform/DataPath.h"
#include "tests/events/EventTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vorn2::tests {
namespace {


class KeyEventsTest : public ::testing::Test {
protected:
    // The old folder is read in the initializer, before the body repoints the game folder. This
    // lets the destructor restore it, so later tests see the original folder.
    KeyEventsTest() : previousFolder(GameFolder()) { SetGameFolder(folder.Path()); }
    ~KeyEventsTest() override { SetGameFolder(previousFolder); }

    TempFolder folder;
    std::filesystem::path previousFolder;
    // Starts with no bindings, as the first Find before Load shows.
    KeyEvents keys;
};

TEST_F(KeyEventsTest, LaterBindingsOfAKeyWin)
{
    // Key 112 is bound twice. Judging by the loop below, only elements named Event with a positive
    // key and a non-empty path bind anything. Key 1 never appears, so it checks a plain miss.
    folder.Write("System/KeyEvents.xml",
                 "<Keys><Event key='112' path='Event/First.xml'/><Event key='113' path='Event/F2.xml'/>"
                 "<Event key='112' path='Event/Second.xml'/><Event key='0' path='Event/Zero.xml'/>"
                 "<Event key='-5' path='Event/Negative.xml'/><Event key='114'/><Event key='115' path=''/>"
                 "<Other key='116' path='Event/Other.xml'/></Keys>");
    folder.Write("Event/More.xml", "<Keys><Event key='113' path='Event/Replaced.xml'/>"
                                   "<Event key='65' path='Event/A.xml'/></Keys>");
    EXPECT_EQ(keys.Find(112), "");
    ASSERT_TRUE(keys.Load());
    // Second.xml follows First.xml in the file, so the later binding replaces the earlier one.
    EXPECT_EQ(keys.Find(112), "Event/Second.xml");
    EXPECT_EQ(keys.Find(113), "Event/F2.xml");
    for (int unbound : {0, -5, 114, 115, 116, 1})
        EXPECT_EQ(keys.Find(unbound), "") << unbound;

    // A second file adds to the bindings and replaces equal keys.
    ASSERT_TRUE(keys.LoadFile("Event/More.xml"));
    EXPECT_EQ(keys.Find(112), "Event/Second.xml");
    EXPECT_EQ(keys.Find(113), "Event/Replaced.xml");
    EXPECT_EQ(keys.Find(65), "Event/A.xml");

    // A file that cannot be read makes LoadFile return false but keeps every binding already
    // loaded, as key 65 still resolving shows.
    EXPECT_FALSE(keys.LoadFile("Event/Missing.xml"));
    EXPECT_EQ(keys.Find(65), "Event/A.xml");
}

TEST_F(KeyEventsTest, MissingOrBrokenFileBindsNothing)
{
    // Load fails when the fresh folder has no file. The next write leaves the Keys element
    // unclosed; that file is refused too, and even its well-formed Event stays unbound.
    EXPECT_FALSE(keys.Load());
    folder.Write("System/KeyEvents.xml", "<Keys><Event key='112' path='Event/Help.xml'/>");
    EXPECT_FALSE(keys.Load());
    EXPECT_EQ(keys.Find(112), "");
}

TEST_F(KeyEventsTest, BoundKeyRunsItsFileOnTheFirstKeyDownOnly)
{
    ScriptFixtureHost host;
    host.scripts["Event/Help.xml"] = "<Event><Note id='help'/></Event>";
    // ReadEvent binds one parsed element with no file involved. Key 113 points at a script the
    // host does not have.
    ASSERT_TRUE(keys.ReadEvent(ParseXml("<Event key='112' path='Event/Help.xml'/>")));
    ASSERT_TRUE(keys.ReadEvent(ParseXml("<Event key='113' path='Event/Missing.xml'/>")));

    struct Case {
        int key;
        bool repeat;
        bool handled;
        size_t runs;
    };
    // Each row is a key press, the expected answer and the total script runs so far. A repeat is
    // not handled and runs nothing. A fresh press of 112 runs Help.xml again, taking the count
    // from 1 to 2. Unbound 114 is not handled either.
    const Case cases[] = {
        {112, false, true, 1},
        {112, true, false, 1},
        {112, true, false, 1},
        {112, false, true, 2},
        // A file that cannot be run leaves the key to the other consumers.
        {113, false, false, 2},
        {114, false, false, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys.HandleKeyDown(c.key, c.repeat, host.engine), c.handled) << c.key << " repeat " << c.repeat;
        EXPECT_EQ(host.log.size(), c.runs) << c.key << " repeat " << c.repeat;
    }
}

} // namespace
} // namespace vorn2::tests
