// The battle result: rates from "Result", KO money and medical cost, one payment.

#include "battle/BattleResult.h"

#include "state/GameData.h"
#include "state/GameState.h"
#include "xml/XmlNode.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace vorn2 {
namespace {

// What each side index earned.
class FixedEarnings : public SideEarnings {
public:
    explicit FixedEarnings(std::map<int32_t, int64_t> earned) : earned(std::move(earned)) {}
    // Side indices missing from the map earn 0, so each case lists only the sides it needs.
    int64_t SumEarned(int32_t sideIndex) const override
    {
        auto found = earned.find(sideIndex);
        return found == earned.end() ? 0 : found->second;
    }

    std::map<int32_t, int64_t> earned;
};

// A snippet that fails to parse is reported as a test failure, but the node is still returned so
// the test can go on.
XmlNode Element(const char* xml)
{
    XmlNode node;
    EXPECT_EQ(node.LoadXml(xml), S_OK) << xml;
    return node;
}

// Going by the expected values, KO money is the ko rate × monlev × (side 1 + side 2). In the first
// case that is 2 × 3 × 400 = 2400, and side 3's 1000 is left out. Medical cost follows side 0: 300
// × 3, negated, gives -900.
TEST(BattleResult, RatesFromResultTimesMonlev)
{
    constexpr int64_t Huge = std::numeric_limits<int64_t>::max();
    const struct {
        const char* xml; // empty: no Result element
        int32_t monlev;
        std::map<int32_t, int64_t> earned;
        int32_t koMoney;
        int32_t medicalCost;
    } cases[] = {
        {R"(<Result ko="2"/>)", 3, {{0, 300}, {1, 100}, {2, 300}, {3, 1000}}, 2400, -900},
        {"", 3, {{0, 300}, {1, 100}, {2, 300}}, 1200, -900},
        {R"(<Result ko="0.5" medical="0"/>)", 2, {{0, 300}, {1, 7}, {2, 0}}, 7, 0},
        {R"(<Result medical="-0.5"/>)", 2, {{0, 3}, {1, -9}}, -18, -3},
        // Sums beyond the money range, even beyond 64 bits together, pay at most the range.
        {"", 1, {{0, Huge}, {1, Huge}, {2, Huge}}, MaxMoney, -MaxMoney},
        {R"(<Result ko="-1"/>)", 1, {{1, Huge}}, -MaxMoney, 0},
        {R"(<Result ko="0.001"/>)", 1, {{1, Huge}}, MaxMoney, 0},
    };
    for (const auto& c : cases) {
        BattleResult result;
        result.Reset(c.monlev);
        // An empty string means no Result element, so the rates set by Reset stay in force.
        if (*c.xml) {
            EXPECT_TRUE(result.Load(Element(c.xml), c.monlev));
        }
        const FixedEarnings earnings(c.earned);
        EXPECT_EQ(result.KoMoney(earnings), c.koMoney) << c.xml;
        EXPECT_EQ(result.MedicalCost(earnings), c.medicalCost) << c.xml;
    }
}

TEST(BattleResult, ApplyPaysOnceUntilReset)
{
    GameData game;
    game.AddMoney(1000);
    game.UpdateMaxCombo(4);
    const int32_t monlev = game.Settings().monlev;
    BattleResult result;
    result.Reset(monlev);
    // Bonuses add up across loads (50 + 25 = 75), and the third load adds only an item.
    result.Load(Element(R"(<Result bonus="50" item="7"/>)"), monlev);
    result.Load(Element(R"(<Result bonus="25" item="0"/>)"), monlev);
    result.Load(Element(R"(<Result item="9"/>)"), monlev);
    // Only the longest combo is kept, so 3 after 6 changes nothing.
    result.NoteCombo(6);
    result.NoteCombo(3);
    EXPECT_EQ(result.Bonus(), 75);
    EXPECT_EQ(result.LongestCombo(), 6);
    const FixedEarnings earnings({{0, 40}, {1, 200}});

    EXPECT_TRUE(result.Apply(game, earnings, 1500.0));
    // The KO money of 200 and the medical cost of 40 come straight from the earnings, which means
    // the rates times monlev come to 1 with these settings.
    EXPECT_EQ(game.Money(), 1000 + 75 + 200 - 40);
    EXPECT_EQ(game.Block().maxcombo, 6);
    EXPECT_EQ(game.Block().battime, 1500.0);
    EXPECT_EQ(game.GetItemCount(7), 1);
    EXPECT_EQ(game.GetItemCount(9), 1);
    // Item 0 is not added.
    EXPECT_EQ(game.GetItemCount(0), 0);
    // A successful Apply clears the bonus and the items, so a second Apply cannot pay them twice.
    EXPECT_TRUE(result.Applied());
    EXPECT_EQ(result.Bonus(), 0);
    EXPECT_TRUE(result.Items().empty());

    result.Load(Element(R"(<Result bonus="10"/>)"), monlev);
    // Once applied, further loads pay nothing, and neither money nor battime changes until Reset.
    EXPECT_FALSE(result.Apply(game, earnings, 1500.0));
    EXPECT_EQ(game.Money(), 1235);
    EXPECT_EQ(game.Block().battime, 1500.0);

    result.Reset(monlev);
    // After Reset, Apply succeeds again, and with no earnings and no bonus it leaves the money as
    // it was.
    EXPECT_TRUE(result.Apply(game, FixedEarnings({}), 0.0));
    EXPECT_EQ(game.Money(), 1235);
}

TEST(BattleResult, PaymentStaysInTheMoneyRange)
{
    constexpr int64_t Huge = std::numeric_limits<int64_t>::max();
    const struct {
        int32_t startMoney;
        const char* xml;
        std::map<int32_t, int64_t> earned;
        int32_t money;
    } cases[] = {
        {MaxMoney - 10, R"(<Result bonus="2000000000"/>)", {{1, Huge}}, MaxMoney},
        {100, R"(<Result bonus="-2000000000"/>)", {{0, Huge}}, 0},
        // Bonus, KO money and medical cost add up before the money is clamped.
        {0, R"(<Result bonus="-2000000000"/>)", {{1, Huge}}, 0},
        {0, R"(<Result bonus="5"/>)", {{0, 10}, {1, 20}}, 15},
    };
    for (const auto& c : cases) {
        GameData game;
        game.AddMoney(c.startMoney);
        BattleResult result;
        result.Reset(1);
        result.Load(Element(c.xml), 1);
        // The clamp applies to the final money, not to each part on its own.
        EXPECT_TRUE(result.Apply(game, FixedEarnings(c.earned), 0.0));
        EXPECT_EQ(game.Money(), c.money) << c.xml;
    }
}

} // namespace
} // namespace vorn2
