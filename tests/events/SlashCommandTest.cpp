/*
 * Tests slash commands run through an event host. The text is split on slashes into a group, a
 * sub-command and further tokens, and a token starting with = is replaced by a game variable. The
 * command then goes to a registered handler in the data or param group. Handlers answer true or
 * false, and param handlers write their result into a named variable. SlashHost joins a real
 * EventEngine to table-built game data and can hand battle questions to FakeSlashBattle; without
 * one they go to EventHost's own BattleFacts. ParseIntHex is tested at the end.
 */
#include "data/TableTestSupport.h"
#include "events/EventEngine.h"
#include "events/EventHost.h"
#include "events/SlashBattle.h"
#include "events/SlashCommand.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vorn2::test {
namespace {

// A battle with the units, result and sides a test puts in.
class FakeSlashBattle : public SlashBattle {
public:
    // One unit the fake battle reports; a skill missing from the map reads as level 0.
    struct Unit {
        float x = 0.0f;
        float y = 0.0f;
        float facing = 0.0f;
        MemberRecord record;
        std::map<std::string, int, std::less<>> skills;
    };

    // With nothing selected the name is empty and the answer is false.
    bool SelectedUnitName(std::string& name) override
    {
        name = selected;
        return !selected.empty();
    }
    bool UnitPlacement(std::string_view name, float& x, float& y, float& facing) override
    {
        const Unit* unit = Find(name);
        if (!unit)
            return false;
        x = unit->x;
        y = unit->y;
        facing = unit->facing;
        return true;
    }
    bool UnitMember(std::string_view name, MemberRecord& record) override
    {
        const Unit* unit = Find(name);
        if (unit)
            record = unit->record;
        return unit != nullptr;
    }
    // Only an unknown unit fails; a known unit with an unknown skill succeeds at level 0.
    bool UnitSkillLevel(std::string_view name, std::string_view skill, int& level) override
    {
        const Unit* unit = Find(name);
        if (!unit)
            return false;
        auto found = unit->skills.find(skill);
        level = found == unit->skills.end() ? 0 : found->second;
        return true;
    }
    // Only "time" and "combo" give values, a double and a 32-bit integer. This lets tests see how
    // each kind is written into a variable: 1234.5 and 7.
    bool ResultValue(std::string_view word, Value& value) override
    {
        if (word == "time")
            value = Value(1234.5);
        else if (word == "combo")
            value = Value(int32_t{7});
        else
            return false;
        return true;
    }
    // Only the pair enemy/live answers, always with 3.
    bool SideCount(std::string_view side, std::string_view which, int& count) override
    {
        if (side != "enemy" || which != "live")
            return false;
        count = 3;
        return true;
    }

    const Unit* Find(std::string_view name) const
    {
        auto found = units.find(name);
        return found == units.end() ? nullptr : &found->second;
    }

    std::string selected;
    // The transparent std::less<> lets find take a string_view directly.
    std::map<std::string, Unit, std::less<>> units;
};

class SlashHost : public EventHost {
public:
    explicit SlashHost(GameData& game) : game(game), engine(this) {}

    EventEngine& Events() override { return engine; }
    GameData& Game() override { return game; }
    XmlNode GetDocument(std::string_view) override { return XmlNode(); }
    void ResyncClock() override {}
    int BlockingWindowCount() override { return 0; }
    bool SetMode(int) override { return false; }
    bool IsRollBelow(int) override { return false; }
    double Now() override { return now; }
    // Without a fake battle, battle questions fall to EventHost's default. The no-battle cases
    // show those questions fail.
    SlashBattle& BattleFacts() override { return battle ? *battle : EventHost::BattleFacts(); }

    GameData& game;
    EventEngine engine;
    double now = 0.0;
    SlashBattle* battle = nullptr;
};

class SlashCommandTest : public ::testing::Test {
protected:
    SlashCommandTest() : game(*world.game), host(game) {}

    bool Run(const std::string& text) { return host.RunSlashCommand(text); }
    void Hire(const char* pason, bool inPaty = false)
    {
        ASSERT_TRUE(game.AddMember(world.Make(pason, "fighter", 5), inPaty)) << pason;
    }
    // Subtracts 100 before adding count. Counts left by earlier cases, all well below 100,
    // therefore do not add to the new one.
    void Hold(int id, int count)
    {
        game.AddItem(id, -100);
        if (count > 0)
            game.AddItem(id, count);
    }
    std::string Variable(const char* name) { return game.GetVariable(name).AsText(); }
    // Ids come in the inventory's own order, which the tests compare with ascending lists.
    std::vector<int> Held() const
    {
        std::vector<int> ids;
        for (const auto& [id, entry] : game.Inventory())
            ids.push_back(id);
        return ids;
    }

    TableWorld world;
    GameData& game;
    SlashHost host;
};

TEST_F(SlashCommandTest, DispatchNeedsARegisteredGroupAndSubCommand)
{
    // Refused in turn: empty text, a lone slash, an unregistered group, a group with no
    // sub-command, an unknown sub-command, a group spelled with a capital, and param alone.
    for (const char* text : {"", "/", "window/show/Money", "data", "data/unknown", "Data/have/1", "param"})
        EXPECT_FALSE(Run(text)) << '"' << text << '"';
    EXPECT_TRUE(Run("data/have/1")) << "no count: always true";
}

TEST_F(SlashCommandTest, VariablesAreExpandedTokenByTokenBeforeDispatch)
{
    std::vector<std::string> seen;
    // The probe records tokens 1 to 3 so expansion can be seen directly. Requiring exactly four
    // tokens shows that an expanded North/Gate is not split again.
    host.engine.Slash().Register("probe", [&seen](const SlashCommand& command, EventHost&) {
        seen.assign({command.At(1), command.At(2), command.At(3)});
        return command.Count() == 4;
    });
    game.ApplyOperator("house", "", "North/Gate");
    game.ApplyOperator("verb", "", "move");
    EXPECT_TRUE(Run("probe/=verb/=house/=missing"));
    EXPECT_EQ(seen, (std::vector<std::string>{"move", "North/Gate", ""}))
        << "a variable fills one token, slashes and all; an unknown one is empty";
    EXPECT_TRUE(Run("probe/=/x/y"));
    EXPECT_EQ(seen[0], "=") << "a lone = names nothing";

    // With 5 of item 12 held, =item gives id 12, so a count of 5 passes and 6 fails. The =both
    // variable becomes one token, 12/30, so the command has no separate count token.
    Hold(12, 5);
    game.ApplyOperator("item", "", "12");
    game.ApplyOperator("both", "", "12/30");
    EXPECT_TRUE(Run("data/have/=item/5"));
    EXPECT_FALSE(Run("data/have/=item/6"));
    EXPECT_TRUE(Run("data/have/=both")) << "the count inside the variable is not a token";
}

TEST_F(SlashCommandTest, DataCommands)
{
    Hire("hero");
    Hire("rival");
    struct Case {
        int held; // count of item 12 before the command
        const char* command;
        bool answer;
    };
    // Each row first sets the count of item 12. The have command needs at least the count: 5
    // against 3 is true, 2 against 3 false, 5 against 5 true. With no count it is true even
    // holding 0. With two hired, maxmember/0 fails and maxmember/3 passes. A deleteitem with no
    // id, or an empty one, fails.
    const Case cases[] = {
        {5, "data/have/12/3", true},   {2, "data/have/12/3", false}, {0, "data/have/12", true},
        {0, "data/have/12/1", false},  {5, "data/have/12/5", true},  {5, "data/member/hero", true},
        {5, "data/member/toma", false}, {5, "data/maxmember/0", false}, {5, "data/maxmember/3", true},
        {5, "data/deleteitem", false},  {5, "data/deleteitem/", false},
    };
    for (const Case& c : cases) {
        Hold(12, c.held);
        EXPECT_EQ(Run(c.command), c.answer) << c.command << " holding " << c.held;
    }

    // Moves rival to the ex party. While rival is unviewed, member answers false; review brings
    // rival back, and delete removes rival again.
    EXPECT_TRUE(Run("data/changepaty/rival/ex"));
    EXPECT_EQ(game.ExParty().Count(), 1);
    EXPECT_TRUE(Run("data/unview/rival"));
    EXPECT_FALSE(Run("data/member/rival"));
    EXPECT_TRUE(Run("data/review/rival"));
    EXPECT_TRUE(Run("data/member/rival"));
    EXPECT_TRUE(Run("data/delete/rival"));
    EXPECT_FALSE(Run("data/member/rival"));
}

TEST_F(SlashCommandTest, DeleteItemsByIdAndByType)
{
    // Gives 2 each of ids 1, 3, 10, 12 and 20.
    auto holdAll = [this] {
        for (int id : {1, 3, 10, 12, 20})
            Hold(id, 2);
    };
    holdAll();
    // Ids 1 and 12 go; 99 is not held and is passed over, and the command still answers true.
    EXPECT_TRUE(Run("data/deleteitem/1/12/99"));
    EXPECT_EQ(Held(), (std::vector<int>{3, 10, 20}));

    holdAll();
    // The Wepon category covers ids 1 and 3 in this table, leaving 10, 12 and 20.
    EXPECT_TRUE(Run("data/deleteitemtype/Wepon"));
    EXPECT_EQ(Held(), (std::vector<int>{10, 12, 20}));
    EXPECT_FALSE(Run("data/deleteitemtype/Wepon")) << "nothing left of the type";
    EXPECT_FALSE(Run("data/deleteitemtype/Sword")) << "not a category";
    EXPECT_FALSE(Run("data/deleteitemtype/"));
    EXPECT_EQ(Held(), (std::vector<int>{10, 12, 20}));
    EXPECT_TRUE(Run("data/deleteitemtype/All"));
    EXPECT_TRUE(Held().empty());
    EXPECT_FALSE(Run("data/deleteitemtype/All")) << "nothing to remove";
}

TEST_F(SlashCommandTest, RandomChoice)
{
    // rnd needs at least one choice after the variable name.
    EXPECT_FALSE(Run("param/rnd/v"));
    EXPECT_FALSE(Run("param/rnd"));

    // Reseeding with 11 twice shows whether the command draws a number. With one choice, the next
    // Random() still equals the first value drawn after seeding.
    SeedRandom(11);
    const int next = Random();
    SeedRandom(11);
    EXPECT_TRUE(Run("param/rnd/v/only"));
    EXPECT_EQ(Variable("v"), "only");
    EXPECT_EQ(Random(), next) << "one choice draws no number";

    std::map<std::string, int> seen;
    // 300 draws over three choices average 100 each. Requiring each count above 60 catches a
    // choice that is seldom or never picked, with room left for chance.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(Run("param/rnd/v/a/b/c"));
        ++seen[Variable("v")];
    }
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& [choice, count] : seen)
        EXPECT_GT(count, 60) << choice;
}

TEST_F(SlashCommandTest, ParamQueriesWithoutABattle)
{
    Hire("hero");
    Hire("rival");
    // Only hero joins party 0; rival was hired outside the party. So leader/0 is hero and
    // patycount is 1.
    ASSERT_TRUE(Run("data/changepaty/hero/0"));
    game.ApplyOperator("v", "", "kept");
    struct Case {
        const char* command;
        bool answer;
        const char* stored; // the variable v afterwards
    };
    // Rows run in order and v carries over, so a failed command shows the previous value. Battle
    // queries fail here and leave "kept". Item 12's type is written as R and item 1's as S. An
    // unknown member field answers true with empty text. leader/ex fails while the ex party is
    // empty.
    const Case cases[] = {
        {"param/selchar/v", false, "kept"},
        {"param/batpos/v/hero", false, "kept"},
        {"param/batresult/v/combo", false, "kept"},
        {"param/batcount/v/enemy/live", false, "kept"},
        {"param/itemname/v/12", true, "robe12"},
        {"param/itemtype/v/12", true, "R"},
        {"param/itemtype/v/1", true, "S"},
        {"param/member/v/hero/level", true, "5"},
        {"param/member/v/hero/job", true, "fighter"},
        {"param/member/v/hero/unknown", true, ""},
        {"param/member/v/toma/level", false, ""},
        {"param/leader/v/0", true, "hero"},
        {"param/leader/v/7", false, "hero"},
        {"param/leader/v/ex", false, "hero"},
        {"param/skilllev/v/hero/NoSuchSkill", true, "0"},
        {"param/skilllev/v/nobody/Slash", false, "0"},
        {"param/patycount/v", true, "1"},
        {"param/korank/v/99", false, "1"},
        {"param/unknown/v", false, "1"},
        {"param/patycount", false, "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
        EXPECT_EQ(Variable("v"), c.stored) << c.command;
    }

    // Once rival is in the ex party, leader/ex answers with rival.
    ASSERT_TRUE(Run("data/changepaty/rival/ex"));
    EXPECT_TRUE(Run("param/leader/v/ex"));
    EXPECT_EQ(Variable("v"), "rival");

    // nowtime stores the host's Now() as a double.
    host.now = 65432.0;
    EXPECT_TRUE(Run("param/nowtime/t"));
    EXPECT_EQ(game.GetVariable("t").AsDouble(), 65432.0);
}

TEST_F(SlashCommandTest, ParamQueriesAskTheBattleFirst)
{
    Hire("hero", true);
    FakeSlashBattle battle;
    host.battle = &battle;
    // The fake hero copies the game's record and is then raised to level 9. Reading 9 rather than
    // the hired 5 shows the battle is asked before the game.
    FakeSlashBattle::Unit& hero = battle.units["hero"];
    hero = {100.5f, 20.0f, 0.5f, {}, {{"Slash", 3}}};
    ASSERT_TRUE(game.GetMember("hero", hero.record));
    hero.record.level = 9;

    struct Case {
        const char* command;
        bool answer;
        const char* stored;
    };
    // batpos writes x, y and facing with three decimals, joined by slashes. v has not been set in
    // this test, so the failed selchar leaves it empty.
    const Case cases[] = {
        {"param/selchar/v", false, ""},
        {"param/batpos/v/hero", true, "100.500/20.000/0.500"},
        {"param/batpos/v/ghost", false, "100.500/20.000/0.500"},
        {"param/member/v/hero/level", true, "9"},
        {"param/skilllev/v/hero/Slash", true, "3"},
        {"param/skilllev/v/hero/Fire", true, "0"},
        {"param/batresult/v/combo", true, "7"},
        {"param/batresult/v/time", true, "1234.5"},
        {"param/batresult/v/other", false, "1234.5"},
        {"param/batcount/v/enemy/live", true, "3"},
        {"param/batcount/v/enemy/many", false, "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer) << c.command;
        EXPECT_EQ(Variable("v"), c.stored) << c.command;
    }

    game.ApplyOperator("alias", "", "Bob");
    // The selected name is itself text beginning with =, so it is expanded through alias to Bob.
    battle.selected = "=alias";
    EXPECT_TRUE(Run("param/selchar/v"));
    EXPECT_EQ(Variable("v"), "Bob") << "a stored text naming a variable is expanded once more";
}

// A 0x or 0X prefix reads hex; anything else reads decimal up to the first non-digit, so 12ab
// gives 12. Empty text and a bare 0x give 0. 0xFF000000 comes back as the int -16777216.
TEST(ParseIntHexTest, HexadecimalOnlyAfterTheMark)
{
    const std::pair<const char*, int> cases[] = {
        {"0x1F", 31}, {"0XfF", 255}, {"12ab", 12}, {"", 0}, {"0x", 0}, {"-7", -7}, {"0xFF000000", -16777216},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseIntHex(text), value) << text;
}

} // namespace
} // namespace vorn2::test
