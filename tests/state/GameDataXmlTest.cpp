/*
 * Exercises the XML side of GameData: the global flag file read by Start, the config element, and
 * UserData elements that add money, items, stage and battle results. It also covers the variable
 * hook that VarXmlNode reads through. Element parses a literal and fails the test if the parse
 * does not return S_OK. Files live in a temporary game folder.
 */
#include "state/GameData.h"
#include "state/StateServices.h"

#include <gtest/gtest.h>

#include "tests/state/StateTestSupport.h"
#include "xml/XmlNode.h"

namespace vorn2 {
namespace {

XmlNode Element(const char* xml)
{
    XmlNode node;
    EXPECT_EQ(node.LoadXml(xml), S_OK) << xml;
    return node;
}

std::vector<uint8_t> Text(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(GameDataXml, StartDeclaresTheGlobalFlags)
{
    test::TempGameFolder folder;
    // Only Flg elements are read, and a repeated name keeps its first number. Numbers of 0 or
    // below and empty names declare nothing, so "zero", "negative" and "other" become transient
    // when set.
    folder.Write("System/GlobalFlg.xml", Text(R"(<Flags>
        <Flg no="10" name="gate"/>
        <Flg no="12" name="gate"/>
        <Flg no="0" name="zero"/>
        <Flg no="5" name=""/>
        <Flg no="-3" name="negative"/>
        <Other no="6" name="other"/>
        <Flg no="2047" name="last"/>
    </Flags>)"));
    GameData data;
    const int32_t counter = data.ChangeCount();
    EXPECT_EQ(data.Start(), 0);
    // Start counts as a change.
    EXPECT_GT(data.ChangeCount(), counter);
    for (const char* name : {"gate", "zero", "negative", "other", "last"})
        ASSERT_TRUE(data.SetFlag(name, true)) << name;
    // Flag 10 is bit 2 of byte 1 (10 = 1 × 8 + 2), which gives 0x04; flag 2047 is bit 7 of byte
    // 255, which gives 0x80.
    EXPECT_EQ(data.Block().flags[1], 0x04) << "gate keeps its first number, 10";
    EXPECT_EQ(data.Block().flags[255], 0x80);
    EXPECT_EQ(data.Block().flags[0], 0);
    // Clears only the undeclared flags; the declared ones survive.
    data.ClearTransientFlags();
    EXPECT_TRUE(data.TestFlags("gate/last", true));
    EXPECT_TRUE(data.TestFlags("zero/negative/other", false));

    ASSERT_EQ(data.Save("Save/File00.Dat"), S_OK);
    // Byte 1 of the flag block is file byte 41, so the block starts 40 bytes into the save.
    EXPECT_EQ(folder.Read("Save/File00.Dat").at(41), 0x04);
}

TEST(GameDataXml, MissingFlagFileLeavesEveryFlagTransient)
{
    test::TempGameFolder folder;
    GameData data;
    // With no flag file, loading fails but Start still succeeds. Every name then becomes
    // transient, so "gate" leaves byte 1 clear.
    EXPECT_LT(data.LoadGlobalFlags(), 0);
    EXPECT_EQ(data.Start(), 0);
    EXPECT_TRUE(data.SetFlag("gate", true));
    EXPECT_EQ(data.Block().flags[1], 0);
}

TEST(GameDataXml, ConfigFallsBackToDefaults)
{
    struct Case {
        const char* xml;
        GameSettings expected;
    };
    // maxpaty -1 and maxstock 0 are refused and keep their defaults, while maxmember 4 and
    // empprice 250 are taken.
    const Case cases[] = {
        {R"(<GameData/>)", {1, "E", 8, 8, 20, 1000, ""}},
        {R"(<GameData money="G" maxpaty="-1" maxmember="4" maxstock="0" empprice="250"/>)",
            {1, "G", 4, 8, 20, 250, ""}},
    };
    for (const Case& c : cases) {
        GameData data;
        EXPECT_TRUE(data.LoadConfig(Element(c.xml)));
        const GameSettings& s = data.Settings();
        EXPECT_EQ(s.moneyLabel, c.expected.moneyLabel);
        EXPECT_EQ(s.maxmember, c.expected.maxmember);
        EXPECT_EQ(s.maxpaty, c.expected.maxpaty);
        EXPECT_EQ(s.maxstock, c.expected.maxstock);
        EXPECT_EQ(s.empprice, c.expected.empprice);
    }
    GameData data;
    // lock is a slash-separated list of names matched whole, so "Her" is not locked.
    data.LoadConfig(Element(R"(<GameData lock="Hero/Sage"/>)"));
    EXPECT_TRUE(data.IsLocked("Hero"));
    EXPECT_TRUE(data.IsLocked("Sage"));
    EXPECT_FALSE(data.IsLocked("Her"));
}

TEST(GameDataXml, UserDataAddsMoneyItemsAndStage)
{
    GameData data;
    // With the hook installed, VarXmlNode replaces an attribute starting with "=" by the named
    // variable's value, and that value can expand again.
    data.InstallVariableExpansion();
    data.ApplyOperator("reward", "", "40");
    data.ApplyOperator("pointer", "", "=reward");
    data.ApplyOperator("gift", "", "12abc");
    const int32_t counter = data.ChangeCount();
    // "=pointer" expands to "=reward" and then to "40". " -30 coins" reads its leading -30, and
    // "none" adds nothing. "=gift" reads item 12 from "12abc", item 7 is added, and item 0 is
    // skipped.
    const XmlNode userData = Element(R"(<UserData money="100" monlev="10" stage="Act 2">
        <Get money="=pointer"/>
        <Get money=" -30 coins" item="=gift"/>
        <Get item="7"/>
        <Get money="none" item="0"/>
    </UserData>)");
    EXPECT_TRUE(data.ApplyUserData(VarXmlNode(userData)));
    EXPECT_EQ(data.Money(), 110) << "100, then 40 through two expansions, then -30";
    EXPECT_EQ(data.GetItemCount(12), 1);
    EXPECT_EQ(data.GetItemCount(7), 1);
    EXPECT_EQ(data.Inventory().size(), 2u);
    EXPECT_EQ(data.Settings().monlev, 10);
    EXPECT_EQ(data.Stage(), "Act 2");
    EXPECT_GT(data.ChangeCount(), counter);

    // A zero monlev and an empty stage are ignored, keeping the earlier values.
    EXPECT_TRUE(data.ApplyUserData(Element(R"(<UserData monlev="0" stage=""/>)")));
    EXPECT_EQ(data.Settings().monlev, 10);
    EXPECT_EQ(data.Stage(), "Act 2");
}

// Counts what "Get result" asks of the battle.
class ResultServices : public StateServices {
public:
    // Runs once for each result the element applies; the recorded money shows when it ran.
    bool ApplyBattleResult(GameData& game) override
    {
        applied.push_back(game.Money());
        return true;
    }

    std::vector<int32_t> applied; // the money when each result was applied
};

TEST(GameDataXml, GetResultCommitsTheBattleResultAfterTheMoney)
{
    ResultServices services;
    GameData data(&services);
    const XmlNode userData = Element(R"(<UserData>
        <Get result="1"/>
        <Get result="0" money="5"/>
        <Get money="7" result="-2"/>
        <Get item="3"/>
    </UserData>)");
    EXPECT_TRUE(data.ApplyUserData(userData));
    // result="1" fires at money 0. result="0" does not fire, though its 5 is still added.
    // result="-2" fires after its own 7 is added, at 12. So any nonzero result applies, after that
    // element's money.
    EXPECT_EQ(services.applied, (std::vector<int32_t>{0, 12}));

    GameData alone;
    EXPECT_TRUE(alone.ApplyUserData(userData)) << "without a battle the element still answers true";
    EXPECT_EQ(alone.Money(), 12);
}

TEST(GameDataXml, EventElementsReadTheInstalledGameVariables)
{
    const XmlNode element = Element(R"(<Param val="=_money" other="=" plain="x" missing="=nothing"/>)");
    {
        GameData data;
        data.InstallVariableExpansion();
        data.AddMoney(120);
        VarXmlNode node(element);
        // "=_money" reads the game's money; a lone "=" stays as written, and an unknown name gives
        // empty text.
        EXPECT_EQ(node.GetAttrInt("val"), 120);
        EXPECT_EQ(node.GetAttr("other"), "=");
        EXPECT_EQ(node.GetAttr("plain"), "x");
        EXPECT_EQ(node.GetAttr("missing"), "");
        EXPECT_EQ(element.GetAttr("val"), "=_money") << "a plain node reads the document as written";
    }
    // Destroying the game data removes the hook, so the attribute reads raw again.
    EXPECT_EQ(VarXmlNode(element).GetAttr("val"), "=_money") << "the hook leaves with its game data";
}

} // namespace
} // namespace vorn2
