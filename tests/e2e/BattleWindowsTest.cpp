// The battle windows of the sample game driven through the harness.

#include "e2e/HarnessFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

using tests::FindPart;
using tests::Part;
using tests::RunResult;
using tests::WindowParts;

// The battle on the field land with the four battle windows open before the
// player's parties and one enemy come.
const char* const WindowsScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
  <Command com="window/show/PatyHp"/>
  <Command com="window/show/BattleCommand"/>
  <Command com="window/show/SelectCharactor"/>
  <Command com="window/show/SpecialAttack"/>
  <Paty user="line" x="250" y="300" dir="0.5"/>
  <Paty army="enemy" x="580" y="300" dir="1.5">
    <Member pason="slime" job="slime" lev="1"/>
  </Paty>
</List>
)";

// The player's parties alone on the field: nobody moves.
const char* const QuietScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
  <Paty user="line" x="300" y="300" dir="0.5"/>
</List>
)";

// Fixture for the battle-window tests: SetUp writes the two event scripts into the harness folder,
// Dump reads back a dump written under Out, and Click turns a window part into one line of mouse
// input.
class BattleWindowsTest : public tests::HarnessRun {
protected:
    void SetUp() override
    {
        HarnessRun::SetUp();
        // Both scripts are written under game/Event after the base set-up, so each test can name
        // either one as Event/Windows.xml or Event/Quiet.xml in --run.
        folder.Write("game/Event/Windows.xml", WindowsScript);
        folder.Write("game/Event/Quiet.xml", QuietScript);
    }
    std::string Dump(const std::string& name) { return tests::ReadFile(Out(name)); }
    std::string Click(const Part& part)
    {
        // One input line at the part's centre: a part centred at (120, 40) gives "0 mouse 1 120
        // 40\n".
        return "0 mouse 1 " + std::to_string(part.CentreX()) + " " + std::to_string(part.CentreY()) + "\n";
    }
};

TEST_F(BattleWindowsTest, PartyRowsSelectionAndTheCommandBar)
{
    // Thirty frames, then the script, then five frames so that the windows and parties exist
    // before the first dump.
    RunResult run = Run({"--frames", "30", "--run", "Event/Windows.xml", "--frames", "5", "--dump", Out("a.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string first = Dump("a.json");
    const std::vector<Part> rows = WindowParts(first, "PatyHp");
    // One row per player party, labelled with its id; the enemy's has none.
    const std::regex playerParty(R"rx("id": (\d+),\s*"side": "user")rx");
    std::vector<std::string> playerIds, rowIds;
    for (std::sregex_iterator it(first.begin(), first.end(), playerParty), stop; it != stop; ++it)
        playerIds.push_back((*it)[1]);
    for (const Part& part : rows)
        if (part.name.rfind("row ", 0) == 0)
            rowIds.push_back(part.label);
    // Comparing the vectors checks the order of the rows as well as the set of ids.
    EXPECT_EQ(rowIds, playerIds);
    // Without this, two empty lists would also pass the comparison above.
    EXPECT_GE(playerIds.size(), 2u);
    const std::optional<Part> cell = FindPart(rows, "cell 0.1");
    ASSERT_TRUE(cell);
    // The cell's label is a unit id; before the click no "current" field may hold it.
    EXPECT_EQ(first.find("\"current\": " + cell->label + ","), std::string::npos) << "another unit is selected";
    const std::vector<Part> buttons = WindowParts(first, "BattleCommand");
    ASSERT_EQ(buttons.size(), 3u);
    const Part speed = buttons[2];
    EXPECT_EQ(speed.name, "speed");
    EXPECT_EQ(speed.label, "up");

    folder.Write("cell.txt", Click(*cell));
    folder.Write("speed.txt", Click(speed));
    folder.Write("tab.txt", "0 key 9\n");
    // A single run with each input followed by its own frames, so every dump shows the state after
    // that input: b after the cell click, c and d after the first and second speed clicks, and e
    // after the Tab key.
    run = Run({"--frames", "30", "--run", "Event/Windows.xml", "--frames", "5", "--input", Out("cell.txt"),
               "--frames", "2", "--dump", Out("b.json"), "--input", Out("speed.txt"), "--frames", "2", "--dump",
               Out("c.json"), "--input", Out("speed.txt"), "--frames", "2", "--dump", Out("d.json"), "--input",
               Out("tab.txt"), "--frames", "2", "--dump", Out("e.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string selected = Dump("b.json");
    // The search for "current" starts at the battle section, so an earlier field of the same name
    // cannot match; if the section is missing, find from npos also gives npos and the check fails.
    const size_t battle = selected.find("\"battle\": {");
    EXPECT_NE(selected.find("\"current\": " + cell->label + ",", battle), std::string::npos)
        << "the cell's unit " << cell->label << " is the current unit";
    const std::vector<Part> before = WindowParts(first, "SelectCharactor");
    const std::vector<Part> shown = WindowParts(selected, "SelectCharactor");
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].label.empty());
    // SelectCharactor has a single part whose label must change to the clicked unit's name.
    EXPECT_NE(shown[0].label, before[0].label) << "the name of the newly selected unit";

    struct Case {
        const char* dump;
        const char* label;
    };
    // The speed button flips on each speed click (up to down, then back to up), and the Tab key
    // flips it once more to down.
    const Case cases[] = {{"c.json", "down"}, {"d.json", "up"}, {"e.json", "down"}};
    for (const Case& c : cases) {
        const std::optional<Part> button = FindPart(WindowParts(Dump(c.dump), "BattleCommand"), "speed");
        ASSERT_TRUE(button) << c.dump;
        EXPECT_EQ(button->label, c.label) << c.dump;
    }
}

TEST_F(BattleWindowsTest, ASpecialStartsOnceFromItsRow)
{
    RunResult run = Run({"--frames", "30", "--run", "Event/Windows.xml", "--frames", "5", "--dump", Out("a.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string first = Dump("a.json");
    const std::vector<Part> rows = WindowParts(first, "SpecialAttack");
    ASSERT_FALSE(rows.empty()) << "the selected unit's specials";
    // Before any click the first special carries no " used" mark.
    EXPECT_EQ(rows[0].label.find(" used"), std::string::npos);
    const std::regex current(R"rx("current": (\d+))rx");
    std::smatch found;
    // The first "current" in the dump gives the selected unit, whose entry is looked up below.
    ASSERT_TRUE(std::regex_search(first, found, current));
    const std::string unit = found[1];

    folder.Write("row.txt", Click(rows[0]));
    // The same row is clicked twice; the b dump follows the first click and the c dump follows the
    // second. Both dumps are checked alike, so the second click must not start the special again.
    run = Run({"--frames", "30", "--run", "Event/Windows.xml", "--frames", "5", "--input", Out("row.txt"), "--frames",
               "1", "--dump", Out("b.json"), "--input", Out("row.txt"), "--frames", "2", "--dump", Out("c.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    for (const char* dump : {"b.json", "c.json"}) {
        const std::string json = Dump(dump);
        const std::optional<Part> row = FindPart(WindowParts(json, "SpecialAttack"), "row 0");
        ASSERT_TRUE(row) << dump;
        EXPECT_EQ(row->label, rows[0].label + " used") << dump;
        // The unit's entry in the battle's unit list: its state and its specials used.
        const size_t entry = json.find("\"id\": " + unit + ",", json.find("\"units\": ["));
        ASSERT_NE(entry, std::string::npos) << dump;
        // The lazy [\s\S]*? finds the first specials_used after that state, which belongs to the
        // same entry. The second group captures the text inside the list brackets.
        const std::regex unitAction(R"rx("state": (\d+),[\s\S]*?"specials_used": \[([^\]]*)\])rx");
        std::smatch action;
        ASSERT_TRUE(std::regex_search(json.begin() + static_cast<std::ptrdiff_t>(entry), json.end(), action, unitAction))
            << dump;
        EXPECT_EQ(action[1], "5") << dump << ": the special attack state";
        // A list holding a single entry has no comma between entries.
        EXPECT_EQ(std::count(action[2].first, action[2].second, ','), 0) << dump << ": one special used";
    }
}

TEST_F(BattleWindowsTest, ARightDoubleClickOnAUnitOpensItsStatus)
{
    RunResult run = Run({"--frames", "30", "--run", "Event/Quiet.xml", "--frames", "5", "--dump", Out("a.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string first = Dump("a.json");
    // The first screen rectangle in the dump, read as x, y, width and height; the negative signs
    // allow for units placed partly off screen.
    const std::regex screen(R"rx("screen": \[\s*(-?\d+),\s*(-?\d+),\s*(-?\d+),\s*(-?\d+)\s*\])rx");
    std::smatch rect;
    ASSERT_TRUE(std::regex_search(first, rect, screen));
    // The centre is the corner plus half the size: [280, 260, 40, 80] gives (300, 300).
    const int x = std::stoi(rect[1]) + std::stoi(rect[3]) / 2;
    const int y = std::stoi(rect[2]) + std::stoi(rect[4]) / 2;
    EXPECT_EQ(first.find("\"kind\": \"Status\""), std::string::npos);

    // The Quiet script has no enemy, so nothing moves the unit away from the computed point before
    // this event arrives.
    folder.Write("open.txt", "0 mouse 7 " + std::to_string(x) + " " + std::to_string(y) + "\n");
    run = Run({"--frames", "30", "--run", "Event/Quiet.xml", "--frames", "5", "--input", Out("open.txt"), "--frames",
               "2", "--dump", Out("b.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string json = Dump("b.json");
    const size_t status = json.find("\"kind\": \"Status\"");
    EXPECT_NE(status, std::string::npos);
    // Searching again from one past the first match finds a second status page if there is one.
    EXPECT_EQ(json.find("\"kind\": \"Status\"", status + 1), std::string::npos) << "one status page";
    // Opening the status page must leave command mode off.
    EXPECT_NE(json.find("\"command_mode\": false"), std::string::npos);
}

} // namespace
} // namespace vorn2
