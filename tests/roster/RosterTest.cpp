/*
 * Checks how GameData keeps its roster and parties through moves, hires, locks, hiding, item use,
 * dismissals, saving and loading, and XML user data. It also checks how MemberEdit and MemberInfo
 * work on top of the roster. Refusals show up in the services' message list and item returns in
 * the inventory counts, and many cases compare the state after a refused call with the state
 * before it. The fixture hires level-5 fighters and reads parties back as lists of names.
 */
#include <gtest/gtest.h>

#include "roster/MemberEdit.h"
#include "roster/MemberInfo.h"
#include <functional>

#include "data/TableTestSupport.h"

namespace vorn2::test {
namespace {

using Names = std::vector<std::string>;

class RosterTest : public ::testing::Test {
protected:
    // game refers into world, which is declared before it and so is constructed first; reordering
    // the two members would bind the reference before world exists.
    RosterTest() : game(*world.game) {}

    // An ASSERT in a void helper ends only the helper on failure; the calling test goes on.
    void Hire(const char* pason, bool inPaty = false)
    {
        ASSERT_TRUE(game.AddMember(world.Make(pason, "fighter", 5), inPaty)) << pason;
    }
    Names Paty(int index) const
    {
        PatyRecord paty;
        Names names;
        // An index GetPaty rejects yields an empty list, so the ex party and missing parties are
        // read through the same helper.
        if (game.GetPaty(index, paty)) {
            for (int i = 0; i < paty.Count(); ++i)
                names.emplace_back(paty.slots[static_cast<size_t>(i)].Name());
        }
        return names;
    }
    std::vector<Names> Parties() const
    {
        std::vector<Names> all;
        for (size_t i = 0; i < game.Parties().size(); ++i)
            all.push_back(Paty(static_cast<int>(i)));
        return all;
    }
    Names& Messages() { return world.services.messages; }

    TableWorld world;
    GameData& game;
};

// Index 6 lies past the last of three parties, so the move opens a new party at the end instead of
// creating party 6.
TEST_F(RosterTest, MovesBetweenParties)
{
    for (const char* name : {"hero", "rival", "third", "garde"})
        Hire(name);
    ASSERT_TRUE(game.MoveMemberToPaty("rival", 0, -1));
    ASSERT_TRUE(game.MoveMemberToPaty("third", 1, -1));
    ASSERT_TRUE(game.MoveMemberToPaty("garde", 2, -1));
    ASSERT_TRUE(game.MoveMemberToPaty("toma", 0, -1) == false) << "not in the roster";

    ASSERT_TRUE(game.MoveMemberToPaty("hero", 6, -1));
    EXPECT_EQ(Parties(), (std::vector<Names>{{"rival"}, {"third"}, {"garde"}, {"hero"}})) << "index 6 makes party 3";

    // Moving third into party 2 at position 0 empties party 1, which is erased, so the old party 2
    // becomes party 1 with third leading.
    ASSERT_TRUE(game.MoveMemberToPaty("third", 2, 0)) << "hero is locked but third is not";
    EXPECT_EQ(Parties(), (std::vector<Names>{{"rival"}, {"third", "garde"}, {"hero"}}))
        << "the emptied party 1 is erased and the later ones move down";
    EXPECT_EQ(game.FindPatyOf("third"), 1);

    // A locked member cannot change party. The move fails with "lockmember" and hero stays in
    // party 2, while moving within party 2 is allowed.
    EXPECT_FALSE(game.MoveMemberToPaty("hero", 0, -1));
    EXPECT_EQ(Messages(), Names{"lockmember"});
    EXPECT_EQ(Paty(2), Names{"hero"});
    EXPECT_TRUE(game.MoveMemberToPaty("hero", 2, -1)) << "a locked member may move inside its party";

    // 8 is past maxpaty and -2 is no index. All four members are in parties, so none is left in
    // stock.
    EXPECT_FALSE(game.MoveMemberToPaty("rival", 8, -1)) << "past maxpaty";
    EXPECT_FALSE(game.MoveMemberToPaty("rival", -2, -1));
    EXPECT_EQ(game.CountStockMembers(), 0);

    // GetLeaderOrMember returns the leader of the named member's party. GetPatyMember reads by
    // party and slot and fails past the party's two members.
    MemberRecord leader;
    ASSERT_TRUE(game.GetLeaderOrMember("garde", leader));
    EXPECT_EQ(leader.PasonName(), "third");
    ASSERT_TRUE(game.GetPatyMember(1, 1, leader));
    EXPECT_EQ(leader.PasonName(), "garde");
    EXPECT_FALSE(game.GetPatyMember(1, 2, leader));
}

// With one member per party and two parties, a hire with inpaty joins both the ex party and the
// first party with room. When the ex party is full the hire still gets a party, but "memberover"
// is posted. When no party is free, the member is only hired into stock.
TEST_F(RosterTest, CapacityRefusals)
{
    ASSERT_TRUE(game.SetMaxMember(1));
    ASSERT_TRUE(game.SetMaxPaty(2));
    Hire("rival", true);
    EXPECT_EQ(Paty(ExPatyIndex), Names{"rival"});
    EXPECT_EQ(Paty(0), Names{"rival"}) << "inpaty: the ex party and the first party with room";
    Hire("third", true);
    EXPECT_EQ(Messages(), Names{"memberover"}) << "the ex party is full";
    EXPECT_EQ(Paty(1), Names{"third"});
    EXPECT_EQ(game.FindFreePaty(), -1);
    Hire("garde", true);
    EXPECT_EQ(game.Parties().size(), 2u) << "no free party: nothing happens";
    EXPECT_EQ(game.CountStockMembers(), 1);

    Messages().clear();
    // garde cannot join party 0, which already holds its one member, but rival, already in that
    // party, may move there.
    EXPECT_FALSE(game.MoveMemberToPaty("garde", 0, -1));
    EXPECT_EQ(Messages(), Names{"memberover"});
    EXPECT_TRUE(game.MoveMemberToPaty("rival", 0, -1)) << "already there: a move, not an addition";
}

// hero is equipped before the refusals, so each refusal can be shown to leave the weapon, the
// parties, the ex party and the inventory as they were.
TEST_F(RosterTest, LockedMembersStayInTheirParties)
{
    Hire("hero", true);
    Hire("rival", true);
    game.AddItem(1, 1);
    ASSERT_TRUE(game.UseItem("hero", {Wepon, 1}));
    const std::vector<Names> parties = Parties();
    const auto inventory = game.Inventory();

    struct Case {
        const char* what;
        std::function<bool()> action;
    };
    const Case refused[] = {
        {"leave a party", [&] { return game.RemoveFromPaty("hero", 0, false); }},
        {"dismissal", [&] { return game.RemoveMember("hero", false); }},
        {"hiding", [&] { return game.HideMember("hero", false); }},
    };
    for (const Case& c : refused) {
        Messages().clear();
        EXPECT_FALSE(c.action()) << c.what;
        EXPECT_EQ(Messages(), Names{"lockmember"}) << c.what;
        EXPECT_TRUE(game.HasMember("hero")) << c.what;
        EXPECT_EQ(Parties(), parties) << c.what;
        EXPECT_EQ(Paty(ExPatyIndex), (Names{"hero", "rival"})) << c.what;
        EXPECT_EQ(game.Inventory(), inventory) << c.what;
    }

    // Passing true dismisses the locked member without a message, takes it out of every party and
    // returns its weapon to stock.
    Messages().clear();
    EXPECT_TRUE(game.RemoveMember("hero", true));
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(game.HasMember("hero"));
    EXPECT_EQ(Paty(ExPatyIndex), Names{"rival"});
    EXPECT_EQ(Paty(0), Names{"rival"});
    EXPECT_EQ(game.GetItemCount(1), 1) << "the weapon went back";

    // Rehired outside any party, hero can be hidden.
    ASSERT_TRUE(game.AddMember(world.Make("hero", "fighter", 1), false));
    EXPECT_TRUE(game.HideMember("hero", false)) << "a locked member in no party may go";
    EXPECT_TRUE(Messages().empty());
}

// Hiding takes rival out of the roster and out of all parties, keeping its record with the
// equipment; a second hide fails. Showing fails while the same person is in the roster again.
// After that member is dismissed, showing brings back the hidden record with body 10.
TEST_F(RosterTest, HidingAndShowing)
{
    Hire("rival", true);
    game.AddItem(10, 1);
    ASSERT_TRUE(game.UseItem("rival", {Body, 10}));
    ASSERT_TRUE(game.HideMember("rival", false));
    EXPECT_FALSE(game.HasMember("rival"));
    EXPECT_TRUE(Parties().empty());
    EXPECT_EQ(game.HiddenMembers().begin()->second.body.id, 10) << "equipment stays on the hidden record";
    EXPECT_FALSE(game.HideMember("rival", false));

    Hire("rival");
    EXPECT_FALSE(game.ShowMember("rival")) << "hired again meanwhile";
    EXPECT_EQ(game.HiddenMembers().size(), 1u);
    ASSERT_TRUE(game.RemoveMember("rival", false));
    EXPECT_TRUE(game.ShowMember("rival"));
    EXPECT_TRUE(game.HiddenMembers().empty());
    MemberRecord back;
    ASSERT_TRUE(game.GetMember("rival", back));
    EXPECT_EQ(back.body.id, 10);
    EXPECT_FALSE(game.ShowMember("nobody"));
}

TEST_F(RosterTest, UsingItems)
{
    ASSERT_TRUE(game.AddMember(world.Make("rival", "alchemist", 5), false));
    Hire("third");
    game.AddItem(1, 1);
    game.AddItem(4, 2);
    game.AddItem(3, 1);
    game.AddItem(20, 1);
    game.AddItem(24, 1);
    game.AddItem(30, 1);
    game.AddItem(10, 1);
    struct Case {
        const char* what;
        ItemRef ref;
        bool answer;
        const char* message;
        std::function<void(const MemberRecord&)> check;
    };
    // The cases run in order on the same member, each starting from the state the one before left.
    // The second case swaps the first case's weapon 1 for weapon 4, and the last empties the body
    // slot the case before filled. The slot comes from the item table, not from the kind in the
    // reference, so {Body, 4} fills the weapon slot.
    const Case cases[] = {
        {"equip a weapon", {Wepon, 1}, true, "", [&](const MemberRecord& m) {
             EXPECT_EQ(m.wep, (ItemRef{Wepon, 1}));
             EXPECT_EQ(game.GetItemCount(1), 0);
         }},
        {"the kind comes from the table", {Body, 4}, true, "", [&](const MemberRecord& m) {
             EXPECT_EQ(m.wep, (ItemRef{Wepon, 4}));
             EXPECT_EQ(m.body.id, 0);
             EXPECT_EQ(game.GetItemCount(1), 1) << "the old weapon went back";
             EXPECT_EQ(game.GetItemCount(4), 1);
         }},
        {"not allowed for the member", {Wepon, 3}, false, "dontequip", nullptr},
        {"not held", {Wepon, 6}, false, "", nullptr},
        {"an event item", {Pow, 30}, false, "", nullptr},
        {"no kind", {0, 0}, false, "", nullptr},
        {"negative kind", {-1, 0}, false, "", nullptr},
        {"a growth item", {Pow, 20}, true, "", [&](const MemberRecord& m) {
             EXPECT_EQ(m.bonus[0], 5.0f);
             EXPECT_EQ(game.GetItemCount(20), 0);
         }},
        {"equip body", {Body, 10}, true, "", [&](const MemberRecord& m) { EXPECT_EQ(m.body.id, 10); }},
        {"id 0 empties the slot", {Body, 0}, true, "", [&](const MemberRecord& m) {
             EXPECT_EQ(m.body, (ItemRef{Body, 0}));
             EXPECT_EQ(game.GetItemCount(10), 1);
         }},
    };
    for (const Case& c : cases) {
        Messages().clear();
        world.services.sounds.clear();
        const auto inventory = game.Inventory();
        // Only a held item the member may not equip posts "dontequip". Unheld items, event items
        // and references with a zero or negative kind fail silently. Every success plays
        // "useitem", and every failure keeps the inventory.
        EXPECT_EQ(game.UseItem("rival", c.ref), c.answer) << c.what;
        EXPECT_EQ(Messages(), c.message[0] ? Names{c.message} : Names{}) << c.what;
        EXPECT_EQ(world.services.sounds, c.answer ? Names{"useitem"} : Names{}) << c.what;
        if (!c.answer) {
            EXPECT_EQ(game.Inventory(), inventory) << c.what;
        }
        MemberRecord m;
        ASSERT_TRUE(game.GetMember("rival", m));
        if (c.check)
            c.check(m);
    }
    MemberRecord m;
    ASSERT_TRUE(game.GetMember("rival", m));
    // At level 1 the lev growth item fails and is not used up. An unknown member fails, and third,
    // a fighter, gets "dontequip" for item 24.
    m.level = 1;
    ASSERT_TRUE(game.StoreMember(m));
    EXPECT_FALSE(game.UseItem("rival", {Pow, 24})) << "pow/lev at level 1";
    EXPECT_EQ(game.GetItemCount(24), 1) << "a failed growth item is kept";
    EXPECT_FALSE(game.UseItem("nobody", {Wepon, 1}));
    Messages().clear();
    EXPECT_FALSE(game.UseItem("third", {Pow, 24})) << "a growth item needs its type among the member's";
    EXPECT_EQ(Messages(), Names{"dontequip"});
}

// An item going back to a stock of 99 would be lost: equipping over it and
// dismissing its wearer are refused.
TEST_F(RosterTest, FullStockRefusesTheReturnedItem)
{
    // rival wears weapon 1 while the stock of item 1 is at 99. Every path that would return weapon
    // 1 (equipping weapon 4, taking the weapon off, dismissal) is refused with "stockover" and
    // changes nothing.
    MemberRecord m = world.Make("rival", "fighter", 5);
    m.wep = {Wepon, 1};
    m.body = {Body, 10};
    ASSERT_TRUE(game.AddMember(m, false));
    game.AddItem(1, 99);
    game.AddItem(4, 1);
    const auto inventory = game.Inventory();

    EXPECT_FALSE(game.UseItem("rival", {Wepon, 4}));
    EXPECT_FALSE(game.UseItem("rival", {Wepon, 0})) << "taking the weapon off returns it too";
    EXPECT_FALSE(game.RemoveMember("rival", false));
    EXPECT_EQ(Messages(), (Names{"stockover", "stockover", "stockover"}));
    EXPECT_EQ(game.Inventory(), inventory);
    MemberRecord kept;
    ASSERT_TRUE(game.GetMember("rival", kept));
    EXPECT_EQ(kept.wep, (ItemRef{Wepon, 1}));

    // Equipping the item already worn returns nothing, so it passes even with a full stock. The
    // body slot can be emptied because item 10 has no stock yet.
    EXPECT_TRUE(game.UseItem("rival", {Wepon, 1})) << "the same item again changes no count";
    EXPECT_EQ(game.GetItemCount(1), 99);
    EXPECT_TRUE(game.UseItem("rival", {Body, 0})) << "room in the body armour's stock";
    EXPECT_EQ(game.GetItemCount(10), 1);
    // A negative count lowers the stock, which makes room for the dismissal to return weapon 1.
    game.AddItem(1, -1);
    EXPECT_TRUE(game.RemoveMember("rival", false));
    EXPECT_EQ(game.GetItemCount(1), 99);
}

// Bonus points come back as growth items (hp 12.7 with pow/hp/5 gives two of
// item 20, one lev point one of item 24): a stock that cannot take them all
// refuses the dismissal.
TEST_F(RosterTest, GrowthItemsThatWouldOverflowTheirStockRefuseTheDismissal)
{
    // The cases share the game. Each sets both stocks to its starting counts by adding the
    // difference, then stores rival over the record the previous case left, or hires rival again
    // if the previous case dismissed it.
    struct Case {
        const char* what;
        int hpStock;
        int levStock;
        bool dismissed;
        int hpAfter;
        int levAfter;
    };
    // All growth items must fit: hp needs room for two (97 + 2 = 99 fits, 98 + 2 does not) and lev
    // for one. A refusal posts one "stockover" and changes neither stock.
    const Case cases[] = {
        {"room for both", 97, 98, true, 99, 99},
        {"hp stock full", 99, 0, false, 99, 0},
        {"one of two hp items would vanish", 98, 0, false, 98, 0},
        {"lev stock full", 0, 99, false, 0, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.AddItem(20, c.hpStock - game.GetItemCount(20));
        game.AddItem(24, c.levStock - game.GetItemCount(24));
        MemberRecord m = world.Make("rival", "fighter", 5);
        m.bonus[0] = 12.7f;
        m.levPoints = 1;
        ASSERT_TRUE(game.HasMember("rival") ? game.StoreMember(m) : game.AddMember(m, false));
        Messages().clear();
        EXPECT_EQ(game.RemoveMember("rival", false), c.dismissed);
        EXPECT_EQ(Messages(), c.dismissed ? Names{} : Names{"stockover"});
        EXPECT_EQ(game.HasMember("rival"), !c.dismissed);
        EXPECT_EQ(game.GetItemCount(20), c.hpAfter);
        EXPECT_EQ(game.GetItemCount(24), c.levAfter);
    }
}

// After a save and a load into a new GameData, each character name is preloaded once: hero's own
// "brave", and "hero" for rival's default job. third has no character. Loading a missing file
// fails without preloading anything.
TEST_F(RosterTest, LoadPreloadsEachMembersCharacterOnce)
{
    Hire("hero");
    Hire("third");
    ASSERT_TRUE(game.AddMember(world.Make("rival", "default", 2), false));
    ASSERT_EQ(game.Save("Save/File00.Dat"), S_OK);
    world.services.preloaded.clear();
    GameData loaded(&world.services);
    ASSERT_EQ(loaded.Load("Save/File00.Dat"), S_OK);
    // hero draws as "brave", the fighters without a character of their own
    // as nothing, the default job as "hero".
    EXPECT_EQ(world.services.preloaded, (Names{"brave", "hero"}));
    world.services.preloaded.clear();
    EXPECT_NE(loaded.Load("Save/Missing.Dat"), S_OK);
    EXPECT_TRUE(world.services.preloaded.empty());

    // The size is looked up by the character name found by the same rules; a member without a
    // character gets 0.
    world.services.charaSizes = {{"brave", 48.0f}, {"hero", 32.0f}};
    EXPECT_EQ(world.Make("hero", "fighter", 1).GetCharaSize(world.services), 48.0f);
    EXPECT_EQ(world.Make("rival", "default", 1).GetCharaSize(world.services), 32.0f);
    EXPECT_EQ(world.Make("rival", "fighter", 1).GetCharaSize(world.services), 0.0f) << "no character";
}

// GetKoRank ranks by kills from 1, with rival before third in their tie at 5. Rank 0, or a rank
// past the member count, gives an empty name.
TEST_F(RosterTest, KillRankingAndClearData)
{
    const std::pair<const char*, int> kills[] = {{"hero", 3}, {"rival", 5}, {"third", 5}};
    for (auto [name, n] : kills) {
        MemberRecord m = world.Make(name, "fighter", 2);
        m.kill = n;
        m.acs = {Acs, 15};
        m.bonus[0] = 5.0f;
        ASSERT_TRUE(game.AddMember(m, true));
    }
    const std::pair<int, const char*> ranks[] = {{0, ""}, {1, "rival"}, {2, "third"}, {3, "hero"}, {4, ""}};
    for (auto [rank, name] : ranks)
        EXPECT_EQ(game.GetKoRank(rank), name) << rank;

    // ClearData empties the roster, the parties and the money but keeps the stock. Into that stock
    // it returns each member's accessory and growth items: three of item 15, and three of item 20
    // from 5 hp points at 5 per item.
    game.AddItem(1, 4);
    game.AddMoney(500);
    ASSERT_TRUE(game.ClearData());
    EXPECT_TRUE(game.Roster().empty());
    EXPECT_TRUE(game.Parties().empty());
    EXPECT_EQ(game.Money(), 0);
    EXPECT_EQ(game.GetItemCount(1), 4);
    EXPECT_EQ(game.GetItemCount(15), 3) << "equipment returned";
    EXPECT_EQ(game.GetItemCount(20), 3) << "one hp item for each member's 5 bonus points";
}

TEST_F(RosterTest, MemberElements)
{
    game.LoadConfig(Element(R"(<GameData maxpaty="8" maxmember="8"/>)"));
    // The first element sets monlev 10, but rival's lev -2 is read with the monlev in force before
    // it. body 999 is not in the item table, so it becomes {0, 0}.
    ASSERT_TRUE(game.ApplyUserData(Element(R"(<UserData monlev="10">
  <Member pason="rival" job="fighter" lev="-2" wep="4" body="999"/>
  <Member pason="third" job="fighter" lev="0" inpaty="1"><Status hp="500" addlev="3" kill="2" lev="7" job="Lord"/></Member>
  <Member pason="stranger" job="fighter" lev="1"/>
</UserData>)")));
    MemberRecord rival;
    ASSERT_TRUE(game.GetMember("rival", rival));
    EXPECT_EQ(rival.level, 3) << "lev -2 with the monlev before the element";
    EXPECT_EQ(rival.wep, (ItemRef{Wepon, 4}));
    EXPECT_EQ(rival.body, (ItemRef{0, 0})) << "an unknown id takes the default item's reference";
    MemberRecord third;
    ASSERT_TRUE(game.GetMember("third", third));
    // third's Status lev 7 and addlev 3 give level 10. Status job makes third a Lord, which
    // teaches Rally, and inpaty puts third in party 0.
    EXPECT_EQ(third.level, 10) << "lev 7, then three more";
    EXPECT_EQ(third.alllevel, 4);
    EXPECT_EQ(third.hp, 500.0f) << "an explicit stat is applied after the level-ups";
    EXPECT_EQ(third.kill, 2);
    EXPECT_EQ(third.JobName(), "Lord");
    EXPECT_EQ(third.GetSkillLevel("Rally"), 1);
    EXPECT_EQ(Paty(0), Names{"third"});
    EXPECT_EQ(game.Settings().monlev, 10);

    // A Member naming a person already in the roster ignores its Status. unview hides rival, and
    // hero's lev 0 takes the monlev 10 kept from the first element; review brings rival back.
    ASSERT_TRUE(game.ApplyUserData(Element(R"(<UserData>
  <Member pason="third"><Status hp="1"/></Member>
  <Member unview="rival"/>
  <Member pason="hero" job="fighter" lev="0"/>
</UserData>)")));
    EXPECT_FALSE(game.HasMember("rival"));
    MemberRecord hero;
    ASSERT_TRUE(game.GetMember("hero", hero));
    EXPECT_EQ(hero.level, 10);
    ASSERT_TRUE(game.GetMember("third", third));
    EXPECT_EQ(third.hp, 500.0f) << "a copy of a roster member ignores Status";
    ASSERT_TRUE(game.ApplyUserData(Element(R"(<UserData><Member review="rival"/></UserData>)")));
    EXPECT_TRUE(game.HasMember("rival"));

    // LoadXml copies the roster member's record and fails for a person who is not in the roster.
    MemberRecord copy;
    EXPECT_TRUE(copy.LoadXml(Element(R"(<Member pason="third"/>)"), game));
    EXPECT_EQ(copy.hp, 500.0f);
    EXPECT_FALSE(copy.LoadXml(Element(R"(<Member pason="toma"/>)"), game));
}

// MemberEdit works on its own copy of the named member and stores it only when it is destroyed, so
// inside the scope the roster still shows a fighter. The stored mage has Guard 2, plus Fire 1
// taught by the new job. For an unknown member every change fails and nothing is added on
// destruction.
TEST_F(RosterTest, MemberEditorCommitsOnce)
{
    Hire("rival");
    {
        MemberEdit edit(game, "rival");
        EXPECT_TRUE(edit.ChangeClass("mage"));
        EXPECT_TRUE(edit.LearnSkill("Guard", 2));
        MemberRecord stored;
        game.GetMember("rival", stored);
        EXPECT_EQ(stored.JobName(), "fighter") << "nothing is stored before the editor ends";
    }
    MemberRecord stored;
    ASSERT_TRUE(game.GetMember("rival", stored));
    EXPECT_EQ(stored.JobName(), "mage");
    EXPECT_EQ(stored.GetSkillLevel("Guard"), 2);
    EXPECT_EQ(stored.GetSkillLevel("Fire"), 1);

    const auto roster = game.Roster().size();
    {
        MemberEdit edit(game, "nobody");
        EXPECT_FALSE(edit.ChangeClass("mage"));
        EXPECT_FALSE(edit.LearnSkill("Guard", 1));
    }
    EXPECT_EQ(game.Roster().size(), roster);
}

// witch is a person loaded here with equip "ring" and logic "hex". Equip types are compared as the
// exact strings returned, trailing slash included. pirate is not in the job table, so toma's types
// come from the default job.
TEST_F(RosterTest, RecordsResolvedAgainstTheTables)
{
    WriteText(world.folder, "Data/Extra.xml", R"(<P><Pason name="witch" str="Witch"><Ex equip="ring" logic="hex"/></Pason></P>)");
    ASSERT_EQ(world.pasons.LoadFile("Data/Extra.xml"), S_OK);
    const struct {
        const char* pason;
        const char* job;
        const char* types;
    } cases[] = {{"garde", "fighter", "sword/armor/ring/bow"}, {"witch", "mage", "staff/robe/ring"},
        {"toma", "mage", "staff/robe/"}, {"toma", "pirate", "sword/armor/ring"}};
    for (const auto& c : cases) {
        MemberRecord m = world.Make(c.pason, c.job, 1);
        EXPECT_EQ(m.GetEquipTypes(world.services), c.types) << c.pason << " " << c.job;
    }
    // hero's own character is brave, and rival with an unknown job takes the default job's
    // character and its "walk" move type. hero as a fighter gets an empty move type instead.
    MemberRecord hero = world.Make("hero", "fighter", 1);
    EXPECT_TRUE(hero.CanEquip(1, world.services));
    EXPECT_FALSE(hero.CanEquip(12, world.services));
    EXPECT_EQ(hero.GetCharaName(world.services), "brave");
    const MemberRecord rover = world.Make("rival", "pirate", 1);
    EXPECT_EQ(rover.GetCharaName(world.services), "hero") << "the (default) job's character";
    EXPECT_EQ(rover.GetMoveTypeName(world.services), "walk");
    EXPECT_EQ(hero.GetMoveTypeName(world.services), "") << "battle data is not inherited";
    hero.wep = {Wepon, 3};
    // The length is the one the item table gives weapon 3.
    EXPECT_EQ(hero.GetWeaponLen(world.services), 160.0f);
    std::string text;
    ASSERT_TRUE(hero.GetProperty("name", world.services).ToText(text));
    EXPECT_EQ(text, "Hero");
    ASSERT_TRUE(hero.GetProperty("jobname", world.services).ToText(text));
    EXPECT_EQ(text, "Fighter");

    // Resolve fills pointers to the person, job and weapon records. A member from Init has no
    // weapon, so wep points to the item named "nothing". The logic name comes from witch's Ex
    // element, and the services answer person ids and job display names from the same tables.
    MemberInfo info;
    ASSERT_TRUE(info.Resolve(world.Make("witch", "mage", 1), world.services));
    EXPECT_EQ(info.pason->str, "Witch");
    EXPECT_EQ(info.job->name, "mage");
    EXPECT_EQ(info.wep->str, "nothing") << "Init gives no fallback weapon";
    EXPECT_EQ(info.GetLogicName(), "hex");
    EXPECT_EQ(info.GetCharaName(), "");
    EXPECT_EQ(world.services.PasonId("garde"), world.pasons.PasonId("garde"));
    EXPECT_EQ(world.services.JobDisplayName("mage"), "Mage");
}

} // namespace
} // namespace vorn2::test
