/*
 * Exercises the shop windows against the fixture's table world. It covers Buy's item and count
 * handling, how a purchase is limited by stock and money, selling a whole stack at half price, and
 * AutoBuy's weapon upgrade plan and payment. Some tests drive a fresh window directly through
 * Attach and its methods. Others open the window through the manager and click accept, so the
 * closing and sound path is covered too. Cases that share the fixture's game first set stock and
 * money from their current values, because state carries over between loop cases.
 */
#include "ui/shop/ShopTestSupport.h"

#include "base/Text.h"
#include "ui/shop/AutoBuy.h"
#include "ui/shop/Buy.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorn2 {
namespace {

using ShopWindowsTest = tests::ShopFixture;

TEST_F(ShopWindowsTest, TheCountFollowsTheItemsSet)
{
    Buy* buy = Show<Buy>("Buy", Value(int32_t{4}));
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->Count(), 1);
    // Showing Buy again with the item it already holds raises the open window's count. A hundred
    // more calls reach the cap of 99.
    for (int i = 0; i < 100; ++i)
        manager.ShowWindow("Buy", Value(int32_t{4}));
    EXPECT_EQ(buy->Count(), 99) << "setting the same item raises the count up to 99";
    // Value(true) is refused at the cap of 99, but later raises the count from 1 to 2.
    EXPECT_FALSE(buy->SetValue(Value(true)));
    // A string of digits is read as an item id.
    EXPECT_TRUE(buy->SetValue(Value(std::string("10"))));
    EXPECT_EQ(buy->Item().ref.id, 10);
    EXPECT_EQ(buy->Count(), 1) << "another item starts again at 1";
    EXPECT_TRUE(buy->SetValue(Value(true)));
    EXPECT_EQ(buy->Count(), 2);

    struct Refused {
        const char* what;
        Value value;
    };
    // Each refused value must leave item 10 and count 2 untouched.
    const Refused refused[] = {
        {"not in the table", Value(int32_t{99})},
        {"65537 is no 16-bit id, not item 1", Value(int32_t{65537})},
        {"not a number", Value(std::string("sword"))},
        {"id 0", Value(int32_t{0})},
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(buy->SetValue(r.value)) << r.what;
        EXPECT_EQ(buy->Item().ref.id, 10) << r.what;
        EXPECT_EQ(buy->Count(), 2) << r.what;
    }
    EXPECT_FALSE(buy->TestValue(Value(int32_t{10})));
}

TEST_F(ShopWindowsTest, ABuyChargesOnlyForWhatTheStockTakes)
{
    struct Case {
        const char* what;
        int stock;
        int count;
        int32_t money;
        bool bought;
        int stockAfter;
        int32_t moneyAfter;
        std::vector<std::string> messages;
    };
    // Item 4 costs 1200 and stock caps at 99. With 97 in stock only 2 of 5 fit, so 2400 is charged
    // and 5000 becomes 2600. Three from an empty stock cost 3600, leaving 1400.
    const Case cases[] = {
        {"three swords at 1200", 0, 3, 5000, true, 3, 1400, {}},
        {"stock 97 takes two of five", 97, 5, 5000, true, 99, 2600, {}},
        {"a full stock buys nothing and says so", 99, 5, 5000, false, 99, 5000, {"stockover"}},
        {"exact money", 0, 2, 2400, true, 2, 0, {}},
        {"too little money", 1, 2, 2399, false, 1, 2399, {"poormoney"}},
    };
    for (const Case& c : cases) {
        // Empties item 4's stock by adding the negative of its count, then adds the case's stock.
        // Money is set the same way on the next line.
        Game().AddItem(4, -Game().GetItemCount(4));
        Game().AddItem(4, c.stock);
        Game().AddMoney(c.money - Game().Money());
        world.services.messages.clear();
        Buy buy;
        buy.Attach(manager);
        buy.SetItem(4);
        for (int i = 1; i < c.count; ++i)
            buy.Increment();
        EXPECT_EQ(buy.Execute(), c.bought) << c.what;
        EXPECT_EQ(Game().GetItemCount(4), c.stockAfter) << c.what;
        EXPECT_EQ(Game().Money(), c.moneyAfter) << c.what;
        // The window's count is not trimmed to the number the stock actually took.
        EXPECT_EQ(buy.Count(), c.count) << c.what;
        EXPECT_EQ(world.services.messages, c.messages) << c.what;
    }

    // Two of item 41 at 2000000000 each exceed the int32 range, so the total must stop at the
    // int32 maximum.
    Buy expensive;
    expensive.Attach(manager);
    expensive.SetItem(41);
    expensive.Increment();
    EXPECT_EQ(expensive.GetTotal(), std::numeric_limits<int32_t>::max()) << "clamped, not wrapped";
    // ClampedProduct turns a negative product into 0 and caps 2^40 at the int32 maximum.
    EXPECT_EQ(ClampedProduct(-50, 3), 0) << "a total never pays the player";
    EXPECT_EQ(ClampedProduct(int64_t{1} << 40, 1), std::numeric_limits<int32_t>::max());
}

TEST_F(ShopWindowsTest, AcceptBuysClosesAndPlaysMoney)
{
    // 3000 pays for two swords at 1200 and leaves 600.
    Game().AddMoney(3000);
    Buy* buy = Show<Buy>("Buy", Value(int32_t{4}));
    buy->SetValue(Value(true));
    // The RefPtr keeps the window alive after the manager closes it, so IsOpen can still be asked
    // about it.
    RefPtr<BaseWindow> held(buy);
    ClickAccept(*buy, Rect{80, 96, 200, 120});
    EXPECT_FALSE(manager.IsOpen(buy));
    EXPECT_EQ(Game().Money(), 600);
    EXPECT_EQ(Game().GetItemCount(4), 2);
    EXPECT_EQ(host.sounds.back(), "money");

    // A new window starts at count 1, and 600 cannot pay 1200, so the purchase is refused.
    Buy* poor = Show<Buy>("Buy", Value(int32_t{4}));
    RefPtr<BaseWindow> heldPoor(poor);
    ClickAccept(*poor, Rect{80, 96, 200, 120});
    EXPECT_TRUE(manager.IsOpen(poor)) << "a refused purchase leaves the window";
    EXPECT_EQ(Game().GetItemCount(4), 2);
}

TEST_F(ShopWindowsTest, SellingSellsTheWholeStackAtHalfPrice)
{
    struct Case {
        const char* what;
        int item;
        int stock;
        int32_t total;
    };
    // Each piece sells for half its price rounded down: 15 gives 7, so three give 21. Five of item
    // 41 give 5000000000, which is clamped.
    const Case cases[] = {
        {"15 sells for 7 a piece", 40, 3, 21},
        {"a price of 1 sells for nothing but the stack goes", 30, 4, 0},
        {"large totals are clamped", 41, 5, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        // Only money is reset here. Each earlier case sold its whole stack, so the stock starts at
        // 0.
        Game().AddMoney(-Game().Money());
        Game().AddItem(c.item, c.stock);
        Sell sell;
        sell.Attach(manager);
        ASSERT_TRUE(sell.SetItem(c.item)) << c.what;
        EXPECT_EQ(sell.Count(), c.stock) << c.what;
        EXPECT_EQ(sell.GetTotal(), c.total) << c.what;
        EXPECT_TRUE(sell.Execute()) << c.what;
        EXPECT_EQ(Game().GetItemCount(c.item), 0) << c.what;
        // The money gained is further capped by MaxMoney.
        EXPECT_EQ(Game().Money(), std::min(c.total, MaxMoney)) << c.what;
    }

    Game().AddMoney(-Game().Money());
    Game().AddItem(40, 3);
    Sell sell;
    sell.Attach(manager);
    sell.SetItem(40);
    // The stock grows to 5 after the window took 3. Setting the same item again keeps the count at
    // 3, but Execute sells the five now held at 7 each.
    Game().AddItem(40, 2);
    EXPECT_TRUE(sell.SetItem(40));
    EXPECT_EQ(sell.Count(), 3) << "the same item again changes nothing";
    EXPECT_TRUE(sell.Execute());
    EXPECT_EQ(Game().Money(), 35) << "the stack as it is now: five at 7";
    EXPECT_FALSE(sell.SetItem(99));
}

TEST_F(ShopWindowsTest, AutoBuyServesLeadersFirstWithinTheMoney)
{
    // Makes item 4 the only shop item, which AutoBuy then offers as the upgrade for item 1.
    world.manager.SetShopItems("/4");
    // hero and rival are the first members of parties 0 and 1. third is the second member of party
    // 0.
    AddToParty("hero", 0, {Wepon, 1});
    AddToParty("third", 0, {Wepon, 1});
    AddToParty("rival", 1, {Wepon, 1});
    ASSERT_EQ(Game().Parties().size(), 2u);

    struct Case {
        const char* what;
        int32_t money;
        int changes;
        bool hero, third, rival;
    };
    // A sword of 1200 for one of 160, which is taken back at half its price.
    const int32_t cost = 1200 - 80;
    const Case cases[] = {
        {"one weapon: party 0's leader", 1500, 1, true, false, false},
        {"two: both leaders before the second member", 2400, 2, true, false, true},
        {"three: everyone", 3600, 3, true, true, true},
    };
    for (const Case& c : cases) {
        Game().AddMoney(c.money - Game().Money());
        AutoBuy window;
        window.Attach(manager);
        EquipmentPlan plan = window.Plan();
        EXPECT_EQ(plan.changes, c.changes) << c.what;
        // Plan only computes the changes. Apply is what pays and stores the weapons.
        EXPECT_EQ(WeaponOf("hero").id, 1) << c.what << ": nothing stored while planning";
        ASSERT_TRUE(window.Apply(plan)) << c.what;
        EXPECT_EQ(Game().Money(), c.money - cost * c.changes) << c.what;
        EXPECT_EQ(WeaponOf("hero").id, c.hero ? 4 : 1) << c.what;
        EXPECT_EQ(WeaponOf("third").id, c.third ? 4 : 1) << c.what;
        EXPECT_EQ(WeaponOf("rival").id, c.rival ? 4 : 1) << c.what;
        // Gives everyone item 1 back so the next case plans from the same equipment.
        for (const char* pason : {"hero", "third", "rival"}) {
            MemberRecord member;
            Game().GetMember(pason, member);
            member.wep = {Wepon, 1};
            Game().StoreMember(member);
        }
    }
}

TEST_F(ShopWindowsTest, AutoBuyChangesNothingWhenThePaymentIsRefused)
{
    world.manager.SetShopItems("/4");
    AddToParty("hero", 0, {Wepon, 1});
    Game().AddMoney(1500);
    AutoBuy window;
    window.Attach(manager);
    EquipmentPlan plan = window.Plan();
    ASSERT_EQ(plan.changes, 1);
    // Money drops to 500 after planning, below the plan's cost of 1120, so Apply must refuse and
    // change nothing.
    Game().AddMoney(-1000);
    EXPECT_FALSE(window.Apply(plan));
    EXPECT_EQ(WeaponOf("hero").id, 1) << "no free equipment";
    EXPECT_EQ(Game().Money(), 500);
    EXPECT_EQ(plan.Cost(), 1120);

    // A string value names a member. A name off the roster plans no changes, and the budget is the
    // 500 held.
    EXPECT_TRUE(window.SetValue(Value(std::string("nobody"))));
    EXPECT_EQ(window.Plan().changes, 0) << "a name off the roster";
    EXPECT_EQ(window.Plan().budget, 500);
    // Value(true) clears the member name. An integer value is refused.
    EXPECT_TRUE(window.SetValue(Value(true)));
    EXPECT_TRUE(window.MemberName().empty());
    EXPECT_FALSE(window.SetValue(Value(int32_t{1})));
}

TEST_F(ShopWindowsTest, AutoBuyAcceptPaysEquipsAndCloses)
{
    world.manager.SetShopItems("/4");
    AddToParty("hero", 0, {Wepon, 1});
    Game().AddMoney(1500);
    AutoBuy* window = Show<AutoBuy>("AutoBuy", Value(std::string("hero")));
    ASSERT_NE(window, nullptr);
    RefPtr<BaseWindow> held(window);
    ClickAccept(*window, Rect{80, 96, 200, 120});
    EXPECT_FALSE(manager.IsOpen(window));
    EXPECT_EQ(WeaponOf("hero").id, 4);
    // 1500 less one change of 1120 leaves 380.
    EXPECT_EQ(Game().Money(), 380);
    EXPECT_EQ(host.sounds.back(), "money");
}

} // namespace
} // namespace vorn2
