/*
 * Tests ItemTable: the automatic price worked out from an item's stats and skill slots, the
 * TypeName file that maps type names to categories, the reading of Item elements with their Data
 * corrections and skill slots, the id 0 record that fills in for later items and unknown ids, and
 * loading from the item file with its nested item files and icon planes. SpriteQuad's corner
 * building is checked against a 256 by 256 texture, and GetIcon's caching per id through
 * TableWorld. The parsing tests share one ItemTable whose type names SetUp loads before any Read.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "data/TableTestSupport.h"

namespace vorn2::test {
namespace {

// Fills the stats in the order hp, mp, atc, def, mag, spd, with a seventh left at zero that the
// mov case sets by hand.
ItemRecord Stats(float hp, float mp, float atc, float def, float mag, float spd, int price = 0)
{
    ItemRecord r;
    const float values[] = {hp, mp, atc, def, mag, spd, 0.0f};
    std::copy(std::begin(values), std::end(values), r.stats);
    r.price = price;
    return r;
}

TEST(ItemTableTest, AutoPrice)
{
    struct Case {
        const char* what;
        ItemRecord record;
        const char* mtype;
        int skillLevel;
        int32_t price;
    };
    // 2147483640 is where a price that would overflow ends: atc 100000, an hp of 3e38 whose square
    // is infinite as a float, and a price of INT32_MIN. A uint8_t level of 255 reads as -1 and
    // prices like level 1 at 2000, while level 2 gives 8000.
    const Case cases[] = {
        {"atc 12, def 5", Stats(0, 0, 12, 5, 0, 0), "", 0, 160},
        {"hp 100", Stats(100, 0, 0, 0, 0, 0), "", 0, 10000},
        {"all zero", Stats(0, 0, 0, 0, 0, 0), "", 0, 20},
        {"negative price raises it", Stats(0, 0, 12, 5, 0, 0, -50), "", 0, 220},
        {"mag 10", Stats(0, 0, 0, 0, 10, 0), "", 0, 100},
        {"mag 10 counts double with mtype", Stats(0, 0, 0, 0, 10, 0), "fire", 0, 400},
        {"skill level 2", Stats(0, 0, 0, 0, 0, 0), "", 2, 8000},
        {"skill level 255 reads as -1", Stats(0, 0, 0, 0, 0, 0), "", 255, 2000},
        {"atc 1.5 rounds away", Stats(0, 0, 1.5f, 0, 0, 0), "", 0, 20},
        {"mov takes no part", [] { ItemRecord r; r.stats[6] = 500; return r; }(), "", 0, 20},
        {"atc 100000 stays positive", Stats(0, 0, 100000, 0, 0, 0), "", 0, 2147483640},
        {"infinite square stays positive", Stats(3e38f, 0, 0, 0, 0, 0), "", 0, 2147483640},
        {"price far below zero", Stats(0, 0, 0, 0, 0, 0, INT32_MIN), "", 0, 2147483640},
    };
    for (const Case& c : cases) {
        ItemRecord r = c.record;
        r.mtype = c.mtype;
        // Only a non-zero level fills slot 0, named Fire; otherwise every slot stays free.
        if (c.skillLevel) {
            std::strcpy(r.skills[0].name, "Fire");
            r.skills[0].level = static_cast<uint8_t>(c.skillLevel);
        }
        EXPECT_EQ(ItemTable::AutoPrice(r), c.price) << c.what;
    }
}

TEST(ItemTableTest, AutoPriceStopsAtTheFirstFreeSkillSlot)
{
    ItemRecord r;
    std::strcpy(r.skills[0].name, "A");
    r.skills[0].level = 1;
    std::strcpy(r.skills[2].name, "C");
    r.skills[2].level = 4;
    // Slot 1 is free, so slot 2's level 4 adds nothing and the price equals that of level 1 alone,
    // 2000.
    EXPECT_EQ(ItemTable::AutoPrice(r), 2000);
}

class ItemParsing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Wepon appears twice and only its first element counts; both is named in Wepon, then in
        // Body, and ends in Body; an empty name and an entry with no str are left out of the
        // categories.
        WriteText(folder, "Data/TypeName.xml", R"(<Types>
  <Wepon><Type name="sword" str="Sword"/><Type name="both" str="first"/><Type name="" str="x"/><Type name="nostr"/></Wepon>
  <Body><Type name="both" str="second"/></Body>
  <Wepon><Type name="late" str="ignored"/></Wepon>
  <Pow><Type name="potion" str="Potion"/></Pow>
</Types>)");
        ASSERT_EQ(table.LoadTypeNames("Data/TypeName.xml"), S_OK);
    }
    void Read(const std::string& xml) { ASSERT_EQ(table.ReadItem(Element(xml)), S_OK); }

    TempGameFolder folder;
    ItemTable table;
};

TEST_F(ItemParsing, TypeNamesDecideCategories)
{
    EXPECT_EQ(table.CategoryOf("sword"), Wepon);
    EXPECT_EQ(table.CategoryOf("both"), Body);
    EXPECT_EQ(table.FindTypeName("both").str, "second");
    EXPECT_EQ(table.CategoryOf("potion"), Pow);
    EXPECT_EQ(table.CategoryOf("late"), 0) << "only the first element of a category name is read";
    EXPECT_EQ(table.CategoryOf("nostr"), 0);
    EXPECT_EQ(table.CategoryOf("unknown"), 0);
    EXPECT_TRUE(table.FindTypeName("unknown").str.empty());

    const std::pair<const char*, int> indexes[] = {
        {"All", 0}, {"Wepon", 1}, {"Body", 2}, {"Acs", 3}, {"Pow", 4}, {"Event", 5}, {"wepon", -1}, {"", -1}, {"Event ", -1}};
    for (auto [text, index] : indexes)
        EXPECT_EQ(CategoryIndex(text), index) << text;
}

TEST_F(ItemParsing, DataDefaultsAndCorrections)
{
    // pow -2 is read as 1, count 0.5 as 1 and rare 2 as true; the given price of 50 stands.
    Read(R"(<Item id="7" type="sword" str="S"><Data atc="3" pow="-2" count="0.5" len="30" rare="2" price="50" ex="pow/hp/5"/></Item>)");
    // count 3.9 becomes 3, pow 2.5 stays, and with no price attribute the automatic price of 20
    // for zero stats applies.
    Read(R"(<Item id="8" type="sword"><Data count="3.9" pow="2.5"/></Item>)");
    Read(R"(<Item id="9" type="potion"/>)");
    // 70000 kept as a 16-bit id wraps to 70000 - 65536 = 4464, which is where Get finds it.
    Read(R"(<Item id="70000" type="sword" str="wrapped"/>)");

    const ItemRecord& a = table.Get(7);
    EXPECT_EQ(a.ref, (ItemRef{Wepon, 7}));
    EXPECT_EQ(a.pow, 1.0f);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(a.len, 30.0f);
    EXPECT_TRUE(a.rare);
    EXPECT_EQ(a.price, 50);
    EXPECT_EQ(a.stats[2], 3.0f);
    EXPECT_EQ(a.ex, "pow/hp/5");

    EXPECT_EQ(table.Get(8).count, 3);
    EXPECT_EQ(table.Get(8).pow, 2.5f);
    EXPECT_EQ(table.Get(8).price, 20) << "no price: automatic";

    const ItemRecord& noData = table.Get(9);
    EXPECT_EQ(noData.pow, 0.0f) << "corrections need a Data element";
    EXPECT_EQ(noData.count, 0);
    EXPECT_EQ(noData.price, 20);
    EXPECT_EQ(noData.ref.kind, Pow);

    EXPECT_EQ(table.Get(static_cast<int16_t>(70000)).str, "wrapped") << "ids are 16-bit";
}

TEST_F(ItemParsing, TheIdZeroItemIsTheDefault)
{
    Read(R"(<Item id="1" type="sword" str="early"/>)");
    // An Item with no id is id 0; its help and len fill in items read after it, and unknown ids
    // get a copy without its skills.
    Read(R"(<Item type="none" str="nothing" help="default help"><Data len="5"/><Skill name="Guard" level="2"/></Item>)");
    Read(R"(<Item id="2" type="sword" str="late"/>)");
    Read(R"(<Item id="3" type="sword" str="own" help="mine"/>)");

    EXPECT_EQ(table.Get(1).help, "") << "read before the default";
    EXPECT_EQ(table.Get(2).help, "default help");
    EXPECT_EQ(table.Get(3).help, "mine");
    EXPECT_EQ(table.Get(0).price, 0) << "no automatic price for id 0";
    EXPECT_STREQ(table.Get(0).skills[0].name, "Guard");
    const ItemRecord& missing = table.Get(999);
    EXPECT_EQ(missing.str, "nothing");
    EXPECT_EQ(missing.len, 5.0f);
    EXPECT_TRUE(missing.skills[0].IsFree()) << "the default record has no skills";
}

TEST_F(ItemParsing, SkillSlots)
{
    // The 20-letter name keeps 15 characters and level 258 wraps to 2 in a byte.
    Read(R"(<Item id="4" type="sword"><Data price="10"/>
  <Skill name="ABCDEFGHIJKLMNOPQRST" level="258"/><Skill name="b" level="1"/><Skill name="c" level="1"/>
  <Skill name="d" level="1"/><Skill name="e" level="1"/></Item>)");
    const ItemRecord& r = table.Get(4);
    EXPECT_EQ(FixedNameView(r.skills[0].name), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(r.skills[0].level, 2);
    EXPECT_STREQ(r.skills[3].name, "d");
    EXPECT_EQ(r.price, 10);
}

TEST(ItemTableLoad, FilesIconsAndFailures)
{
    TempGameFolder folder;
    FakePictures pictures;
    WriteText(folder, "Data/TypeName.xml", R"(<T><Wepon><Type name="sword" str="S"/></Wepon></T>)");
    WriteText(folder, "Data/More.xml", R"(<Items><File path="Tex/Other.png"><Plane name="x" w="1" h="1"/></File>
  <Item id="40" type="sword" str="from file"/></Items>)");
    // Missing.xml is skipped without failing the load; More.xml's items are read first, so the
    // root's id 40 replaces them; item 1 takes the plane named like its type, item 2 the plane
    // named by Data tex, and type axe finds none.
    WriteText(folder, "Data/Item.xml", R"(<Item>
  <File path="Tex/Icon.png"><Plane name="sword" x="24" y="0" w="24" h="24"/><Plane name="gem" x="0" y="48" w="24" h="24"/></File>
  <ItemFile path="Data/Missing.xml"/><ItemFile path="Data/More.xml"/>
  <Item id="1" type="sword"/><Item id="2" type="sword"><Data tex="gem"/></Item><Item id="3" type="axe"/>
  <Item id="40" type="sword" str="replaced"/>
</Item>)");
    ItemTable table;
    ASSERT_EQ(table.Load(pictures), S_OK);
    EXPECT_EQ(table.Get(1).icon.x, 24);
    EXPECT_EQ(table.Get(1).texture, pictures.images["Tex/Icon.png"]);
    EXPECT_EQ(table.Get(2).icon.y, 48);
    EXPECT_EQ(table.Get(3).texture, nullptr);
    EXPECT_EQ(table.Get(40).str, "replaced") << "item files are read before the root's items";

    WriteText(folder, "Data/Bad.xml", R"(<Item><File path=""/><Item id="1"/></Item>)");
    // An empty File path fails with E_POINTER and leaves the table with no items.
    EXPECT_EQ(table.LoadItems(pictures, "Data/Bad.xml"), E_POINTER);
    EXPECT_TRUE(table.Items().empty());
    EXPECT_LT(table.LoadItems(pictures, "Data/None.xml"), 0);
    ItemTable noTypes;
    EXPECT_LT(noTypes.LoadTypeNames("Data/NoTypes.xml"), 0);
}

TEST(ItemTableIcon, BuildIconCorners)
{
    struct Case {
        const char* what;
        Plane plane;
        QuadVertex corners[4];
    };
    // Plane fields are x, y, w, h, an x and y offset and a turn; u and v are pixels over 256. In
    // the plain case w 32 spans x -16 to 16 and u from 64/256 = 0.25 to 96/256 = 0.375, and h 48
    // runs y from -48 to 0 with v up to 48/256 = 0.1875.
    const Case cases[] = {
        {"plain", {64, 0, 32, 48, 0, 0, 0.0f},
            {{-16, -48, 0, 0.25f, 0}, {16, -48, 0, 0.375f, 0}, {16, 0, 0, 0.375f, 0.1875f}, {-16, 0, 0, 0.25f, 0.1875f}}},
        {"mirrored left to right", {32, 0, -32, 32, 0, 0, 0.0f},
            {{-16, -32, 0, 0.25f, 0}, {16, -32, 0, 0.125f, 0}, {16, 0, 0, 0.125f, 0.125f}, {-16, 0, 0, 0.25f, 0.125f}}},
        {"mirrored top to bottom, odd width", {0, 0, 5, -32, 0, 0, 0.0f},
            {{-2, -32, 0, 0, 0.125f}, {2, -32, 0, 5 / 256.0f, 0.125f}, {2, 0, 0, 5 / 256.0f, 0}, {-2, 0, 0, 0, 0}}},
        {"half turn then offset", {0, 0, 32, 32, 3, -4, 1.0f},
            {{19, 28, 0, 0, 0}, {-13, 28, 0, 0.125f, 0}, {-13, -4, 0, 0.125f, 0.125f}, {19, -4, 0, 0, 0.125f}}},
        {"minus a half turn is one and a half", {0, 0, 32, 32, 0, 0, -0.5f},
            {{-32, 16, 0, 0, 0}, {-32, -16, 0, 0.125f, 0}, {0, -16, 0, 0.125f, 0.125f}, {0, 16, 0, 0, 0.125f}}},
    };
    // Turn 1.0 maps corner (-16,-32) to (16,32), and the offset 3,-4 moves it to (19,28); turn
    // -0.5 maps (x,y) to (y,-x), so (-16,-32) becomes (-32,16); a width of 5 gives x of -2 and 2.
    auto texture = std::make_shared<SizedTexture>(256, 256);
    for (const Case& c : cases) {
        SpriteQuad quad;
        quad.Build(c.plane, texture);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(quad.corners[i].x, c.corners[i].x, 1e-4) << c.what << " corner " << i;
            EXPECT_NEAR(quad.corners[i].y, c.corners[i].y, 1e-4) << c.what << " corner " << i;
            EXPECT_EQ(quad.corners[i].z, 0.0f);
            EXPECT_FLOAT_EQ(quad.corners[i].u, c.corners[i].u) << c.what << " corner " << i;
            EXPECT_FLOAT_EQ(quad.corners[i].v, c.corners[i].v) << c.what << " corner " << i;
        }
    }
    SpriteQuad empty;
    // With no texture every corner stays at zero, whatever the plane.
    empty.Build({0, 0, 32, 32, 5, 5, 0.5f}, nullptr);
    for (const QuadVertex& corner : empty.corners)
        EXPECT_TRUE(corner.x == 0 && corner.y == 0 && corner.u == 0 && corner.v == 0);
}

TEST(ItemTableIcon, IconsAreBuiltOncePerId)
{
    TableWorld world;
    SpriteQuad* icon = world.items.GetIcon(1);
    ASSERT_NE(icon, nullptr);
    // The second call returns the same pointer, so the quad is built once per id and kept.
    EXPECT_EQ(world.items.GetIcon(1), icon);
    EXPECT_EQ(icon->plane.w, 24);
    EXPECT_FLOAT_EQ(icon->corners[1].u, 24 / 256.0f);
    // Only the table's own reference exists, so GetIcon hands out no added reference.
    EXPECT_EQ(icon->RefCount(), 1);
    SpriteQuad* unknown = world.items.GetIcon(999);
    // An unknown id falls back to the default item, which has no icon plane, so the quad has no
    // texture.
    EXPECT_EQ(unknown->texture, nullptr) << "the default item has no icon plane";
}

} // namespace
} // namespace vorn2::test
