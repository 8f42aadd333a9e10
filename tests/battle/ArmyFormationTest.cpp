// Army formations: reading the file, the lookups and an entry turned about its centre.

#include "battle/ArmyFormation.h"

#include "platform/DataPath.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vorn2 {
namespace {

// Points the game folder at a fresh temporary folder for each test and restores the previous
// folder afterwards, so that Load reads the file the test writes.
class ArmyFormationTest : public testing::Test {
protected:
    void SetUp() override
    {
        previousFolder = GameFolder();
        SetGameFolder(folder.Path());
    }
    void TearDown() override { SetGameFolder(previousFolder); }

    tests::TempFolder folder;
    std::filesystem::path previousFolder;
};

TEST_F(ArmyFormationTest, ReadsFormationsAndLayoutsSkippingNamelessAndEmptyOnes)
{
    // There are three formations: the nameless one and "empty" (no Paty) are skipped, the second
    // "line" replaces the first, and "after" counts even though it follows the Paty layouts. There
    // are two layouts: the nameless Paty is skipped, while "none" is kept with no offsets.
    folder.Write(ArmyFormation::DefinitionFile, R"(<ArmyFormation>
        <Formation name="wing"><Paty id="2" x="10" y="-5" dir="0.25"/><Paty/></Formation>
        <Formation name="empty"/>
        <Formation><Paty id="1"/></Formation>
        <Formation name="line"><Paty id="0"/></Formation>
        <Formation name="line"><Paty id="3" x="1"/><Paty id="4" x="2"/></Formation>
        <Paty name="wedge"><Member x="0" y="0"/><Member x="-1" y="1"/><Member x="1.5" y="1"/></Paty>
        <Paty name="none"/>
        <Paty><Member x="9"/></Paty>
        <Formation name="after"><Paty id="5"/></Formation>
    </ArmyFormation>)");
    ArmyFormation table;
    ASSERT_EQ(table.Load(), S_OK);

    ASSERT_EQ(table.Formations().size(), 3u);
    const Formation* wing = table.FindFormation("wing");
    ASSERT_NE(wing, nullptr);
    ASSERT_EQ(wing->entries.size(), 2u);
    EXPECT_EQ(wing->entries[0].id, 2);
    EXPECT_EQ(wing->entries[0].x, 10.0f);
    EXPECT_EQ(wing->entries[0].y, -5.0f);
    EXPECT_EQ(wing->entries[0].dir, 0.25f);
    EXPECT_EQ(wing->entries[1].id, 0); // absent attributes read 0
    const Formation* line = table.FindFormation("line");
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->entries.size(), 2u) << "the later one of a name replaces the earlier";
    EXPECT_EQ(line->entries[1].id, 4);
    // An unknown name falls back to the name that sorts first.
    for (const char* name : {"", "unknown", "empty"})
        EXPECT_EQ(table.FindFormation(name), table.FindFormation("after")) << name;

    ASSERT_EQ(table.Layouts().size(), 2u);
    const std::vector<LayoutOffset>* wedge = table.FindLayout("wedge");
    ASSERT_NE(wedge, nullptr);
    ASSERT_EQ(wedge->size(), 3u);
    EXPECT_EQ((*wedge)[2].x, 1.5f);
    EXPECT_EQ((*wedge)[2].y, 1.0f);
    ASSERT_NE(table.FindLayout("none"), nullptr);
    EXPECT_TRUE(table.FindLayout("none")->empty());
    // Formations and layouts are separate tables, and "wing" is only a formation.
    EXPECT_EQ(table.FindLayout("wing"), nullptr);
}

TEST_F(ArmyFormationTest, AMissingOrMalformedFileIsRefusedAndLeavesNothing)
{
    ArmyFormation table;
    // A good file is loaded first so that the failures that follow can be seen to clear what it
    // read.
    folder.Write(ArmyFormation::DefinitionFile, R"(<A><Formation name="f"><Paty id="1"/></Formation></A>)");
    ASSERT_EQ(table.Load(), S_OK);
    ASSERT_NE(table.FindFormation("f"), nullptr);

    // The root element is never closed, so the XML is malformed.
    folder.Write(ArmyFormation::DefinitionFile, R"(<A><Formation name="g"><Paty id="1"/></Formation>)");
    EXPECT_TRUE(FAILED(table.Load()));
    EXPECT_EQ(table.FindFormation("f"), nullptr);

    std::filesystem::remove(folder.Path() / ArmyFormation::DefinitionFile);
    EXPECT_TRUE(FAILED(table.Load()));
    EXPECT_TRUE(table.Formations().empty());
}

TEST_F(ArmyFormationTest, EntriesTurnWithTheFormation)
{
    // dir counts half turns, so 0.5 is a quarter turn. Worked example for the third case: the
    // entry (10,5) turned by 1 becomes (-10,-5), and from the centre (100,50) that gives (90,45).
    // The entry's dir adds to the centre's: 0.5 + 1 = 1.5.
    const struct {
        FormationEntry entry;
        FormationPlace centre;
        FormationPlace expected;
    } cases[] = {
        {{0, 10, 0, 0}, {0, 0, 0.5f}, {0, 10, 0.5f}},           // a quarter turn
        {{0, 10, 0, 0.25f}, {100, 50, 0}, {110, 50, 0.25f}},    // unturned
        {{0, 10, 5, 0.5f}, {100, 50, 1}, {90, 45, 1.5f}},       // a half turn
        {{0, 0, 10, 0}, {-20, 30, -0.5f}, {-10, 30, -0.5f}},    // a quarter back
    };
    for (const auto& c : cases) {
        const FormationPlace place = ArmyFormation::PlaceEntry(c.entry, c.centre);
        // Positions get a tolerance, while each expected dir is an exact sum of the entry's dir
        // and the centre's dir.
        EXPECT_NEAR(place.x, c.expected.x, 1e-4) << c.entry.x << "," << c.entry.y << " by " << c.centre.dir;
        EXPECT_NEAR(place.y, c.expected.y, 1e-4) << c.entry.x << "," << c.entry.y << " by " << c.centre.dir;
        EXPECT_EQ(place.dir, c.expected.dir);
    }
}

TEST(ArmyFormationSample, TheSampleGameHasTwoFormationsAndALayoutOfThree)
{
    const std::filesystem::path previous = GameFolder();
    // Reads the sample data in the source tree. The folder is restored before the first assertion,
    // so a failed assertion cannot leave it changed.
    SetGameFolder(std::filesystem::path(VORN2_SOURCE_DIR) / "game");
    ArmyFormation table;
    const HRESULT result = table.Load();
    SetGameFolder(previous);
    ASSERT_EQ(result, S_OK);
    EXPECT_EQ(table.Formations().size(), 2u);
    ASSERT_EQ(table.Layouts().size(), 2u);
    bool threeOffsets = false;
    // The test does not fix which layout holds three offsets, only that one of them does.
    for (const auto& [name, layout] : table.Layouts())
        threeOffsets = threeOffsets || layout.offsets.size() == 3u;
    EXPECT_TRUE(threeOffsets);
}

} // namespace
} // namespace vorn2
