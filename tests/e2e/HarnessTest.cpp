// The headless harness run as a program on a copy of the sample game.

#include "e2e/HarnessFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

namespace fs = std::filesystem;
using tests::DragLines;
using tests::ReadFile;
using tests::RunResult;

// A script that touches money, declared and transient flags, number and text
// variables, items and the stage.
const char* const ChangeScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <UserData money="250" stage="北の砦"/>
  <Event flg="met_elder"/>
  <Event flg="gate_seen"/>
  <Param name="gold_count" com="" val="7"/>
  <Param name="gold_count" com="+" val="5"/>
  <Param name="leader_title" com="" val="隊長"/>
  <UserData><Get item="21"/><Get item="21"/></UserData>
  <UserData><Member pason="garde" job="knight" lev="4" inpaty="1"/></UserData>
</List>
)";

// Changes what ChangeScript set, so that a load has something to undo.
const char* const OtherScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <UserData money="999" stage="谷"/>
  <Event flg="valley_clear"/>
  <Param name="gold_count" com="" val="1"/>
  <Param name="later" com="" val="x"/>
</List>
)";

// Random rolls decide flags and variables.
const char* const RandomScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Rnd p="50"><Param name="roll_a" com="" val="1"/></Rnd>
  <Rnd p="50"><Param name="roll_b" com="" val="1"/></Rnd>
  <Rnd p="50"><Param name="roll_c" com="" val="1"/></Rnd>
  <Rnd p="50"><Event flg="met_elder"/></Rnd>
</List>
)";

// Leaves the world map the game starts on for an event scene, loads the
// sample battle land and places objects of three kinds on it.
const char* const LandScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="event"/>
  <Land path="Land/Field.lnd"/>
  <Poly type="block" name="rock" x="200" y="200"/>
  <Poly type="glass" name="wall" x="400" y="300"/>
  <Poly name="rock" x="100" y="100"/>
  <Poly type="block" name="nothing" x="100" y="300"/>
</List>
)";

// Sends the world map's marker to the castle two route lines away.
const char* const WorldMoveScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Command com="world/move/Keep"/>
</List>
)";

// A question with two choices, then a command that waits behind it.
const char* const AskScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Msg msg="どちらへ行く？">
    <Com msg="北の砦へ" flg="went_north"><Param name="route" com="" val="north"/></Com>
    <Com msg="南へ" flg="went_south"><Param name="route" com="" val="south"/></Com>
  </Msg>
  <Param name="after_question" com="" val="1"/>
</List>
)";

// A message with a command waiting behind it, and the command that closes
// the message as the player's right double click would (its own root, so
// that it runs at once instead of waiting behind the message).
const char* const SayScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Msg msg="ようこそ"/>
  <Param name="after_message" com="" val="1"/>
</List>
)";
// Written to Event/Next.xml by SetUp and run with its own --run while the Say.xml message is still
// showing.
const char* const NextScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<Command com="window/nextmsg"/>
)";

// The four numbers of the first "rect" after the text named; false when absent.
bool FindRectAfter(const std::string& json, const std::string& named, int (&rect)[4])
{
    // Searches from the first occurrence of named only, then takes the first "rect" key after it,
    // which may belong to a later entry when named has none of its own.
    size_t at = json.find(named);
    if (at == std::string::npos || (at = json.find("\"rect\"", at)) == std::string::npos)
        return false;
    // Reading starts just past the opening bracket. The >> operator skips the newlines and
    // indentation, and comma takes each separator. For example, "[\n 0,\n 432,\n 200,\n 48\n ]"
    // fills rect with 0, 432, 200, 48.
    std::istringstream numbers(json.substr(json.find('[', at) + 1));
    char comma = 0;
    // False when any of the four numbers fails to parse, so callers can ASSERT on the result
    // before using rect.
    return static_cast<bool>(numbers >> rect[0] >> comma >> rect[1] >> comma >> rect[2] >> comma >> rect[3]);
}

// Input lines pressing and releasing the left button at the centre of [x, y, w, h].
std::string ClickAtCentre(const int (&rect)[4])
{
    // Integer division gives the centre: {0, 432, 200, 48} becomes "100 456".
    const std::string at = std::to_string(rect[0] + rect[2] / 2) + " " + std::to_string(rect[1] + rect[3] / 2);
    // Two input lines, on frames 0 and 1, both at the same point.
    return "0 mouse 1 " + at + "\n1 mouse 3 " + at + "\n";
}

// Each test starts from a fresh copy of game/ with the scripts below added to its Event folder, so
// any --run path such as "Event/Ask.xml" resolves inside that copy.
class HarnessTest : public tests::HarnessRun {
protected:
    void SetUp() override
    {
        // Must come first: the base SetUp creates the game/ copy that the writes below go into.
        HarnessRun::SetUp();
        folder.Write("game/Event/Change.xml", ChangeScript);
        folder.Write("game/Event/Other.xml", OtherScript);
        folder.Write("game/Event/Random.xml", RandomScript);
        folder.Write("game/Event/Land.xml", LandScript);
        folder.Write("game/Event/WorldMove.xml", WorldMoveScript);
        folder.Write("game/Event/Ask.xml", AskScript);
        folder.Write("game/Event/Say.xml", SayScript);
        folder.Write("game/Event/Next.xml", NextScript);
    }
};

// The expected strings match the dump's exact layout, indentation and newlines included, so a
// change to how the harness formats JSON breaks these checks even when the state is right.
TEST_F(HarnessTest, StartsTheSampleGameAndAdvancesGameTime)
{
    // Arguments act in the order given, so this dump is taken after three frames have been played.
    RunResult run = Run({"--frames", "3", "--dump", Out("start.json")});
    // ASSERT stops the test when the harness fails and prints its captured stderr, because the
    // dump file would be missing or stale.
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::string dump = ReadFile(Out("start.json"));
    // Event/GameStart.xml ran: its money, stage, one-shot flag, variable and items.
    for (const char* expected : {"\"game_time\": 60", "\"money\": 1500", "\"stage\": \"旅立ちの村エルム\"",
                                 "\"flags\": [\n    \"opening\"\n  ]", "\"chapter\": 1", "\"20\": 1",
                                 // on the world map with its route lines and camp bar
                                 "\"mode\": 0", "\"path\": \"Land/World.lnd\"", "\"house\": \"Elm\"",
                                 "\"Elm\",\n        \"Ridge\"", "\"kind\": \"CampBar\"",
                                 // the money display in the bottom-left corner, the camp bar's being taken
                                 "\"kind\": \"Money\",\n      \"name\": \"Money\",\n      \"layer\": 0",
                                 "\"rect\": [\n        0,\n        432,\n        200,\n        48\n      ]",
                                 // and the caption naming the keys over it
                                 "\"kind\": \"Powered\""})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
}

TEST_F(HarnessTest, TheActiveLandAppearsInTheDump)
{
    // Two dumps in one run, with no frames between the script and the second dump, so the land
    // change is visible at once.
    RunResult run = Run({"--dump", Out("world.json"), "--run", "Event/Land.xml", "--dump", Out("land.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(ReadFile(Out("world.json")).find("\"path\": \"Land/World.lnd\""), std::string::npos)
        << "the game starts on the world map";
    const std::string dump = ReadFile(Out("land.json"));
    // The test expects 32 columns by 12 rows, so 384 grass cells, which is every cell. Of the four
    // Poly lines, block and glass count 1 each and the untyped one counts as other; a block count
    // of 1 means the one named "nothing" is not counted.
    for (const char* expected : {"\"path\": \"Land/Field.lnd\"", "\"cols\": 32", "\"rows\": 12",
                                 "\"grass\": 384", "\"block\": 1", "\"glass\": 1", "\"bridge\": 0",
                                 "\"other\": 1"})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
}

TEST_F(HarnessTest, ScriptChangesAppearInTheDump)
{
    // No --frames is given: the script's effects must be in the dump without advancing game time.
    RunResult run = Run({"--run", "Event/Change.xml", "--dump", Out("changed.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::string dump = ReadFile(Out("changed.json"));
    // The money is 1500 from the start plus 250, which is 1750. gold_count is set to 7 and then
    // +5, which gives 12. Item 21 is got twice, so its count is 2. gate_seen is expected among the
    // transient flags beside m_world, which this script does not set.
    const char* const expected[] = {
        "\"money\": 1750",
        "\"flags\": [\n    \"met_elder\",\n    \"opening\"\n  ]",
        "\"transient_flags\": [\n    \"gate_seen\",\n    \"m_world\"\n  ]",
        "\"gold_count\": 12",
        "\"leader_title\": \"隊長\"",
        "\"21\": 2",
        "\"stage\": \"北の砦\"",
        "\"name\": \"garde\"",
        "\"pason\": \"garde\",\n      \"job\": \"knight\",\n      \"level\": 4",
    };
    for (const char* text : expected)
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
}

TEST_F(HarnessTest, SaveThenLoadRestoresTheDump)
{
    // The order matters: Other.xml changes the state between the save and the load, so the loaded
    // dump can only match when the load overwrites those changes.
    RunResult run = Run({"--run", "Event/Change.xml", "--frames", "2", "--save", "Save/File01.Dat", "--dump",
                         Out("saved.json"), "--run", "Event/Other.xml", "--load", "Save/File01.Dat", "--dump",
                         Out("loaded.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::string saved = ReadFile(Out("saved.json"));
    std::string loaded = ReadFile(Out("loaded.json"));
    // Transient flags are not saved: a load clears them.
    const std::string transient = "\"transient_flags\": [\n    \"gate_seen\",\n    \"m_world\"\n  ]";
    // ASSERT here, because the replace below would throw if find returned npos.
    ASSERT_NE(saved.find(transient), std::string::npos) << saved;
    // With the transient list emptied, every other byte of the saved dump must equal the loaded
    // one.
    saved.replace(saved.find(transient), transient.size(), "\"transient_flags\": []");
    EXPECT_EQ(loaded, saved);

    // A second run starts afresh and gets the same state from the file.
    run = Run({"--load", "Save/File01.Dat", "--frames", "2", "--dump", Out("reloaded.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The comparison is against saved after its transient flags were emptied, since this run's
    // load clears them too.
    EXPECT_EQ(ReadFile(Out("reloaded.json")), saved);
}

TEST_F(HarnessTest, TheSameSeedGivesTheSameDump)
{
    // The same actions go after each seed, so only the seed differs between runs.
    const std::vector<std::string> actions = {"--run", "Event/Random.xml", "--frames", "5"};
    std::vector<std::string> dumps;
    // Seed 7 twice checks repeatability, and 8 checks that the seed has an effect. Every run
    // overwrites random.json, so each dump is read right after its run.
    for (const char* seed : {"7", "7", "8"}) {
        std::vector<std::string> arguments = {"--seed", seed};
        arguments.insert(arguments.end(), actions.begin(), actions.end());
        arguments.insert(arguments.end(), {"--dump", Out("random.json")});
        RunResult run = Run(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        dumps.push_back(ReadFile(Out("random.json")));
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    // The seed reaches the game's rolls: some other seed rolls differently.
    bool anotherDiffers = false;
    // Starts at index 2 because dumps[1] is the repeat of seed 7, not another seed.
    for (size_t i = 2; i < dumps.size(); ++i)
        anotherDiffers = anotherDiffers || dumps[i] != dumps[0];
    EXPECT_TRUE(anotherDiffers);
}

TEST_F(HarnessTest, AFailingActionIsNamedAndEndsTheRun)
{
    struct Case {
        std::vector<std::string> action;
        std::string named;
    };
    // Each case pairs a failing action with the text stderr must contain. The dump case's text has
    // no " failed" suffix, so only the path has to be named for it.
    const Case cases[] = {
        {{"--run", "Event/Missing.xml"}, "--run Event/Missing.xml failed"},
        {{"--save", "../outside.Dat"}, "--save ../outside.Dat failed"},
        {{"--load", "Save/File09.Dat"}, "--load Save/File09.Dat failed"},
        {{"--dump", Out("no/such/folder/x.json").string()}, "--dump " + Out("no/such/folder/x.json").string()},
        {{"--screenshot", Out("shot.png").string()}, "--screenshot " + Out("shot.png").string() + " failed"},
    };
    for (const Case& c : cases) {
        // Removed before each case, so any after.json found afterwards was written by this case's
        // run.
        fs::remove(Out("after.json"));
        std::vector<std::string> arguments = {"--frames", "1"};
        arguments.insert(arguments.end(), c.action.begin(), c.action.end());
        // A dump placed after the failing action: its absence proves the run stopped at the
        // failure rather than going on.
        arguments.insert(arguments.end(), {"--dump", Out("after.json").string()});
        RunResult run = Run(arguments);
        EXPECT_NE(run.exitCode, 0) << c.named;
        EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(Out("after.json"))) << c.named << ": actions after the failure ran";
    }
    // --save paths resolve inside the game copy (see Save/File03.Dat below), so "../outside.Dat"
    // would land directly in the temporary folder. The test checks that no file appeared there.
    EXPECT_FALSE(fs::exists(folder.Path() / "outside.Dat"));
}

TEST_F(HarnessTest, InputEventsReachTheGame)
{
    // A dropped file runs as a script; input left over after the frames fails the run.
    folder.Write("input.txt", "# drop the change script on frame 2\n2 drop Event/Change.xml\n");
    // The input file's lines read as frame, kind and arguments, with '#' lines ignored. The drop
    // on frame 2 is played within three frames, so Change.xml runs and money reaches 1750.
    RunResult run = Run({"--input", Out("input.txt").string(), "--frames", "3", "--dump", Out("input.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(ReadFile(Out("input.json")).find("\"money\": 1750"), std::string::npos);

    // The same input with only two frames never reaches frame 2, so the drop stays unplayed and
    // the run must fail, naming it.
    run = Run({"--input", Out("input.txt").string(), "--frames", "2"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errors.find("not played"), std::string::npos) << run.errors;

    // A mouse line that the harness rejects; its error must give the line number of the bad line.
    folder.Write("bad.txt", "0 mouse 12 5 5\n");
    run = Run({"--input", Out("bad.txt").string(), "--frames", "1"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errors.find("line 1"), std::string::npos) << run.errors;
}

TEST_F(HarnessTest, TheMarkerTravelsThroughTheHouseBetween)
{
    // The idle dump comes straight after World.xml with no frames. Then 200 frames are played
    // after the move command, and 200 more after that, each batch followed by a dump.
    RunResult run = Run({"--run", "Event/World.xml", "--dump", Out("idle.json"), "--run", "Event/WorldMove.xml",
                         "--frames", "200", "--dump", Out("between.json"), "--frames", "200", "--dump",
                         Out("arrived.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string idle = ReadFile(Out("idle.json"));
    // Before the move the marker rests at Elm at 200,200, and the route list includes the Ford to
    // Keep line that the move needs.
    for (const char* expected : {"\"house\": \"Elm\"", "\"moving\": false", "\"marker\": [\n      200,\n      200\n    ]",
                                 "\"Ford\",\n        \"Keep\""})
        EXPECT_NE(idle.find(expected), std::string::npos) << expected << "\n" << idle;
    const std::string between = ReadFile(Out("between.json"));
    // Halfway, the marker has passed through Ford and is still moving, with Keep left in its
    // queue.
    for (const char* expected : {"\"house\": \"Ford\"", "\"moving\": true", "\"queue\": [\n      \"Keep\"\n    ]"})
        EXPECT_NE(between.find(expected), std::string::npos) << expected << "\n" << between;
    const std::string arrived = ReadFile(Out("arrived.json"));
    // At the end the queue is empty and the marker stands at Keep's position, 920,560.
    for (const char* expected : {"\"house\": \"Keep\"", "\"moving\": false", "\"queue\": []",
                                 "\"marker\": [\n      920,\n      560\n    ]", "\"nowpos\": \"Keep\""})
        EXPECT_NE(arrived.find(expected), std::string::npos) << expected << "\n" << arrived;
}

// A start with two members in one party and one in the reserve, without the
// opening scene, and the party screens opened over it.
const char* const PartyStartScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <UserData money="1500">
    <Member pason="leon" job="fighter" lev="3" wep="1" body="10" inpaty="1"/>
    <Member pason="mira" job="mage" lev="2" wep="2" body="12" inpaty="1"/>
    <Member pason="sera" job="archer" lev="3" inpaty="0"/>
    <Get item="3"/>
    <Get item="4"/>
  </UserData>
</List>
)";

// The centre of a window part of a dump, as "X Y"; empty when the dump lacks it.
std::string PartCentre(const std::string& dump, const std::string& part)
{
    // The name is searched with its closing quote, so "row 1" cannot match "row 10". A rect of {0,
    // 432, 200, 48} gives "100 456".
    int rect[4] = {};
    if (!FindRectAfter(dump, "\"name\": \"" + part + "\"", rect))
        return "";
    return std::to_string(rect[0] + rect[2] / 2) + " " + std::to_string(rect[1] + rect[3] / 2);
}

// The item id a member wears in an equipment slot ("wep", "body") of a dump;
// empty without the member.
std::string Worn(const std::string& dump, const std::string& member, const std::string& slot)
{
    // The lazy [\s\S]*? stops at the first slot key after the member's pason. The capture is the
    // second number in that slot's array, so "wep": [ 0, 4 ] gives "4".
    const std::regex worn("\"pason\": \"" + member + "\"[\\s\\S]*?\"" + slot + "\": \\[\\s*\\d+,\\s*(\\d+)");
    std::smatch found;
    // An empty string, not a throw, when no match is found, so EXPECT_EQ reports the dump instead
    // of aborting.
    return std::regex_search(dump, found, worn) ? found[1].str() : "";
}

// The party start, with the screens that window commands open over it.
class PartyScreensTest : public HarnessTest {
protected:
    // Replaces the sample's GameStart.xml, so every run in these tests starts with leon and mira
    // in the party, sera in reserve, and items 3 and 4 in stock.
    void SetUp() override
    {
        HarnessTest::SetUp();
        // Written after HarnessTest::SetUp, so it replaces the GameStart.xml that came with the
        // copied game.
        folder.Write("game/Event/GameStart.xml", PartyStartScript);
    }

    // Opens the screens (dumped to `before`), drags with the right button from
    // the centre of one part onto the centre of another and returns the dump
    // after the drop; empty, with a failure, when a run fails or a part is missing.
    std::string DragBetween(const std::vector<std::string>& commands, const std::string& from, const std::string& to)
    {
        // One Command element per window command, in the order given, so later screens open over
        // earlier ones.
        std::string screens = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><List>";
        for (const std::string& command : commands)
            screens += "<Command com=\"" + command + "\"/>";
        folder.Write("game/Event/Screens.xml", screens + "</List>");
        // The first run only opens the screens, to learn where the parts lie before any input is
        // sent.
        RunResult run = Run({"--run", "Event/Screens.xml", "--frames", "2", "--dump", Out("before.json")});
        if (run.exitCode != 0) {
            ADD_FAILURE() << run.errors;
            return "";
        }
        // Kept in the member before so that tests can check the state before the drag.
        before = ReadFile(Out("before.json"));
        const std::string start = PartCentre(before, from);
        const std::string end = PartCentre(before, to);
        // A missing part means the drag coordinates would be empty strings, so the helper stops
        // and reports the dump.
        if (start.empty() || end.empty()) {
            ADD_FAILURE() << "no part " << from << " or " << to << "\n" << before;
            return "";
        }
        // Reuses DragLines, so the drag runs over four input lines, frames 0 to 3, from the first
        // centre to the second.
        folder.Write("drag.txt", DragLines(start, end));
        // A new process replays the same script and two frames, so the parts lie where the first
        // run found them, and then plays five more frames with the drag input.
        run = Run({"--run", "Event/Screens.xml", "--frames", "2", "--input", Out("drag.txt").string(), "--frames",
                   "5", "--dump", Out("after.json")});
        if (run.exitCode != 0) {
            ADD_FAILURE() << run.errors;
            return "";
        }
        return ReadFile(Out("after.json"));
    }

    std::string before;
};

TEST_F(PartyScreensTest, AMemberDraggedToTheNewPartyRowFormsASecondParty)
{
    // mira must be the label shown before the drag, since cell0.1 is taken as her cell.
    const std::string after = DragBetween({"window/show/Division"}, "cell0.1", "cell1.0");
    ASSERT_FALSE(after.empty());
    ASSERT_NE(before.find("\"label\": \"mira\""), std::string::npos) << before;
    // [^\]]* cannot cross a closing bracket. So the leon part of the pattern ends with leon's
    // members array, and a later members array must then begin with mira.
    const std::regex parties("\"parties\": \\[\\s*\\{[^\\]]*\"members\": \\[\\s*\\{\\s*\"name\": \"leon\"[^\\]]*\\]"
                             "[^\\]]*\"members\": \\[\\s*\\{\\s*\"name\": \"mira\"");
    EXPECT_TRUE(std::regex_search(after, parties)) << after;
    EXPECT_EQ(PartCentre(after, "cell1.0").empty(), false);
    EXPECT_NE(after.find("\"label\": \"mira\""), std::string::npos);
}

TEST_F(PartyScreensTest, AMemberDraggedOntoTheReserveWindowLeavesItsParty)
{
    // Both screens are opened, so the Division cell and the reserve window's row0 exist in the
    // same dump.
    const std::string after = DragBetween({"window/show/Division", "window/show/StockMember"}, "cell0.1", "row0");
    ASSERT_FALSE(after.empty());
    // The match ends at the close of the members array that begins with leon, so the mira check
    // below looks only inside that party.
    const std::regex parties("\"parties\": \\[\\s*\\{[^\\]]*\"members\": \\[\\s*\\{\\s*\"name\": \"leon\"[^\\]]*\\]");
    std::smatch party;
    ASSERT_TRUE(std::regex_search(after, party, parties)) << after;
    EXPECT_EQ(party.str().find("mira"), std::string::npos) << "mira left the party";
    // A row1 part exists only when the reserve lists a second entry besides sera.
    EXPECT_EQ(PartCentre(after, "row1").empty(), false) << "and is listed in the reserve";
}

// The weapon list is open beside leon's equipment; the steel sword dropped on
// the equipment window is wielded at once and the copper one goes into stock.
TEST_F(PartyScreensTest, AnItemDraggedOntoTheEquipmentWindowIsEquipped)
{
    // The equipment screen opens first and the item list second. Item 4, the second item got at
    // the start, is expected as row 0.
    const std::string after = DragBetween({"window/show/EqStatus/leon", "window/show/ItemList"}, "row 0", "job");
    ASSERT_FALSE(after.empty());
    ASSERT_NE(before.find("\"name\": \"row 0\",\n          \"label\": \"鋼の剣\""), std::string::npos) << before;
    // leon starts wielding item 1 (wep="1" in PartyStartScript), and the stock has no entry for
    // it.
    EXPECT_EQ(Worn(before, "leon", "wep"), "1");
    EXPECT_EQ(before.find("\"1\": 1"), std::string::npos);
    EXPECT_EQ(Worn(after, "leon", "wep"), "4") << "the dropped sword is wielded\n" << after;
    EXPECT_NE(after.find("\"1\": 1"), std::string::npos) << "the old one is in stock";
    // Item 4 was held once in stock, so equipping it removes its stock entry.
    EXPECT_EQ(after.find("\"4\": 1"), std::string::npos) << "the new one left it";
}

TEST_F(PartyScreensTest, ADoubleClickOnTheBodySlotPutsTheArmourInStock)
{
    // Opens only leon's equipment screen, with no item list.
    folder.Write("game/Event/Equip.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><List><Command com=\"window/show/EqStatus/leon\"/></List>");
    RunResult run = Run({"--run", "Event/Equip.xml", "--frames", "2", "--dump", Out("before.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    before = ReadFile(Out("before.json"));
    const std::string body = PartCentre(before, "BODY");
    ASSERT_FALSE(body.empty()) << before;
    // The armour is 10, from body="10" in PartyStartScript, and it is not in stock before the
    // click.
    EXPECT_EQ(Worn(before, "leon", "body"), "10");
    EXPECT_EQ(before.find("\"10\": 1"), std::string::npos);

    // Three input lines at the BODY slot's centre, on frames 0, 1 and 2.
    folder.Write("click.txt", "0 mouse 9 " + body + "\n1 mouse 6 " + body + "\n2 mouse 3 " + body + "\n");
    run = Run({"--run", "Event/Equip.xml", "--frames", "2", "--input", Out("click.txt").string(), "--frames", "4",
               "--dump", Out("after.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string after = ReadFile(Out("after.json"));
    // A slot value of 0 shows that the slot is empty.
    EXPECT_EQ(Worn(after, "leon", "body"), "0") << "the armour came off";
    EXPECT_NE(after.find("\"10\": 1"), std::string::npos) << "and went into stock\n" << after;
}

TEST_F(HarnessTest, AChoiceSetsItsFlagRunsItsCommandsAndLetsTheScriptGoOn)
{
    // Reused as the prefix of the second run, so the question is shown again at the same place
    // before the click.
    const std::vector<std::string> toQuestion = {"--run", "Event/Ask.xml", "--frames", "2", "--dump",
                                                 Out("question.json").string()};
    RunResult run = Run(toQuestion);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string question = ReadFile(Out("question.json"));
    // The blocking flag is searched only after the SelectMsg entry, so it belongs to the question
    // window.
    const size_t balloon = question.find("\"kind\": \"SelectMsg\"");
    ASSERT_NE(balloon, std::string::npos) << question;
    EXPECT_NE(question.find("\"blocking\": true", balloon), std::string::npos);
    EXPECT_NE(question.find("\"label\": \"南へ\""), std::string::npos);
    // The Param after the Msg has not run while the question is showing.
    EXPECT_EQ(question.find("after_question"), std::string::npos) << "the Param waits behind the question";
    int rect[4] = {};
    ASSERT_TRUE(FindRectAfter(question, "\"choice0\"", rect)) << question;

    // A single input line at the centre of choice0, the first choice, which sets went_north.
    folder.Write("choose.txt", "0 mouse 1 " + std::to_string(rect[0] + rect[2] / 2) + " " +
                                   std::to_string(rect[1] + rect[3] / 2) + "\n");
    std::vector<std::string> choosing = toQuestion;
    choosing.insert(choosing.end(), {"--input", Out("choose.txt").string(), "--frames", "2", "--dump",
                                     Out("chosen.json").string()});
    run = Run(choosing);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string chosen = ReadFile(Out("chosen.json"));
    for (const char* expected : {"\"went_north\"", "\"route\": \"north\"", "\"after_question\": 1"})
        EXPECT_NE(chosen.find(expected), std::string::npos) << expected << "\n" << chosen;
    // Only the clicked choice's flag and commands ran.
    EXPECT_EQ(chosen.find("went_south"), std::string::npos);
    // The choice text is gone from the dump, so the question window closed.
    EXPECT_EQ(chosen.find("北の砦へ"), std::string::npos) << "the question closed";
}

// The posted right double click reaches the game before the next frame; the
// message guards against clicks for its first 300 ms.
TEST_F(HarnessTest, NextMessageClosesTheMessageAndLetsTheScriptGoOn)
{
    // Next.xml runs as a separate --run while the message is still up, after 20 frames for the
    // message's guard time.
    RunResult run = Run({"--run", "Event/Say.xml", "--frames", "20", "--dump", Out("said.json"), "--run",
                         "Event/Next.xml", "--frames", "2", "--dump", Out("next.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string said = ReadFile(Out("said.json"));
    EXPECT_NE(said.find("\"blocking\": true"), std::string::npos) << said;
    // The Param behind the message has not run yet.
    EXPECT_EQ(said.find("after_message"), std::string::npos) << said;
    const std::string next = ReadFile(Out("next.json"));
    EXPECT_EQ(next.find("\"blocking\": true"), std::string::npos) << "the message closed\n" << next;
    EXPECT_NE(next.find("\"after_message\": 1"), std::string::npos) << next;
}

// The world script opens the camp bar; a click on its picture opens the camp
// menu; a click on a menu button runs its slash command and its event file.
TEST_F(HarnessTest, CommandWindowButtonsRunTheirCommandAndEvent)
{
    RunResult run = Run({"--run", "Event/World.xml", "--frames", "2", "--dump", Out("bar.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string bar = ReadFile(Out("bar.json"));
    int rect[4] = {};
    // The camp bar's picture part is found by its texture name, and the menu must not be open
    // before the click.
    ASSERT_TRUE(FindRectAfter(bar, "\"name\": \"Tex/System/Dusk.png\"", rect)) << bar;
    EXPECT_EQ(bar.find("CampMenu"), std::string::npos);
    folder.Write("bar.txt", ClickAtCentre(rect));

    // Each run starts afresh, so every later run replays this prefix to reach the open menu again
    // before its own input.
    const std::vector<std::string> openMenu = {"--run",    "Event/World.xml", "--frames", "2", "--input",
                                               Out("bar.txt"), "--frames",      "3"};
    std::vector<std::string> arguments = openMenu;
    arguments.insert(arguments.end(), {"--dump", Out("menu.json")});
    run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string menu = ReadFile(Out("menu.json"));
    ASSERT_TRUE(FindRectAfter(menu, "\"label\": \"休む\"", rect)) << menu;
    // find equal to rfind means the text appears at most once; it is also true when the text is
    // absent, since both return npos.
    EXPECT_EQ(menu.find("\"遊び方\""), menu.rfind("\"遊び方\"")) << "its flag is clear: shown once";
    EXPECT_EQ(menu.find("camp_rested"), std::string::npos);
    folder.Write("rest.txt", ClickAtCentre(rect));

    arguments = openMenu;
    // The rest click is sent only after the menu has been reopened by the same bar click.
    arguments.insert(arguments.end(), {"--input", Out("rest.txt"), "--frames", "3", "--dump", Out("rested.json")});
    run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string rested = ReadFile(Out("rested.json"));
    // The slash command and the event file each leave their own mark: a camp variable for the
    // command, and the camp_rested flag and count for the event.
    EXPECT_NE(rested.find("\"camp\": \"rested\""), std::string::npos) << "the com ran\n" << rested;
    EXPECT_NE(rested.find("\"camp_rested\""), std::string::npos) << "the event ran\n" << rested;
    EXPECT_NE(rested.find("\"camp_count\": 1"), std::string::npos) << rested;
}

} // namespace
} // namespace vorn2

namespace vorn2 {
namespace {

using tests::ClickOn;

// The screen rectangle of a window part in a dump: x, y, width, height.
std::vector<int> PartRect(const std::string& dump, const std::string& part)
{
    // Empty when the part or its rect is absent, so callers check for size 4 before indexing.
    std::vector<int> rect;
    size_t at = dump.find("\"name\": \"" + part + "\"");
    if (at == std::string::npos || (at = dump.find("\"rect\": [", at)) == std::string::npos)
        return rect;
    // 9 is the length of "\"rect\": [", so reading starts at the first number.
    std::istringstream numbers(dump.substr(at + 9));
    for (int i = 0; i < 4; ++i) {
        int value = 0;
        char separator = 0;
        // The separator takes the comma, or the closing bracket after the fourth number. A failed
        // read still pushes 0, so the vector has four entries whenever the rect key was found.
        numbers >> value >> separator;
        rect.push_back(value);
    }
    return rect;
}

TEST_F(HarnessTest, ASaveThroughTheSaveListIsListedAndLoadedBackByTheLoadList)
{
    folder.Write("game/Event/OpenSave.xml", "<List><Command com=\"window/show/Save\"/></List>");
    folder.Write("game/Event/OpenLoad.xml", "<List><Command com=\"window/show/Load\"/></List>");
    RunResult run = Run({"--run", "Event/OpenSave.xml", "--frames", "2", "--dump", Out("list.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // Row 3 of the Save list is the slot the click targets; the test expects it to be written as
    // Save/File03.Dat.
    const std::vector<int> row = PartRect(ReadFile(Out("list.json")), "row 3");
    ASSERT_EQ(row.size(), 4u) << ReadFile(Out("list.json"));
    // A positive width shows a real rect, not four zeros from a failed read.
    EXPECT_GT(row[2], 0);
    folder.Write("click.txt", ClickOn(row));

    // Change.xml runs first, so the slot holds money 1750, the stage 北の砦 and two of item 21.
    run = Run({"--run", "Event/Change.xml", "--run", "Event/OpenSave.xml", "--frames", "2", "--input",
               Out("click.txt").string(), "--frames", "4", "--dump", Out("saved.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The save path is relative to the game copy, not the temporary folder.
    ASSERT_TRUE(fs::exists(game / "Save/File03.Dat"));
    EXPECT_EQ(ReadFile(Out("saved.json")).find("\"kind\": \"Save\""), std::string::npos) << "the list closed";

    // A new run: the Load list shows the slot's stage and loads it.
    run = Run({"--run", "Event/Other.xml", "--run", "Event/OpenLoad.xml", "--frames", "2", "--dump",
               Out("listed.json"), "--input", Out("click.txt").string(), "--frames", "4", "--dump",
               Out("loaded.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string listed = ReadFile(Out("listed.json"));
    EXPECT_NE(listed.find("\"label\": \"北の砦\""), std::string::npos) << listed;
    // The same click.txt is reused only because row 3 sits at the same rect in the Load list as in
    // the Save list.
    EXPECT_EQ(PartRect(listed, "row 3"), row);
    const std::string loaded = ReadFile(Out("loaded.json"));
    for (const char* expected : {"\"money\": 1750", "\"stage\": \"北の砦\"", "\"21\": 2"})
        EXPECT_NE(loaded.find(expected), std::string::npos) << expected << "\n" << loaded;
    EXPECT_EQ(loaded.find("\"kind\": \"Load\""), std::string::npos) << "the list closed";
}

TEST_F(HarnessTest, ABuyThroughTheBuyWindowChangesMoneyAndStock)
{
    // The same good twice: a count of 2 potions at 500 each.
    folder.Write("game/Event/OpenBuy.xml",
                 "<List><Command com=\"window/show/Buy/20\"/><Command com=\"window/show/Buy/20\"/></List>");
    RunResult run = Run({"--run", "Event/OpenBuy.xml", "--frames", "2", "--dump", Out("buy.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string before = ReadFile(Out("buy.json"));
    const std::vector<int> accept = PartRect(before, "accept");
    ASSERT_EQ(accept.size(), 4u) << before;
    // ASSERT, because the later money and stock checks assume these starting values.
    for (const char* expected : {"\"money\": 1500", "\"20\": 1", "\"kind\": \"Buy\""})
        ASSERT_NE(before.find(expected), std::string::npos) << expected << "\n" << before;
    folder.Write("click.txt", ClickOn(accept));

    run = Run({"--run", "Event/OpenBuy.xml", "--frames", "2", "--input", Out("click.txt").string(), "--frames", "4",
               "--dump", Out("bought.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string after = ReadFile(Out("bought.json"));
    // The money is 1500 minus 2 × 500, which leaves 500. Item 20 goes from 1 in stock plus 2
    // bought to 3.
    for (const char* expected : {"\"money\": 500", "\"20\": 3"})
        EXPECT_NE(after.find(expected), std::string::npos) << expected << "\n" << after;
    EXPECT_EQ(after.find("\"kind\": \"Buy\""), std::string::npos) << "the window closed";
}

TEST_F(HarnessTest, ANewsRowOpensItsArticleAndIsReadAfterwards)
{
    // News.xml comes from the copied sample game; SetUp does not write it.
    RunResult run = Run({"--run", "Event/News.xml", "--frames", "2", "--dump", Out("list.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string list = ReadFile(Out("list.json"));
    // The sample list: the opening flag shows the bandits, the valley is not yet clear.
    for (const char* expected : {"\"label\": \"エルムの収穫祭\"", "\"label\": \"街道に山賊\"",
                                 "\"label\": \"谷の橋、落ちる\""})
        EXPECT_NE(list.find(expected), std::string::npos) << expected << "\n" << list;
    // This title must be absent from the list, since the valley is not yet clear.
    EXPECT_EQ(list.find("谷に平和が戻る"), std::string::npos);
    // The second row by name, clicked with ClickOn at its centre.
    const std::vector<int> row = PartRect(list, "row 1");
    ASSERT_EQ(row.size(), 4u) << list;
    folder.Write("click.txt", ClickOn(row));

    run = Run({"--run", "Event/News.xml", "--frames", "2", "--input", Out("click.txt").string(), "--frames", "4",
               "--dump", Out("read.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string read = ReadFile(Out("read.json"));
    EXPECT_NE(read.find("\"kind\": \"News\""), std::string::npos) << read;
    // n_bandits appears in the dump after the row's article was opened.
    EXPECT_NE(read.find("\"n_bandits\""), std::string::npos) << "the read flag is a saved flag\n" << read;
}

} // namespace
} // namespace vorn2
