/*
 * Checks how LandTypeTable reads move types and land types from XML files that the fixture writes
 * into its folder, and what its lookups return for unknown, empty, duplicate or out-of-range keys.
 * Each test writes its files first, then loads them, then queries the table. A later duplicate
 * name replaces an earlier one, and an element without a name is dropped.
 */
#include "terrain/TerrainTestSupport.h"

namespace vorn2::tests {
namespace {

using LandTypeTableTest = LandFixture;

TEST_F(LandTypeTableTest, MoveTypesResolveLandTypesByName)
{
    folder.Write("Data/MovType.xml",
                 "<M><MoveType name=\"walk\" speed=\"-2\" default=\"0.5\"><Mov name=\"sand\" mov=\"0.2\"/>"
                 "<Mov name=\"rock\" dmg=\"0\" unradar=\"3\"/><Mov name=\"lava\" mov=\"9\"/></MoveType>"
                 "<MoveType speed=\"5\"/>"
                 "<MoveType name=\"default\" speed=\"2\"/><MoveType name=\"default\" speed=\"3\" default=\"0.7\"/></M>");
    ASSERT_EQ(services.types.LoadMoveTypes("Data/MovType.xml"), S_OK);
    const LandTypeTable& table = services.types;
    EXPECT_EQ(table.MoveTypes().size(), 2u); // the nameless one is skipped

    const MoveType& walk = table.FindMoveType("walk");
    // The speed of -2 given in the file is read back as 1.
    EXPECT_EQ(walk.speed, 1.0f);
    // Only the low byte of a land type number counts: 0x103 and -253, which is 0xFFFFFF03 in two's
    // complement, both resolve like type 3. Numbers with no Mov entry get the move type's default
    // of 0.5.
    const struct {
        int type;
        float mov, dmg;
        int unradar;
    } cases[] = {{3, 0.2f, 1, 0}, {7, 0.2f, 1, 0}, {2, 0, 1, 1}, {1, 0.5f, 1, 0}, {0, 0.5f, 1, 0}, {255, 0.5f, 1, 0},
                 {0x103, 0.2f, 1, 0}, {-253, 0.2f, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(walk.Entry(c.type).mov, c.mov) << c.type;
        EXPECT_EQ(walk.Entry(c.type).dmg, c.dmg) << c.type;
        EXPECT_EQ(walk.Entry(c.type).unradar, c.unradar) << c.type;
    }
    // The later "default" wins, in the map and as the fallback.
    for (const char* name : {"", "flying", "default"}) {
        // The empty name and the unknown "flying" both land on the fallback, which is the last
        // "default" element read.
        const MoveType& found = table.FindMoveType(name);
        EXPECT_EQ(found.speed, 3.0f) << name;
        EXPECT_EQ(found.Entry(5).mov, 0.7f) << name;
    }
}

TEST_F(LandTypeTableTest, LandTypeNumbersOutsideOneTo255AreIgnored)
{
    folder.Write("Data/Odd.xml",
                 "<L><Type type=\"zero\" num=\"0\"/><Type type=\"big\" num=\"256\"/><Type type=\"high\" num=\"9\"/>"
                 "<Type type=\"low\" num=\"4\"/><Tex name=\"\" path=\"none.png\"/><Tex name=\"b\" path=\"b.png\"/>"
                 "<Tex name=\"a\" path=\"a.png\"/><Tex name=\"a\" path=\"a2.png\"/></L>");
    LandTypeTable table;
    EXPECT_EQ(table.GetTypeName(1), "");
    EXPECT_EQ(table.GetTexturePath("a"), "");
    ASSERT_EQ(table.LoadLandTypes("Data/Odd.xml"), S_OK);
    // Only "high" and "low" survive, because 0 and 256 fall outside 1 to 255.
    EXPECT_EQ(table.LandTypes().size(), 2u);
    EXPECT_EQ(table.GetTypeName(9), "high");
    // Both 300 and 0 have no type of their own, so they answer "low".
    EXPECT_EQ(table.GetTypeName(300), "low");
    EXPECT_EQ(table.GetTypeName(0), "low");
    EXPECT_EQ(table.GetTexturePath("a"), "a2.png");
    // An unknown texture name returns the path of the last "a" entry, "a2.png".
    EXPECT_EQ(table.GetTexturePath("zzz"), "a2.png");
    EXPECT_EQ(table.TexturePaths().count(""), 0u);
}

TEST_F(LandTypeTableTest, LoadStopsAtTheFirstMissingFile)
{
    LandTypeTable table;
    EXPECT_TRUE(FAILED(table.Load())); // no MovType.xml in the fixture's folder
    // Land type names are already in place, even though the load failed at the missing move type
    // file.
    EXPECT_EQ(table.GetTypeName(1), "grass");
    folder.Write("Data/MovType.xml", "<M><MoveType name=\"fly\"/></M>");
    EXPECT_EQ(table.Load(), S_OK);
    EXPECT_EQ(table.FindMoveType("fly").name, "fly");
    // Without a "default" element the fallback moves at full speed everywhere.
    EXPECT_EQ(table.FindMoveType("").Entry(9).mov, 1.0f);
    EXPECT_EQ(table.FindMoveType("").speed, 1.0f);
}

} // namespace
} // namespace vorn2::tests
