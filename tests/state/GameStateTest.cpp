/*
 * Tests GameData's in-memory state: clamped money, payment, item counts, declared and transient
 * flags, the place name cut to 15 bytes, Reset, and a few settings and battle totals. Each case
 * starts from a fresh GameData; some pass FakeServices to capture messages.
 */
#include "state/GameData.h"

#include <gtest/gtest.h>

#include "tests/state/StateTestSupport.h"

namespace vorn2 {
namespace {

TEST(GameState, MoneyIsClampedAndAlwaysMarksChanged)
{
    struct Case {
        int32_t start;
        int64_t delta;
        int32_t after;
    };
    // AddMoney takes a 64-bit delta and clamps the result to 0..MaxMoney. 0 plus 200000000 stops
    // at MaxMoney, 3 − 5 stops at 0, and INT64_MIN / 2 neither wraps nor goes below 0.
    const Case cases[] = {
        {0, 200000000, MaxMoney}, {3, -5, 0}, {10, 0, 10}, {MaxMoney, INT32_MAX, MaxMoney},
        {5, INT64_MIN / 2, 0},
    };
    for (const Case& c : cases) {
        GameData data;
        data.AddMoney(c.start);
        const int32_t counter = data.ChangeCount();
        EXPECT_EQ(data.AddMoney(c.delta), c.after);
        // A zero or clamped delta still bumps the counter by exactly one.
        EXPECT_EQ(data.ChangeCount(), counter + 1);
    }
}

TEST(GameState, PayRefusesTooLittleMoney)
{
    test::FakeServices services;
    GameData data(&services);
    data.AddMoney(100);
    // Too little money posts "poormoney" through the services and takes nothing; paying exactly
    // the balance succeeds.
    EXPECT_FALSE(data.Pay(101));
    EXPECT_EQ(services.messages, std::vector<std::string>{"poormoney"});
    EXPECT_EQ(data.Money(), 100);
    EXPECT_TRUE(data.Pay(100));
    EXPECT_EQ(data.Money(), 0);
}

TEST(GameState, InventoryCountsStayWithinOneToNinetyNine)
{
    GameData data;
    // Counts cap at 99, even when INT32_MAX is added to 99. Dropping to 0 removes the entry, a
    // negative amount on an absent item adds none, and ids of 0 or below are refused.
    EXPECT_TRUE(data.AddItem(7, 150));
    EXPECT_EQ(data.GetItemCount(7), 99);
    EXPECT_TRUE(data.AddItem(7, INT32_MAX));
    EXPECT_EQ(data.GetItemCount(7), 99);
    EXPECT_TRUE(data.AddItem(7, -99));
    EXPECT_TRUE(data.Inventory().empty());
    EXPECT_TRUE(data.AddItem(8, -3));
    EXPECT_TRUE(data.Inventory().empty());
    EXPECT_FALSE(data.AddItem(0, 1));
    EXPECT_FALSE(data.AddItem(-2, 1));
    EXPECT_EQ(data.GetItemCount(0), 0);
}

TEST(GameState, FlagsDeclaredAndTransient)
{
    GameData data;
    data.DeclareFlag("door", 9);
    data.DeclareFlag("door", 20); // the first declaration wins
    data.DeclareFlag("zero", 0);
    data.DeclareFlag("", 5);
    data.DeclareFlag("neg", -3);
    data.DeclareFlag("far", 2048);

    EXPECT_TRUE(data.SetFlag("door", true));
    // Flag 9 is bit 1 of byte 1, which gives 0x02.
    EXPECT_EQ(data.Block().flags[1], 0x02);
    // 2048 is past the last flag number, so that name cannot be set.
    EXPECT_FALSE(data.SetFlag("far", true));
    EXPECT_FALSE(data.TestFlag("far"));
    // Names given 0, a negative number or an empty name stay undeclared and are set as transient
    // flags.
    EXPECT_TRUE(data.SetFlag("neg", true));
    EXPECT_TRUE(data.SetFlag("zero", true));
    EXPECT_EQ(data.Block().flags[0], 0) << "transient flags never touch the saved block";

    // TestFlags splits on "/" and needs every token to read the given value; unknown names read
    // clear, so they pass a test for false.
    EXPECT_TRUE(data.TestFlags("door/neg/zero", true));
    EXPECT_FALSE(data.TestFlags("door/unknown", true));
    EXPECT_TRUE(data.TestFlags("unknown/other", false));
    EXPECT_FALSE(data.TestFlags("", true));
    EXPECT_TRUE(data.TestFlags("", false));
    EXPECT_FALSE(data.TestFlags("door//neg", true)) << "an empty token reads clear";
    EXPECT_TRUE(data.TestFlags("door/neg/", true)) << "a trailing slash adds no token";

    // Only transient flags are cleared; "door" is declared and survives.
    data.ClearTransientFlags();
    EXPECT_TRUE(data.TestFlag("door"));
    EXPECT_FALSE(data.TestFlag("neg"));
    EXPECT_TRUE(data.SetFlag("neg", true));
    // Reset clears declared and transient values alike.
    data.Reset();
    EXPECT_FALSE(data.TestFlag("door"));
    EXPECT_FALSE(data.TestFlag("neg"));
    EXPECT_TRUE(data.SetFlag("door", false));
}

TEST(GameState, TransientIdsAboveTheLastBitCannotBeSet)
{
    GameData data;
    // MaxFlagNumber transient names fit; the next one is refused and reads clear.
    for (int i = 1; i <= MaxFlagNumber; ++i)
        ASSERT_TRUE(data.SetFlag("t" + std::to_string(i), true));
    EXPECT_FALSE(data.SetFlag("one-too-many", true));
    EXPECT_FALSE(data.TestFlag("one-too-many"));
    EXPECT_TRUE(data.TestFlag("t2047"));
}

TEST(GameState, PlaceNameIsCutOnCharacterBoundaries)
{
    struct Case {
        const char* text;
        std::string_view stored;
    };
    // Names keep at most 15 bytes, so the 17-byte one loses "FG". Seven two-byte characters take
    // 14 bytes and an eighth would end at 16, so it is dropped whole. With a leading "a", the
    // seven still fit in 15.
    const Case cases[] = {
        {"Harbour", "Harbour"},
        {"0123456789ABCDEFG", "0123456789ABCDE"},
        // Seven double-byte characters and one more would end half-way.
        {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad",
            "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab"},
        {"a\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab",
            "a\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab"},
    };
    for (const Case& c : cases) {
        GameData data;
        ASSERT_TRUE(data.SetNowPos(c.text));
        EXPECT_EQ(data.NowPos(), c.stored);
    }
    GameData data;
    // Null text is refused.
    EXPECT_FALSE(data.SetNowPos(nullptr));
    EXPECT_FALSE(data.SetStage(nullptr));
}

TEST(GameState, ResetKeepsHiddenStageAndSettings)
{
    GameData data;
    data.SetStage("kept");
    data.SetMaxMember(4);
    data.AddMoney(10);
    data.ApplyOperator("v", "", "1");
    data.AddItem(3, 1);
    // Reset keeps the stage and settings but clears money, variables, items and the extra party,
    // whose threshold returns to 40.
    data.Reset();
    EXPECT_EQ(data.Stage(), "kept");
    EXPECT_EQ(data.Settings().maxmember, 4);
    EXPECT_EQ(data.Money(), 0);
    EXPECT_TRUE(data.Variables().empty());
    EXPECT_TRUE(data.Inventory().empty());
    EXPECT_EQ(data.ExParty().ehp, 40.0f);
}

TEST(GameState, SettingsAndBattleTotals)
{
    GameData data;
    // Zero members and a negative party count are refused.
    EXPECT_FALSE(data.SetMaxMember(0));
    EXPECT_FALSE(data.SetMaxPaty(-1));
    EXPECT_TRUE(data.SetMaxPaty(3));
    EXPECT_EQ(data.Settings().maxpaty, 3);
    // UpdateMaxCombo keeps and returns the larger value.
    EXPECT_EQ(data.UpdateMaxCombo(5), 5);
    EXPECT_EQ(data.UpdateMaxCombo(3), 5);
    data.AddBattleTime(20.0);
    data.AddBattleTime(20.5);
    // Battle times add up as doubles: 20 + 20.5.
    EXPECT_EQ(data.Block().battime, 40.5);
}

} // namespace
} // namespace vorn2
