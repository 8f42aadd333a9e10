/*
 * Tests party, member and fixed-name records. PartyFixture loads a roster from a written save so
 * member lookups and weapon lengths resolve through FakeServices. The party tests then check where
 * new members land, how moving and removing keep the leader at the origin, how overlaps get new
 * cells, and the member limit. Member tests cover property lookup by name, skill and equipment
 * slots, level resolution and the 256-byte field layout. FixedName checks cutting on CP932
 * character boundaries.
 */
#include "state/GameData.h"
#include "state/SaveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "state/FormationPlacer.h"
#include "tests/state/StateTestSupport.h"

namespace vorn2 {
namespace {

using Cell = FormationPlacer::Cell;

// Builds a member with the given person, job "Knight" and weapon reference {1, weapon}. Weapon 0
// has no listed length in the fixture, and such members are placed like short weapons.
MemberRecord Member(const char* pason, int16_t weapon = 0)
{
    MemberRecord record;
    SetFixedName(record.pason, pason);
    SetFixedName(record.job, "Knight");
    record.wep = {1, weapon};
    return record;
}

Cell CellOf(const PatyRecord& paty, const char* name)
{
    // IndexOf gives -1 for a missing name; cast to size_t it is out of range, so at() throws and
    // the test fails rather than reading past the slots.
    const PatySlot& slot = paty.slots.at(static_cast<size_t>(paty.IndexOf(name)));
    return {slot.x, slot.y};
}

// Game data whose roster holds the given members, loaded from a save file.
class PartyFixture : public ::testing::Test {
protected:
    // data is declared after services, so services exists before its address is stored. The item
    // lengths decide table choice: item 10 is 120 long (long table) and item 11 is 50 (short
    // table).
    PartyFixture() : data(&services)
    {
        services.persons = {{"P", 1}, {"Q", 2}, {"R", 3}, {"Lance", 4}, {"Knife", 5}};
        services.itemLens = {{10, 120.0f}, {11, 50.0f}};
        SavedState state;
        int id = 1;
        // Roster ids start at 1, one per member. The roster is written to a save and loaded back
        // so GameData knows these members.
        for (const MemberRecord& m : {Member("P"), Member("Q"), Member("R"), Member("Lance", 10), Member("Knife", 11)})
            state.roster[id++] = m;
        ByteWriter out;
        WriteSaveFile(data.Version(), state, out);
        folder.Write("Save/Roster.Dat", out.Bytes());
        EXPECT_EQ(data.Load("Save/Roster.Dat"), S_OK);
        // A limit of 8 members, which the capacity test relies on.
        data.SetMaxMember(8);
    }

    test::TempGameFolder folder;
    test::FakeServices services;
    GameData data;
};

TEST_F(PartyFixture, NewCellsFollowTheWeaponReach)
{
    PatyRecord paty;
    ASSERT_TRUE(paty.AddMember(Member("P"), -1, data));
    // The first member sits at the origin.
    EXPECT_EQ(CellOf(paty, "P"), (Cell{0, 0}));
    // MakeSlot only computes a slot without inserting it, so both calls give the same long-weapon
    // cell (-1, 0).
    EXPECT_EQ(paty.MakeSlot(Member("Lance", 10), data).x, -1.0f);
    EXPECT_EQ(paty.MakeSlot(Member("Lance", 10), data).y, 0.0f);
    const PatySlot shortSlot = paty.MakeSlot(Member("Knife", 11), data);
    EXPECT_EQ((Cell{shortSlot.x, shortSlot.y}), (Cell{-0.5f, -1}));
    EXPECT_EQ(shortSlot.Name(), "Knife");

    // Every cell of both tables taken: the new member lands on the leader's cell.
    PatyRecord crowded;
    // The 19 fallback cells in table order; dropping the last leaves only (1, -2) free.
    const float fallback[][2] = {{0, 0}, {-1, 0}, {1, 0}, {-0.5f, -1}, {0.5f, -1}, {-0.5f, 1}, {0.5f, 1},
        {-2, 0}, {2, 0}, {-1.5f, -1}, {1.5f, -1}, {-1.5f, 1}, {1.5f, 1}, {0, 2}, {0, -2}, {-1, 2}, {1, 2},
        {-1, -2}, {1, -2}};
    for (const auto& xy : fallback) {
        PatySlot slot;
        SetFixedName(slot.name, "m" + std::to_string(crowded.slots.size()));
        slot.x = xy[0];
        slot.y = xy[1];
        crowded.slots.push_back(slot);
    }
    crowded.slots.pop_back();
    // The long-weapon table is all taken: the fallback table's last free cell.
    const PatySlot last = crowded.MakeSlot(Member("Lance", 10), data);
    EXPECT_EQ((Cell{last.x, last.y}), (Cell{1, -2}));
    crowded.slots.push_back(last);
    // With every cell taken, MakeSlot falls back to the leader's cell (0, 0), unlike
    // FormationPlacer's answer of (1, -2).
    const PatySlot none = crowded.MakeSlot(Member("Lance", 10), data);
    EXPECT_EQ((Cell{none.x, none.y}), (Cell{0, 0}));
}

TEST_F(PartyFixture, MovingToTheFrontThenResolvingOverlaps)
{
    PatyRecord paty;
    // Weapon-0 members get the short table's cells after the leader.
    for (const char* name : {"P", "Q", "R"})
        ASSERT_TRUE(paty.AddMember(Member(name), -1, data));
    EXPECT_EQ(CellOf(paty, "Q"), (Cell{-0.5f, -1}));
    EXPECT_EQ(CellOf(paty, "R"), (Cell{0.5f, -1}));

    // Index 0 moves Q to the front and onto the origin. P is not repositioned, so two members
    // share (0, 0).
    ASSERT_TRUE(paty.AddMember(Member("Q"), 0, data)) << "a present member is moved";
    ASSERT_EQ(paty.Count(), 3);
    EXPECT_EQ(paty.slots[0].Name(), "Q");
    EXPECT_EQ(CellOf(paty, "Q"), (Cell{0, 0}));
    EXPECT_EQ(CellOf(paty, "P"), (Cell{0, 0})) << "the former leader keeps its cell until resolved";

    // P takes the first free short cell, Q's old (-0.5, -1). True means some cell changed, so a
    // second call returns false.
    EXPECT_TRUE(paty.ResolveOverlaps(data));
    EXPECT_EQ(CellOf(paty, "P"), (Cell{-0.5f, -1}));
    EXPECT_EQ(CellOf(paty, "R"), (Cell{0.5f, -1}));
    EXPECT_FALSE(paty.ResolveOverlaps(data));

    // -1 moves Q to the end, and P, now first, is set to the origin.
    ASSERT_TRUE(paty.MoveMember("Q", -1));
    EXPECT_EQ(paty.slots[2].Name(), "Q");
    EXPECT_EQ(CellOf(paty, "P"), (Cell{0, 0}));
    EXPECT_FALSE(paty.MoveMember("Z", 0));
}

TEST_F(PartyFixture, OverlapsUseTheWeaponOfTheMovedMember)
{
    PatyRecord paty;
    // All three slots start on the same default cell. Resolving keeps the leader and places the
    // others by their own weapon: Lance (120) at (-1, 0) and Knife (50) at (-0.5, -1).
    paty.slots.resize(3);
    SetFixedName(paty.slots[0].name, "P");
    SetFixedName(paty.slots[1].name, "Lance");
    SetFixedName(paty.slots[2].name, "Knife");
    EXPECT_TRUE(paty.ResolveOverlaps(data));
    EXPECT_EQ(CellOf(paty, "Knife"), (Cell{-0.5f, -1}));
    EXPECT_EQ(CellOf(paty, "Lance"), (Cell{-1, 0}));
}

TEST_F(PartyFixture, CapacityFollowsTheCurrentLimit)
{
    PatyRecord paty;
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(paty.AddMember(Member(("m" + std::to_string(i)).c_str()), -1, data));
    EXPECT_TRUE(paty.IsFull(data));
    EXPECT_FALSE(paty.AddMember(Member("ninth"), -1, data));
    EXPECT_EQ(paty.Count(), 8);
    // Moving a member already present needs no free room.
    EXPECT_TRUE(paty.AddMember(Member("m5"), 0, data)) << "moving within a full party";
    EXPECT_EQ(paty.slots[0].Name(), "m5");

    // InsertAt adds without checking the limit, so three members sit under a limit of 2. IsFull
    // treats a count at or above the limit as full.
    data.SetMaxMember(2);
    PatyRecord three;
    for (const char* name : {"P", "Q", "R"})
        three.InsertAt(three.Count(), three.MakeSlot(Member(name), data));
    EXPECT_EQ(PatyRecord::MaxMembers(data), 2);
    EXPECT_TRUE(three.IsFull(data));
    EXPECT_FALSE(three.HasRoom(data));
    EXPECT_EQ(three.Count(), 3);
    EXPECT_FALSE(three.AddMember(Member("S"), -1, data));
    // A default record has no person and is refused.
    EXPECT_FALSE(three.AddMember(MemberRecord(), -1, data)) << "a record without a person";
}

TEST(PatyRecord, EditsKeepTheLeaderAtTheOrigin)
{
    PatyRecord paty;
    EXPECT_EQ(paty.ehp, 40.0f);
    EXPECT_EQ(paty.tactics, 0);
    EXPECT_EQ(paty.Count(), 0);
    for (const char* name : {"A", "B", "C"}) {
        PatySlot slot;
        SetFixedName(slot.name, name);
        slot.x = 1.5f;
        slot.y = 1.0f;
        // InsertAt returns 0 on success. The first slot is set to the origin whatever cell it
        // carried, while later slots keep theirs.
        EXPECT_EQ(paty.InsertAt(paty.Count(), slot), 0);
    }
    EXPECT_EQ(CellOf(paty, "A"), (Cell{0, 0}));
    // A position of -2 is refused, returned as -2, and adds nothing.
    EXPECT_EQ(paty.InsertAt(-2, PatySlot()), -2);
    EXPECT_EQ(paty.slots.size(), 3u);

    // Removing the leader moves the next member up onto the origin; the others keep their cells.
    EXPECT_TRUE(paty.Remove("A"));
    EXPECT_EQ(paty.slots[0].Name(), "B");
    EXPECT_EQ(CellOf(paty, "B"), (Cell{0, 0}));
    EXPECT_EQ(CellOf(paty, "C"), (Cell{1.5f, 1}));
    EXPECT_FALSE(paty.Remove("A"));
    // Null names are refused and never found.
    EXPECT_FALSE(paty.Remove(nullptr));
    EXPECT_EQ(paty.IndexOf(nullptr), -1);
}

TEST(PatyRecord, SixteenByteNamesMatchOnSixteen)
{
    PatyRecord paty;
    paty.slots.resize(1);
    // Fills all 16 bytes of the name with no terminator.
    std::memcpy(paty.slots[0].name, "ABCDEFGHIJKLMNOP", 16);
    EXPECT_EQ(paty.IndexOf("ABCDEFGHIJKLMNOP"), 0);
    // Only the first 16 characters compare, so a longer query still matches while a 15-character
    // one does not.
    EXPECT_EQ(paty.IndexOf("ABCDEFGHIJKLMNOPQ"), 0) << "compared on the first 16 characters";
    EXPECT_EQ(paty.IndexOf("ABCDEFGHIJKLMNO"), -1);
    EXPECT_EQ(paty.slots[0].Name().size(), 16u);
}

TEST(PatyRecord, TacticsAndEscapeThreshold)
{
    PatyRecord paty;
    const struct {
        float in;
        float stored;
    } ehp[] = {{150, 100}, {-3, 0}, {55.5f, 55.5f}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : ehp) {
        EXPECT_EQ(paty.SetEhp(c.in), c.stored);
        EXPECT_EQ(paty.ehp, c.stored);
    }
    // Tactics accept 0 to 3 only.
    EXPECT_TRUE(paty.SetTactics(3));
    EXPECT_FALSE(paty.SetTactics(4));
    EXPECT_FALSE(paty.SetTactics(-1));
    EXPECT_EQ(paty.tactics, 3);
}

TEST(MemberRecord, PropertiesByName)
{
    test::FakeServices services;
    MemberRecord m = Member("Ann");
    m.level = 7;
    m.alllevel = 9;
    m.kill = 4;
    m.body = {2, 31};
    struct Case {
        const char* property;
        std::string text;
    };
    // name and jobname come from FakeServices lookups, prefixed here with "P:" and "J:". wep and
    // body print only the item id, 0 and 31. Property names are case-sensitive, and unknown or
    // empty ones give empty text.
    const Case cases[] = {
        {"pason", "Ann"}, {"job", "Knight"}, {"name", "P:Ann"}, {"jobname", "J:Knight"}, {"level", "7"},
        {"alllevel", "9"}, {"kill", "4"}, {"wep", "0"}, {"body", "31"}, {"acs", "0"}, {"Level", ""}, {"", ""},
    };
    for (const Case& c : cases) {
        std::string text;
        ASSERT_TRUE(m.GetProperty(c.property, services).ToText(text));
        EXPECT_EQ(text, c.text) << c.property;
    }
    EXPECT_EQ(m.GetProperty("level", services).GetKind(), Value::Kind::Int);
    EXPECT_EQ(m.GetProperty("Level", services).GetKind(), Value::Kind::Empty);
}

TEST(MemberRecord, SkillSlotsAndEquipment)
{
    MemberRecord m;
    SetFixedName(m.skills[0].name, "A");
    m.skills[0].level = 2;
    SetFixedName(m.skills[2].name, "B");
    m.skills[2].level = 5;
    // FindSkill(nullptr) finds the first unnamed slot, 1.
    EXPECT_EQ(m.FindSkill("B"), 2);
    EXPECT_EQ(m.FindSkill(nullptr), 1);
    EXPECT_EQ(m.FindSkill("C"), -1);
    // SkillCount stops at the first unnamed slot, so B, past the gap, is not counted.
    EXPECT_EQ(m.SkillCount(), 1);
    EXPECT_EQ(m.GetSkillLevel("B"), 5);
    EXPECT_EQ(m.GetSkillLevel("C"), 0);
    for (SkillSlot& slot : m.skills)
        SetFixedName(slot.name, "S");
    EXPECT_EQ(m.FindFreeSkillSlot(), -1);
    EXPECT_EQ(m.SkillCount(), 8);

    // Kind 3 goes to acs; kinds 0 and 4 are refused.
    EXPECT_TRUE(m.SetEquip({3, 40}));
    EXPECT_EQ(m.acs, (ItemRef{3, 40}));
    EXPECT_FALSE(m.SetEquip({0, 1}));
    EXPECT_FALSE(m.SetEquip({4, 1}));
    // Slot 4 is not part of a member's equipment, so a write to it does not stick.
    m.EquipSlot(4) = {4, 9};
    EXPECT_EQ(m.EquipSlot(4), ItemRef{}) << "the spare slot belongs to no member";
}

TEST(MemberRecord, LevelsGivenAsZeroOrBelowCountFromTheBaseLevel)
{
    const struct {
        int lev;
        int level;
    } cases[] = {{-2, 12}, {0, 10}, {5, 5}};
    // A level of 0 or below counts up from the base: -2 with base 10 gives 12 and 0 gives 10,
    // while 5 stays 5.
    for (const auto& c : cases)
        EXPECT_EQ(MemberRecord::ResolveLevel(c.lev, 10), c.level) << c.lev;
}

TEST(MemberRecord, BytesFieldByField)
{
    MemberRecord m = Member("Ann", 12);
    m.hp = 1.0f;
    m.level = 0x01020304;
    m.bonus[6] = 2.0f;
    SetFixedName(m.skills[7].name, "Last");
    m.skills[7].level = 9;
    ByteWriter out;
    m.Write(out);
    const std::vector<uint8_t>& b = out.Bytes();
    // Records are 256 bytes. hp sits at 0, pason at 28, job at 44 and level at 64. The weapon at
    // 76 reads 0x000C0001, with kind 1 in the low half and id 12 in the high half. bonus[6] sits
    // at 116. Skill 7's name is at 239, and its level byte at 255 follows that 16-byte name.
    ASSERT_EQ(b.size(), 256u);
    EXPECT_EQ(test::F32At(b, 0), 1.0f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[28]), 3), "Ann");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[44]), 6), "Knight");
    EXPECT_EQ(test::U32At(b, 64), 0x01020304u);
    EXPECT_EQ(test::U32At(b, 76), 0x000C0001u) << "weapon kind then id";
    EXPECT_EQ(test::F32At(b, 116), 2.0f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[239]), 4), "Last");
    EXPECT_EQ(b[255], 9);

    ByteReader in(b);
    MemberRecord back;
    ASSERT_TRUE(back.Read(in));
    ByteWriter again;
    back.Write(again);
    // Reading the bytes back and writing them again gives identical bytes.
    EXPECT_EQ(again.Bytes(), b);
    ByteReader shortIn(b.data(), 255);
    // Input one byte short of a record fails to read.
    EXPECT_FALSE(back.Read(shortIn));
}

TEST(FixedName, CutsOnCharacterBoundaries)
{
    // CutCp932 keeps at most n bytes without splitting a lead byte from its trail byte.
    // "a\x82\xa0" cut at 2 drops the whole pair, and bytes 0xB1 to 0xB3 count as single
    // characters.
    EXPECT_EQ(CutCp932("abc", 2), "ab");
    EXPECT_EQ(CutCp932("a\x82\xa0", 2), "a");
    EXPECT_EQ(CutCp932("\x82\xa0\x82\xa2", 3), "\x82\xa0");
    EXPECT_EQ(CutCp932("\xb1\xb2\xb3", 2), "\xb1\xb2") << "half-width kana are single bytes";
    char field[16];
    // SetFixedName fills the 16-byte field with no terminator, and FixedNameView reads all 16
    // bytes.
    SetFixedName(field, "0123456789abcdefXYZ");
    EXPECT_EQ(FixedNameView(field), "0123456789abcdef");
}

} // namespace
} // namespace vorn2
