/*
 * Tests the hiring window Employ and the dismissal window Discharge, which takes Employ's planes
 * through base. Employ picks its candidate when painted, from people not yet in the roster. The
 * price is the candidate's level times empprice times emprate, capped at the largest 32-bit int.
 * Each refusal is checked to post a message key and to leave money and roster unchanged.
 */
#include "ui/party/Discharge.h"

#include "support/PartyTestSupport.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

class EmployTest : public testing::Test, protected tests::PartyFixture {
protected:
    void SetUp() override
    {
        // The accept plane spans x 16..96 and y 140..164, so a click at (50, 150) presses it.
        manager.Definitions().Read(tests::ParseXml(
            "<WindowDefine><Window name='Employ' w='300' h='180'><Plane name='accept' x='16' y='140' w='80' h='24'/>"
            "<Plane name='next' x='200' y='140' w='80' h='24'/><Plane name='money' x='100' y='100' w='100' h='20'/>"
            "</Window><Window name='Discharge' base='Employ' w='300' h='180'/></WindowDefine>"));
        manager.SetFactory([this](std::string_view kind) {
            return RefPtr<BaseWindow>(new tests::TestWindow(std::string(kind), 0, &log));
        });
        // maxstock allows two reserve members, and lock lists hero and garde, whom Discharge
        // refuses below. hero joins a party, toma the reserve.
        Game().LoadConfig(tests::ParseXml("<GameData maxpaty='8' maxmember='8' maxstock='2' lock='hero/garde'/>"));
        ASSERT_TRUE(Game().AddMember(host.world.Make("hero", "pirate", 2), true));
        // Toma is hired already, so garde is the one candidate.
        ASSERT_TRUE(Game().AddMember(host.world.Make("toma", "mage", 2), false));
        employ = new Employ();
        employ->ApplyDefinition(manager);
        manager.AddWindow(employ.Get());
        ASSERT_EQ(employ->Paint(host.Device(), manager), S_OK);
        ASSERT_EQ(employ->member.PasonName(), "garde");
        // Level 10 is fixed so the expected prices are round.
        employ->member.level = 10;
    }
    RefPtr<Employ> employ;
};

TEST_F(EmployTest, PriceIsLevelTimesEmppriceTimesEmprate)
{
    EXPECT_EQ(employ->Price(), 15000) << "10 x 1000 x 1.5";
    employ->member.level = 3;
    // 3 x 1000 x 1.5 = 4500.
    EXPECT_EQ(employ->Price(), 4500);
}

TEST_F(EmployTest, HugePricesStayWithinTheMoneyRange)
{
    struct Case {
        const char* empprice;
        const char* emprate;
        int price;
    };
    // 1e8 x 10 x 2 = 2e9 still fits, while the other large products pass 2147483647 and are capped
    // there.
    const Case cases[] = {
        {"1000", "1.5", 15000},
        {"300000000", "1.5", 2147483647}, // 3e9 x 1.5 overflows 32 bits
        {"1000", "1e9", 2147483647},
        {"100000000", "2", 2000000000},   // below the limit: exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.empprice) + " x " + c.emprate);
        // Each case reloads the config with its empprice, rewrites the candidate file with its
        // emprate and reloads the pason data, so Price sees both.
        Game().LoadConfig(tests::ParseXml(std::string("<GameData maxpaty='8' maxmember='8' maxstock='2' empprice='")
                                          + c.empprice + "'/>"));
        test::WriteText(host.world.folder, "Data/Pason/Employ.xml",
                        std::string("<Pason employ='1'><Pason name='garde' str='Garde'><Ex job='fighter' emprate='")
                            + c.emprate + "'/></Pason></Pason>");
        ASSERT_EQ(host.world.pasons.Load(), S_OK);
        EXPECT_EQ(employ->Price(), c.price);

        // Adding the difference sets the money to exactly 1500, below every case's price.
        Game().AddMoney(1500 - Game().Money());
        EXPECT_FALSE(employ->Execute());
        EXPECT_EQ(host.world.services.messages.back(), "poormoney");
        EXPECT_EQ(Game().Money(), 1500) << "a refused hire creates no money";
        EXPECT_FALSE(Game().HasMember("garde"));
    }
}

TEST_F(EmployTest, ExactMoneyHiresAndLeavesNothing)
{
    // Money equal to the 15000 price is enough; the click on accept performs the hire.
    Game().AddMoney(15000 - Game().Money());
    EXPECT_TRUE(employ->OnLeftClick(50, 150));
    EXPECT_EQ(Game().Money(), 0);
    EXPECT_TRUE(Game().HasMember("garde"));
    EXPECT_EQ(Game().FindPatyOf("garde"), -1) << "hired into the reserve";
    EXPECT_NE(manager.FindWindow("StockMember"), nullptr) << "the reserve is shown";
    EXPECT_FALSE(manager.IsOpen(employ.Get())) << "a hire closes the window";
    EXPECT_EQ(host.sounds.back(), "money");
}

TEST_F(EmployTest, RefusalsCostNothing)
{
    // One short of the 15000 price.
    Game().AddMoney(14999 - Game().Money());
    EXPECT_FALSE(employ->Execute());
    EXPECT_EQ(host.world.services.messages.back(), "poormoney");
    EXPECT_EQ(Game().Money(), 14999);

    // A full reserve refuses before the money.
    Game().AddMoney(20000);
    // With toma and third there, the reserve holds maxstock = 2 members.
    ASSERT_TRUE(Game().AddMember(host.world.Make("third", "pirate", 2), false));
    EXPECT_FALSE(employ->Execute());
    EXPECT_EQ(host.world.services.messages.back(), "stockover");
    // 14999 + 20000 would cover the price, so the refusal came from the full reserve.
    EXPECT_EQ(Game().Money(), 34999);
    EXPECT_FALSE(Game().HasMember("garde"));
    ASSERT_TRUE(Game().RemoveMember("third", true));

    // A candidate who is in the roster by now cannot join: nothing is paid.
    ASSERT_TRUE(Game().AddMember(host.world.Make("garde", "fighter", 3), false));
    EXPECT_FALSE(employ->Execute());
    EXPECT_EQ(Game().Money(), 34999);
    // hero, toma and garde are all in the roster now.
    EXPECT_FALSE(employ->NextCandidate()) << "nobody is left to hire";
}

TEST_F(EmployTest, DischargeRefusesMainAndLockedMembers)
{
    RefPtr<Discharge> discharge(new Discharge());
    discharge->ApplyDefinition(manager);
    // A name outside the roster is refused and leaves the window without a member.
    EXPECT_FALSE(discharge->SetValue(Value("garde"))) << "not in the roster";
    EXPECT_TRUE(discharge->IsEmpty());

    EXPECT_TRUE(discharge->SetValue(Value("hero")));
    EXPECT_TRUE(discharge->TestValue(Value("hero")));
    // hero is also on the lock list, yet gets "dontdischage", so that check comes before the lock
    // check.
    EXPECT_FALSE(discharge->Execute());
    EXPECT_EQ(host.world.services.messages.back(), "dontdischage");
    EXPECT_TRUE(Game().HasMember("hero"));

    MemberRecord garde = host.world.Make("garde", "fighter", 3);
    // garde joins party 0 and is on the lock list.
    ASSERT_TRUE(Game().AddMember(garde, true));
    EXPECT_TRUE(discharge->SetValue(Value("garde")));
    EXPECT_FALSE(discharge->Execute());
    EXPECT_EQ(host.world.services.messages.back(), "lockmember");
    EXPECT_TRUE(Game().HasMember("garde"));
    EXPECT_EQ(Game().FindPatyOf("garde"), 0) << "refused whole: still in its party";

    // toma is neither main nor locked, so the dismissal goes through and removes it from the
    // roster.
    EXPECT_TRUE(discharge->SetValue(Value("toma")));
    EXPECT_TRUE(discharge->Execute());
    EXPECT_FALSE(Game().HasMember("toma"));
}

} // namespace
} // namespace vorn2
