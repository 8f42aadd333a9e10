/*
 * Runs the flow commands one element at a time through ScriptFixtureHost, reading the flags,
 * variables and game data they change. Event and ChkFlg gate on slash-separated on and off flag
 * lists. Event's flg and unflg make it run once per marking or per arming. Choice, List and Rnd
 * decide which children run. LoadEvent, Command and CallTrans reach out to files, slash commands
 * and stylesheets. Param, Mode and UserData change variables, the mode and the game state.
 */
#include "events/FlowCommands.h"

#include "platform/Random.h"
#include "tests/events/EventTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vorn2::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture helpers: Run parses and runs one element, SetFlags sets flags to true, and Variable
// reads a game variable back as text.
class FlowCommands : public ::testing::Test {
protected:
    bool Run(const std::string& xml) { return host.engine.Run(ParseXml(xml)); }
    void SetFlags(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            host.game.SetFlag(name, true);
    }
    std::string Variable(const char* name)
    {
        std::string text;
        host.game.GetVariable(name).ToText(text);
        return text;
    }

    ScriptFixtureHost host;
};

// The flag is set before the children run, so the inner ChkFlg already sees it and logs "marked".
// A second run of the same Event is refused. The test treats saved, declared with 5, as kept
// across ClearTransientFlags, while the undeclared transient flag is not.
TEST_F(FlowCommands, EventWithFlgRunsOnceAndMarksItselfBeforeItsChildren)
{
    host.game.DeclareFlag("saved", 5);
    for (const char* flag : {"saved", "transient"}) {
        host.log.clear();
        const std::string event =
            std::string("<Event flg='") + flag + "'><Note id='run'/><ChkFlg on='" + flag + "'><Note id='marked'/></ChkFlg></Event>";
        EXPECT_TRUE(Run(event)) << flag;
        EXPECT_FALSE(Run(event)) << flag;
        EXPECT_THAT(host.log, ElementsAre("run", "marked")) << flag;
        EXPECT_TRUE(host.game.TestFlag(flag));
    }
    // A transient flag is gone after a mode change, so its event runs again.
    host.game.ClearTransientFlags();
    EXPECT_TRUE(Run("<Event flg='transient'/>"));
    EXPECT_FALSE(Run("<Event flg='saved'/>"));
}

// unflg runs the Event only while its flag is set and clears the flag, so each SetFlags allows
// exactly one more run.
TEST_F(FlowCommands, EventWithUnflgRunsOncePerArming)
{
    const std::string event = "<Event unflg='armed'><Note id='run'/></Event>";
    EXPECT_FALSE(Run(event));
    SetFlags({"armed"});
    EXPECT_TRUE(Run(event));
    EXPECT_FALSE(host.game.TestFlag("armed"));
    EXPECT_FALSE(Run(event));
    SetFlags({"armed"});
    EXPECT_TRUE(Run(event));
    EXPECT_THAT(host.log, ElementsAre("run", "run"));
    // Without any attribute it runs every time.
    EXPECT_TRUE(Run("<Event/>"));
    EXPECT_TRUE(Run("<Event/>"));
}

// Every name in on must be set and every name in off clear; empty lists hold. on='c/a' fails even
// though a is set, so one clear flag is enough to fail.
TEST_F(FlowCommands, EventAndChkFlgTestTheFlagLists)
{
    struct Case {
        const char* attributes;
        bool holds;
    };
    SetFlags({"a", "b"});
    const Case cases[] = {
        {"", true},
        {"on='' off=''", true},
        {"on='a'", true},
        {"on='a/b'", true},
        {"on='a/c'", false},
        {"on='c/a'", false},
        {"off='c'", true},
        {"off='c/d'", true},
        {"off='c/a'", false},
        {"on='a' off='c'", true},
        {"on='a' off='b'", false},
        {"on='c' off='c'", false},
        // An empty name between slashes reads as a clear flag.
        {"on='a//b'", false},
        {"off='c//d'", true},
    };
    for (const Case& c : cases) {
        for (const char* command : {"ChkFlg", "Event"}) {
            host.log.clear();
            const std::string xml = std::string("<") + command + " " + c.attributes + "><Note id='child'/></" + command + ">";
            EXPECT_EQ(Run(xml), c.holds) << xml;
            EXPECT_EQ(host.log.size(), c.holds ? 1u : 0u) << xml;
            // The free function CheckOnOff must give the same answer as running ChkFlg or Event.
            EXPECT_EQ(CheckOnOff(ParseXml(xml), host), c.holds) << xml;
        }
    }
    // ChkFlg answers for its flags, not for its children.
    EXPECT_TRUE(Run("<ChkFlg on='a'><Note id='false child'/></ChkFlg>"));
}

// Text, comments, the Rnd with p 0 and the Unknown element are all passed over. The ChkFlg on x is
// the first true child, so the Note after it never runs.
TEST_F(FlowCommands, ChoiceStopsAtTheFirstTrueChild)
{
    SetFlags({"x"});
    EXPECT_TRUE(Run("<Choice>text<!--c--><Rnd p='0'><Note id='rnd'/></Rnd><Unknown/>"
                    "<ChkFlg on='x'><Note id='chk'/></ChkFlg><Note id='later' ret='1'/></Choice>"));
    EXPECT_THAT(host.log, ElementsAre("chk"));

    host.log.clear();
    // When no child is true, every child runs and Choice answers false.
    EXPECT_FALSE(Run("<Choice><Note id='a'/><ChkFlg on='y'/><Note id='b'/></Choice>"));
    EXPECT_THAT(host.log, ElementsAre("a", "b"));
    EXPECT_FALSE(Run("<Choice/>"));
}

// Any child node counts, even a comment, while an empty List answers false.
TEST_F(FlowCommands, ListAnswersWhetherItHasChildNodes)
{
    EXPECT_TRUE(Run("<List><!--only a comment--></List>"));
    EXPECT_FALSE(Run("<List/>"));
    EXPECT_TRUE(Run("<List><Note id='a'/></List>"));
    EXPECT_THAT(host.log, ElementsAre("a"));
}

// Each case predicts the roll with the same seed as Random() % 100 < p, then checks that the next
// number matches. That proves Rnd drew exactly one number, and children run only when the roll
// passes.
TEST_F(FlowCommands, RndRollsThePercentageOnTheSharedStream)
{
    struct Case {
        int p;
        uint32_t seed;
    };
    const Case cases[] = {{0, 1}, {100, 1}, {50, 1}, {50, 2}, {50, 3}, {50, 77}, {37, 9}, {99, 123}};
    for (const Case& c : cases) {
        SeedRandom(c.seed);
        const bool passes = Random() % 100 < c.p;
        const int following = Random();

        SeedRandom(c.seed);
        host.log.clear();
        const std::string rnd = "<Rnd p='" + std::to_string(c.p) + "'><Note id='a'/><Note id='b' ret='1'/></Rnd>";
        EXPECT_EQ(Run(rnd), passes) << rnd << " seed " << c.seed;
        EXPECT_EQ(host.log.size(), passes ? 2u : 0u);
        // Exactly one number was drawn.
        EXPECT_EQ(Random(), following);
    }
    // Passing is not enough: some child must answer true.
    host.log.clear();
    EXPECT_FALSE(Run("<Rnd p='100'/>"));
    EXPECT_FALSE(Run("<Rnd p='100'><Note id='false'/></Rnd>"));
    EXPECT_FALSE(Run("<Rnd><Note id='never'/></Rnd>"));
    EXPECT_THAT(host.log, ElementsAre("false"));
}

// With monster set, the answer comes from the host's IsRollBelow with that value, and p is
// ignored: p 100 fails, p 0 passes. The shared stream is not touched, so the next Random() is
// still the first number of seed 5.
TEST_F(FlowCommands, RndWithMonsterAsksTheWorldMapRoll)
{
    SeedRandom(5);
    const int first = Random();
    SeedRandom(5);
    host.rollBelow = false;
    EXPECT_FALSE(Run("<Rnd monster='30' p='100'><Note id='a' ret='1'/></Rnd>"));
    host.rollBelow = true;
    EXPECT_TRUE(Run("<Rnd monster='-1' p='0'><Note id='b' ret='1'/></Rnd>"));
    EXPECT_THAT(host.rollQueries, ElementsAre(30, -1));
    EXPECT_THAT(host.log, ElementsAre("b"));
    EXPECT_EQ(Random(), first);
}

// A file whose root has no handler still counts as run. A missing file or no path gives false, so
// only the two loaded files resync.
TEST_F(FlowCommands, LoadEventRunsTheFile)
{
    host.scripts["Event/Other.xml"] = "<Event><Note id='other'/></Event>";
    host.scripts["Event/NoHandler.xml"] = "<Nothing/>";
    EXPECT_TRUE(Run("<LoadEvent path='Event/Other.xml'/>"));
    EXPECT_TRUE(Run("<LoadEvent path='Event/NoHandler.xml'/>"));
    EXPECT_FALSE(Run("<LoadEvent path='Event/Missing.xml'/>"));
    EXPECT_FALSE(Run("<LoadEvent/>"));
    EXPECT_THAT(host.log, ElementsAre("other"));
    EXPECT_EQ(host.resyncs, 2);
}

// Without com, or with an empty one, nothing is sent and the children do not run. com is expanded
// through variables ('=house' becomes "Castle"), and the slash command's answer decides whether
// the children run.
TEST_F(FlowCommands, CommandRunsTheSlashCommandThenItsChildren)
{
    host.game.ApplyOperator("house", "", "Castle");
    EXPECT_FALSE(Run("<Command><Note id='no com'/></Command>"));
    EXPECT_FALSE(Run("<Command com=''/>"));
    EXPECT_THAT(host.slashCommands, IsEmpty());

    host.slashAnswer = false;
    EXPECT_FALSE(Run("<Command com='data/have/3/1'><Note id='refused'/></Command>"));
    host.slashAnswer = true;
    EXPECT_TRUE(Run("<Command com='=house'><Note id='child'/></Command>"));
    EXPECT_THAT(host.slashCommands, ElementsAre("data/have/3/1", "Castle"));
    EXPECT_THAT(host.log, ElementsAre("child"));
}

// v starts unset and m is 4. Tracing the table: set 5, +2 is 7, -m is 3, +m is 7, *3 is 21
// (answering false), /7 is 3, and /0 leaves 3. The = ld rd cases only answer and leave 3. Adding
// text to a number fails, but a text value takes + 1.50 as appended text.
TEST_F(FlowCommands, ParamAppliesTheOperatorAndRunsChildrenOnTrue)
{
    struct Case {
        const char* com;
        const char* val;
        bool result;
        const char* after;
    };
    // One variable through a sequence of operations.
    const Case cases[] = {
        {"", "5", true, "5"},
        {"+", "2", true, "7"},
        {"-", "=m", true, "3"},
        {"+", "=m", true, "7"},
        {"*", "3", false, "21"},
        {"/", "7", false, "3"},
        {"/", "0", false, "3"},
        {"=", "3", true, "3"},
        {"=", "4", false, "3"},
        {"ld", "10", true, "3"},
        {"rd", "10", false, "3"},
        {"+", "abc", false, "3"},
        {"xx", "1", false, "3"},
        {"", "abc", true, "abc"},
        {"+", "1.50", true, "abc1.50"},
        {"-", "1", false, "abc1.50"},
    };
    host.game.ApplyOperator("m", "", "4");
    for (const Case& c : cases) {
        host.log.clear();
        const std::string param =
            std::string("<Param name='v' com='") + c.com + "' val='" + c.val + "'><Note id='child'/></Param>";
        EXPECT_EQ(Run(param), c.result) << param;
        EXPECT_EQ(Variable("v"), c.after) << param;
        EXPECT_EQ(host.log.size(), c.result ? 1u : 0u) << param;
    }
    // The variable's name and the operator may come from variables too.
    host.game.ApplyOperator("target", "", "w");
    host.game.ApplyOperator("op", "", "+");
    EXPECT_TRUE(Run("<Param name='=target' com='' val='2'/>"));
    EXPECT_TRUE(Run("<Param name='=target' com='=op' val='=m'/>"));
    EXPECT_EQ(Variable("w"), "6");
}

TEST_F(FlowCommands, CallTransRunsTheTransformedElement)
{
    // The stylesheet reads count and who as parameters and turns each Line of the input into a Msg
    // inside a List, ending with a Note.
    host.scripts["Event/Make.xsl"] =
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:param name='count' select='0'/><xsl:param name='who' select='\"nobody\"'/>"
        "<xsl:template match='/CallTrans'><List>"
        "<xsl:for-each select='Line'><Msg id='{@id} {$who}'/></xsl:for-each><Note id='count {$count}'/>"
        "</List></xsl:template></xsl:stylesheet>";
    host.game.ApplyOperator("count", "", "3");
    host.game.ApplyOperator("who", "", "Kain");

    // The element itself is the input; the named variables are parameters.
    EXPECT_TRUE(Run("<CallTrans path='Event/Make.xsl' params='count/who'><Line id='1'/><Line id='2'/></CallTrans>"));
    // The generated List runs like any other: one message at a time.
    EXPECT_THAT(host.log, ElementsAre("msg 1 Kain"));
    host.CloseBlockingWindow();
    host.CloseBlockingWindow();
    EXPECT_THAT(host.log, ElementsAre("msg 1 Kain", "msg 2 Kain", "count 3"));

    // Unnamed and unset variables leave the stylesheet's defaults.
    host.log.clear();
    // Empty names and the unset variable are skipped, so the stylesheet's default of count 0
    // stays, just as when params is left out.
    EXPECT_TRUE(Run("<CallTrans path='Event/Make.xsl' params='/unset/who/'/>"));
    EXPECT_TRUE(Run("<CallTrans path='Event/Make.xsl'/>"));
    EXPECT_THAT(host.log, ElementsAre("count 0", "count 0"));
}

// A missing file, a plain event file, text output, an xsl:message that terminates and an
// xsl:document output all make CallTrans answer false. Not even the Note before the stop gets to
// run.
TEST_F(FlowCommands, CallTransFailuresRunNothing)
{
    const char* header = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>";
    host.scripts["Event/NotXsl.xml"] = "<Event><Note id='not a stylesheet'/></Event>";
    host.scripts["Event/Text.xsl"] = std::string(header) + "<xsl:output method='text'/>"
                                     "<xsl:template match='/'>just text</xsl:template></xsl:stylesheet>";
    host.scripts["Event/Stop.xsl"] = std::string(header) + "<xsl:template match='/'><List><Note id='partial'/>"
                                     "<xsl:message terminate='yes'>stop</xsl:message></List></xsl:template>"
                                     "</xsl:stylesheet>";
    host.scripts["Event/Write.xsl"] =
        "<xsl:stylesheet version='1.1' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:template match='/'><xsl:document href='written.xml'><x/></xsl:document><List><Note id='wrote'/></List>"
        "</xsl:template></xsl:stylesheet>";
    for (const char* path : {"Event/Missing.xsl", "Event/NotXsl.xml", "Event/Text.xsl", "Event/Stop.xsl",
                             "Event/Write.xsl"}) {
        const std::string callTrans = std::string("<CallTrans path='") + path + "'/>";
        EXPECT_FALSE(Run(callTrans)) << path;
    }
    EXPECT_THAT(host.log, IsEmpty());
}

// world, battle, event and none map to 0, 1, 2 and -1. Any other word, including 'Battle', or no
// attribute at all, maps to -1. Run answers true only when the mode actually changes, so each
// repeat answers false.
TEST_F(FlowCommands, ModeSwitchesByWord)
{
    struct Case {
        const char* attribute;
        int mode;
    };
    const Case cases[] = {
        {"mode='world'", 0}, {"mode='battle'", 1}, {"mode='event'", 2}, {"mode='world'", 0},
        {"mode='none'", -1}, {"mode='battle'", 1}, {"mode='Battle'", -1}, {"mode='event'", 2}, {"", -1},
    };
    for (const Case& c : cases) {
        const std::string mode = std::string("<Mode ") + c.attribute + "/>";
        EXPECT_TRUE(Run(mode)) << mode;
        EXPECT_EQ(host.mode, c.mode) << mode;
        // The same mode again changes nothing.
        EXPECT_FALSE(Run(mode)) << mode;
    }
}

// From a fresh game, money goes 100 + 250 - 30 = 320. Item 7 is gained once through =prize and
// once directly, for a count of 2. The stage attribute sets the stage, and =more then adds 80 for
// 400.
TEST_F(FlowCommands, UserDataChangesTheGameWithItsGetChildren)
{
    host.game.ApplyOperator("reward", "", "250");
    host.game.ApplyOperator("prize", "", "7");
    EXPECT_TRUE(Run("<UserData money='100' stage='Chapter 2'>"
                    "<Get money='=reward'/><Get item='=prize'/><Get item='7'/><Get money='-30'/></UserData>"));
    EXPECT_EQ(host.game.Money(), 320);
    EXPECT_EQ(host.game.GetItemCount(7), 2);
    EXPECT_EQ(host.game.Stage(), "Chapter 2");
    // Attribute values read variables too.
    host.game.ApplyOperator("more", "", "80");
    EXPECT_TRUE(Run("<UserData money='=more'/>"));
    EXPECT_EQ(host.game.Money(), 400);
}

} // namespace
} // namespace vorn2::tests
