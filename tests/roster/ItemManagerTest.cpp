/*
 * Checks ItemManager against a TableWorld whose item table, person table, game data and services
 * all the calls share. It covers parsing slash-separated id lists, building shop and stock rows
 * ordered by permission and price, and matching type names in slash texts. It also covers turning
 * equipment and bonus points back into items, buying better equipment within a budget, and drawing
 * hire candidates. The hire tests reseed the program-wide random generator, so they can check both
 * the chosen member and how many numbers the choice used up.
 */
#include <gtest/gtest.h>

#include "data/TableTestSupport.h"
#include "platform/Random.h"

namespace vorn2::test {
namespace {

using Ids = std::vector<int32_t>;

// Each step feeds one text to the same manager, so a step sees the stock the step before left. A
// text without an empty token appends: "7" after {3, 5} gives {3, 5, 7}. An empty token clears
// what came before it: "/3/5" gives {3, 5}, "3//5" gives {5}, and "/" gives nothing.
TEST(ItemManagerTest, ShopAndIdLists)
{
    struct Step {
        const char* text;
        Ids stock;
    };
    // Duplicates are kept ("/12/12"). In "x/0/-4" only -4 is added to {12, 12}: the non-number and
    // the zero are dropped, while a negative id stays.
    const Step steps[] = {{"3/5", {3, 5}}, {"7", {3, 5, 7}}, {"/3/5", {3, 5}}, {"3//5", {5}}, {"/12/12", {12, 12}},
        {"x/0/-4", {12, 12, -4}}, {"/", {}}, {"", {}}};
    ItemManager manager;
    for (const Step& step : steps) {
        // The return value is the size of the whole stock afterwards, not the number of ids in the
        // text: "7" returns 3.
        EXPECT_EQ(manager.SetShopItems(step.text), static_cast<int>(step.stock.size())) << step.text;
        EXPECT_EQ(manager.ShopItems(), step.stock) << step.text;
    }

    // The config lists follow a different rule from the shop text. "1//x/2/" keeps the empty token
    // and the non-number as 0 and drops only the trailing empty token, giving {1, 0, 0, 2}. An
    // empty attribute gives an empty list.
    manager.LoadConfig(Element(R"(<Item wepon="1//x/2/" pow=""/>)"));
    EXPECT_EQ(manager.WeponList(), (Ids{1, 0, 0, 2}));
    EXPECT_TRUE(manager.PowList().empty());
}

TEST(ItemManagerTest, RowsSortAndFilter)
{
    TableWorld world;
    ItemManager& manager = world.manager;
    manager.SetShopItems("/10/11/12/1/4/15/12/30");
    // Only the shop's body items appear, with both copies of 12; ids 1, 4, 15 and 30 are of other
    // kinds.
    const ItemRowList unfiltered = manager.BuildShopRows(Body, "", world.items);
    EXPECT_EQ(unfiltered.Ids(), (Ids{12, 12, 11, 10})) << "no filter: all allowed";
    for (const ItemRow& row : unfiltered.Rows())
        EXPECT_TRUE(row.allowed) << "an empty filter crosses out nothing: item " << row.id;
    // Item 12 fails the "armor" filter, so it stays in the list but drops behind 11 and 10 as a
    // row that is not allowed.
    EXPECT_EQ(manager.BuildShopRows(Body, "armor", world.items).Ids(), (Ids{11, 10, 12, 12}))
        << "allowed rows first, then by price";
    EXPECT_EQ(manager.BuildShopRows(Wepon, "sword/bow", world.items).Ids(), (Ids{4, 1}));
    // Category 0 does not mean every kind: the shop holds no uncategorised item, so the list is
    // empty.
    EXPECT_EQ(manager.BuildShopRows(All, "", world.items).Ids(), Ids{}) << "category 0 lists only uncategorised items";
    EXPECT_EQ(manager.BuildShopRows(Event, "", world.items).Ids(), (Ids{30}));
    EXPECT_TRUE(manager.ShopHasCategory(Acs, world.items));
    EXPECT_FALSE(manager.ShopHasCategory(Pow, world.items));
    // Adding 0x10000 to Body leaves the low 16 bits unchanged, so the kind still matches.
    EXPECT_TRUE(manager.ShopHasCategory(Body + 0x10000, world.items)) << "the low 16 bits are compared";

    struct Row {
        int32_t id;
        int32_t price;
        bool allowed;
    };
    // Allowed rows come first, each group ordered by falling price, and among equal prices the row
    // inserted later goes first. That gives allowed 5 and 2 (100) before 3 (10), then 4 (500), 1
    // (100) and 6 (10).
    const Row rows[] = {{1, 100, false}, {2, 100, true}, {3, 10, true}, {4, 500, false}, {5, 100, true}, {6, 10, false}};
    ItemRowList list;
    for (const Row& r : rows) {
        ItemRow row;
        row.id = r.id;
        row.price = r.price;
        row.allowed = r.allowed;
        list.InsertSorted(row);
    }
    EXPECT_EQ(list.Ids(), (Ids{5, 2, 3, 4, 1, 6})) << "equal prices: the later row first";

    // Stock rows come from the game's inventory rather than the shop. Weapon 1 is left out of the
    // Body list, and robe 12 is the row the "robe" filter allows, so it leads.
    world.game->AddItem(12, 2);
    world.game->AddItem(11, 1);
    world.game->AddItem(1, 1);
    EXPECT_EQ(manager.BuildStockRows(Body, "robe", *world.game).Ids(), (Ids{12, 11}));
    const ItemRowList stock = manager.BuildStockRows(Body, "", *world.game);
    // The row carries the item table's name, price and kind for id 12.
    const ItemRow& first = stock.Rows().front();
    EXPECT_EQ(first.name, "robe12");
    EXPECT_EQ(first.price, 500);
    EXPECT_EQ(first.kind, Body);
}

// An empty type is found in any list, even an empty one. TypeInText matches whole slash-separated
// tokens only, skips empty tokens and finds nothing in an empty text. IsEquipType looks the type
// up by item id: item 1 is a sword and item 3 is not.
TEST(ItemManagerTest, TypeChecks)
{
    TableWorld world;
    EXPECT_TRUE(ItemManager::TypeInList("", {}));
    EXPECT_TRUE(ItemManager::TypeInList("", {"a"}));
    EXPECT_TRUE(ItemManager::TypeInText("bow", "sword//bow"));
    EXPECT_FALSE(ItemManager::TypeInText("bo", "sword/bow"));
    EXPECT_FALSE(ItemManager::TypeInText("sword", ""));
    EXPECT_TRUE(ItemManager::IsEquipType(1, "sword", world.items));
    EXPECT_FALSE(ItemManager::IsEquipType(3, "sword", world.items));
}

// AddPowItems reports false and adds nothing for zero points, or for a stat that has no growth
// item in the item table.
TEST(ItemManagerTest, BonusPointsBecomeGrowthItems)
{
    TableWorld world;
    GameData& game = *world.game;
    std::map<int32_t, int32_t> returned;
    EXPECT_FALSE(world.manager.AddPowItems("hp", 0, world.items, returned));
    EXPECT_FALSE(world.manager.AddPowItems("mag", 5, world.items, returned)) << "no growth item for the stat";
    EXPECT_TRUE(returned.empty());
    MemberRecord member;
    member.wep = {Wepon, 1};
    member.acs = {Acs, 15};
    member.levPoints = 1;
    member.bonus[0] = 12.7f;
    member.bonus[2] = 0.9f;
    member.bonus[4] = 3.0f;
    // ReturnEquipment puts the worn items back in stock and converts bonus points by the amount in
    // each growth item's text, truncating. hp 12.7 / 5 gives two of item 20, while atc 0.9 gives
    // none of item 21.
    EXPECT_EQ(world.manager.ReturnEquipment(member, game), 1);
    EXPECT_EQ(game.GetItemCount(1), 1);
    EXPECT_EQ(game.GetItemCount(15), 1);
    EXPECT_EQ(game.GetItemCount(20), 2) << "hp 12.7 with pow/hp/5";
    EXPECT_EQ(game.GetItemCount(24), 1) << "one lev point with pow/lev/3";
    EXPECT_EQ(game.GetItemCount(21), 0) << "0.9 truncates to nothing";
    // Slots, lev points and every bonus are cleared afterwards, including bonus[4], although no
    // item took its 3 points.
    EXPECT_EQ(member.wep, ItemRef());
    EXPECT_EQ(member.levPoints, 0);
    EXPECT_EQ(member.bonus[0], 0.0f);
    EXPECT_EQ(member.bonus[4], 0.0f) << "cleared even without a matching item";
}

// Each case replaces the shop list and starts from a fresh level-1 fighter "hero" wearing the
// given weapon and body.
TEST(ItemManagerTest, ChooseEquipment)
{
    TableWorld world;
    struct Case {
        const char* what;
        const char* shop;
        ItemRef wep;
        ItemRef body;
        int32_t budget;
        int result;
        int16_t wepAfter;
        int16_t bodyAfter;
        int32_t budgetAfter;
    };
    // An upgrade costs the new item's price minus half the old one's. Body 11 at 130 over body 10
    // at 60 costs 130 - 30 = 100, so a budget of 100 buys it and 99 does not. The weapon cases
    // refund 80 for weapon 1 in the same way. In the last case the body upgrade is paid first, and
    // weapon 1 stays on.
    const Case cases[] = {
        {"better body for 130 - 60 / 2", "/11", {}, {Body, 10}, 100, 1, 0, 11, 0},
        {"too little money", "/11", {}, {Body, 10}, 99, 0, 0, 10, 99},
        {"a robe is no type of this member", "/12", {}, {Body, 10}, 1000, 0, 0, 10, 1000},
        {"same type and mtype only", "/3/4/6", {Wepon, 1}, {Body, 10}, 100000, 1, 6, 10, 100000 - 20000 + 80},
        {"a rare weapon on the way stops upgrades", "/5/6", {Wepon, 1}, {}, 100000, 1, 5, 0, 100000 - 9000 + 80},
        {"body first, then weapon", "/4/11", {Wepon, 1}, {Body, 10}, 1200, 1, 1, 11, 1200 - 100},
    };
    for (const Case& c : cases) {
        world.manager.SetShopItems(c.shop);
        MemberRecord member = world.Make("hero", "fighter", 1);
        member.wep = c.wep;
        member.body = c.body;
        int32_t budget = c.budget;
        EXPECT_EQ(world.manager.ChooseEquipment(member, budget, world.services), c.result) << c.what;
        EXPECT_EQ(member.wep.id, c.wepAfter) << c.what;
        EXPECT_EQ(member.body.id, c.bodyAfter) << c.what;
        EXPECT_EQ(budget, c.budgetAfter) << c.what;
    }
}

TEST(ItemManagerTest, HireCandidates)
{
    TableWorld world;
    ItemManager& manager = world.manager;
    GameData& game = *world.game;
    MemberRecord member;

    // garde and toma are employable; with garde hired only toma is left and
    // no number is drawn for the choice: only the twelve growth factors of
    // a new member (six at creation, six for its levels).
    ASSERT_TRUE(game.AddMember(world.Make("garde", "fighter", 3), false));
    // The generator is reseeded to 7 and run twelve times to learn the thirteenth number. After
    // reseeding, BuildEmployList must leave exactly that number next, which shows it drew twelve
    // numbers and no more.
    SeedRandom(7);
    for (int i = 0; i < 12; ++i)
        Random();
    const int expectedNext = Random();
    SeedRandom(7);
    ASSERT_TRUE(manager.BuildEmployList(member, 4, game));
    EXPECT_EQ(Random(), expectedNext);
    EXPECT_EQ(member.PasonName(), "toma");
    EXPECT_EQ(member.JobName(), "mage");
    EXPECT_EQ(member.level, 4);
    EXPECT_EQ(member.body, (ItemRef{Body, 12})) << "empeq";
    EXPECT_EQ(member.wep, (ItemRef{Wepon, 2})) << "the first fallback weapon of the member's types";

    ASSERT_TRUE(game.AddMember(member, false));
    // With garde and toma both hired, no candidate is left and the call fails.
    EXPECT_FALSE(manager.BuildEmployList(member, 4, game)) << "everyone is hired";

    // Persons named by the shop's list join the candidates; a job name goes to the hire jobs.
    manager.SetEmployList("rival/Lord", world.pasons);
    EXPECT_EQ(manager.HireJobs(), "default/Lord");
    ASSERT_TRUE(manager.BuildEmployList(member, 0, game));
    EXPECT_EQ(member.PasonName(), "rival");
    EXPECT_EQ(member.level, 1) << "level 0 takes monlev";
    EXPECT_EQ(member.wep, (ItemRef{Wepon, 1})) << "bow 3 is no fighter's weapon";
}

// drifter is a person loaded only here. Over 40 seeds MakeHireMember draws drifter's job from the
// hire jobs, and both default and Lord come up.
TEST(ItemManagerTest, HireJobChoice)
{
    TableWorld world;
    WriteText(world.folder, "Data/Extra.xml", R"(<P><Pason name="drifter"/></P>)");
    ASSERT_EQ(world.pasons.LoadFile("Data/Extra.xml"), S_OK);
    const int drifter = world.pasons.PasonId("drifter");
    ItemManager& manager = world.manager;
    MemberRecord member;

    manager.SetEmployList("Lord", world.pasons);
    std::set<std::string> jobs;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        SeedRandom(seed);
        ASSERT_TRUE(manager.MakeHireMember(member, drifter, 2, world.services));
        jobs.insert(std::string(member.JobName()));
    }
    EXPECT_EQ(jobs, (std::set<std::string>{"default", "Lord"}));

    // A leading empty token replaces the job list instead of adding to it, which leaves Lord
    // alone, so no draw is needed.
    manager.SetEmployList("/Lord", world.pasons);
    EXPECT_EQ(manager.HireJobs(), "Lord");
    ASSERT_TRUE(manager.MakeHireMember(member, drifter, 2, world.services));
    EXPECT_EQ(member.JobName(), "Lord");

    // An empty text leaves both the jobs and the persons as they were. "/" clears both, after
    // which no member can be made.
    manager.SetEmployList("", world.pasons);
    EXPECT_EQ(manager.HireJobs(), "Lord") << "a text without tokens changes nothing";
    manager.SetEmployList("drifter", world.pasons);
    EXPECT_EQ(manager.EmployPersons(), (std::set<int>{drifter}));
    manager.SetEmployList("", world.pasons);
    EXPECT_EQ(manager.EmployPersons(), (std::set<int>{drifter}));

    manager.SetEmployList("/", world.pasons);
    EXPECT_EQ(manager.HireJobs(), "");
    EXPECT_TRUE(manager.EmployPersons().empty());
    EXPECT_FALSE(manager.MakeHireMember(member, drifter, 2, world.services)) << "no job: no member";
    EXPECT_FALSE(manager.MakeHireMember(member, world.pasons.PasonId("hero"), 0, world.services));
}

} // namespace
} // namespace vorn2::test
