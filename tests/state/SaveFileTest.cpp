/*
 * Checks the binary save format of GameData end to end. Each test builds a slot file by hand with
 * Le, in the layout version 1.1 writes: a 4-byte version header, a fixed 296-byte state block,
 * then length-prefixed stage, variables, inventory, ex party, numbered parties, roster and hidden
 * members. It writes that file through TempGameFolder and compares what Load, ReadHeader and Save
 * make of it. The fixture gives each test a fresh game folder and a person table of Bob, Cid and
 * Ann, so any other name is a member of an unknown person. Several tests also check that a refused
 * load leaves money, stage and the change counter as they were.
 */
#include "state/GameData.h"

#include "platform/DiskFile.h"
#include "state/SaveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "tests/state/StateTestSupport.h"

namespace vorn2 {
namespace {

using test::F32At;
using test::Le;
using test::U32At;

// Relative to the game folder; a save uses this path plus ".tmp" as its temporary name, as the
// later tests rely on.
constexpr const char* SlotPath = "Save/File01.Dat";

// The exact file a fresh GameData saves: 336 bytes, where the ex party's ehp of 40.0 sits at
// offset 316, which is 4 header bytes, the 296-byte state block, three 4-byte counts and the
// 4-byte tactics.
Le EmptyGameFile()
{
    Le le;
    // Version 1.1, a zero reserved word, an all-zero state block, then empty stage, variable and
    // inventory counts.
    le.U8(1).U8(1).U16(0).Zeros(296).U32(0).U32(0).U32(0);
    le.U32(0).F32(40.0f).U32(0); // ex party
    // Counts of numbered parties, roster members and hidden members.
    le.U32(0).U32(0).U32(0);
    return le;
}

// One 256-byte member record: seven floats, then person and job names of 16 bytes each. Then four
// words, of which the second is the level and the fourth the kill count, and three equipment id
// pairs. Then a word, seven more floats and eight 17-byte skill entries (16-byte name, level
// byte); only Fire 3 and Heal 1 are filled.
Le MemberBytes(std::string_view pason, std::string_view job, int level, int kills)
{
    Le le;
    for (int i = 0; i < 7; ++i)
        le.F32(10.0f + static_cast<float>(i));
    le.Name16(pason).Name16(job).U32(level + 2).U32(static_cast<uint32_t>(level)).U32(5).U32(static_cast<uint32_t>(kills));
    le.U16(1).U16(11).U16(2).U16(22).U16(3).U16(0); // wep, body, acs
    le.U32(1);
    for (int i = 0; i < 7; ++i)
        le.F32(0.5f * static_cast<float>(i));
    le.Name16("Fire").U8(3).Name16("Heal").U8(1);
    for (int i = 2; i < 8; ++i)
        le.Zeros(17);
    return le;
}

// Splices raw bytes, used to put member records into a file being built.
void Append(Le& to, const Le& from) { to.bytes.insert(to.bytes.end(), from.bytes.begin(), from.bytes.end()); }

// A game with everything a file can hold, written in the layout by hand:
// members whose persons the table lacks, a 16-byte name without NUL, and the
// roster in ascending key order so that a save gives the same bytes back.
Le PopulatedFile()
{
    Le le;
    le.U8(1).U8(1).U16(0);
    // Now-position, a zero word, money 4321, battle time and max combo fill the first 36 bytes of
    // the state block.
    le.Name16("Harbour").U32(0).U32(4321).F64(9876.5).U32(12);
    // Flag bytes start at file offset 40, so 0x40 in the second byte is bit 6 of flags 8 to 15,
    // that is flag 14.
    le.U8(0).U8(0x40).Zeros(254).U32(0); // flag 14
    le.Counted("Chapter 2");
    // Three variables in byte order of their names: a number (type 4, float), a text (type 8,
    // counted) and an empty one (type 0, no value).
    le.U32(3);
    le.Counted("Gold").U16(4).F32(2.5f);
    le.Counted("note").U16(8).Counted("=x");
    le.Counted("zero").U16(0);
    // Inventory of two id and count pairs: item 3 with 7, item 40 with 99.
    le.U32(2).U32(3).U32(7).U32(40).U32(99);
    // Ex party: tactics 1, ehp 30, then two slots of a 16-byte name plus x and y floats.
    le.U32(1).F32(30.0f).U32(2).Slot("Ann", 0, 0).Slot("Bob", -1, 0);
    le.U32(2);
    le.U32(0).F32(40.0f).U32(3).Slot("Bob", 0, 0).Slot("Xen", -0.5f, -1).Slot("ABCDEFGHIJKLMNOP", 0.5f, -1);
    // Party 1 shares Ann with the ex party; the load keeps her in both.
    le.U32(3).F32(100.0f).U32(1).Slot("Ann", 0, 0);
    // Xen and the 16-byte name are unknown to the table, and they must sort before Bob (key 1) and
    // Ann (key 3) for the round trip to match.
    le.U32(4);
    Append(le, MemberBytes("Xen", "Rogue", 4, 0));
    Append(le, MemberBytes("ABCDEFGHIJKLMNOP", "Mage", 6, 2));
    Append(le, MemberBytes("Bob", "Knight", 8, 9));
    Append(le, MemberBytes("Ann", "Archer", 3, 1));
    // One hidden member, Cid, whose person key is 2.
    le.U32(1);
    Append(le, MemberBytes("Cid", "Monk", 2, 0));
    return le;
}

class SaveFileTest : public ::testing::Test {
protected:
    SaveFileTest()
    {
        // Known persons with keys 1, 2 and 3; FakeServices gives -1 for every other name.
        services.persons = {{"Bob", 1}, {"Cid", 2}, {"Ann", 3}};
    }

    test::TempGameFolder folder;
    test::FakeServices services;
};

TEST_F(SaveFileTest, EmptyGameIs336BytesAndCreatesTheSaveFolder)
{
    GameData data(&services);
    // The Save folder does not exist yet, so the save has to create it.
    ASSERT_EQ(data.Save(SlotPath), S_OK);
    const std::vector<uint8_t> bytes = folder.Read(SlotPath);
    ASSERT_EQ(bytes.size(), 336u);
    EXPECT_EQ(bytes, EmptyGameFile().bytes);
    EXPECT_EQ(F32At(bytes, 316), 40.0f);
}

TEST_F(SaveFileTest, StateValuesLandAtTheirOffsets)
{
    GameData data(&services);
    // Flag 10 is bit 2 of the second flag byte, which sits at file offset 41.
    data.DeclareFlag("seen", 10);
    ASSERT_TRUE(data.SetFlag("seen", true));
    data.AddMoney(123456);
    data.AddBattleTime(1500.25);
    data.UpdateMaxCombo(17);
    data.SetNowPos("Town");
    data.SetStage("Act 1");
    // A numeric value becomes a float (type 4), other text a counted text (type 8), and an empty
    // value an empty text. The file lists variables in byte order of names, so B, a and b come
    // before the name made of high bytes.
    data.ApplyOperator("b", "", "2");
    data.ApplyOperator("a", "", "x");
    data.ApplyOperator("B", "", "");
    data.ApplyOperator("\x82\xa0", "", "7");
    // The inventory is written by ascending id: 2 with 5, then 9 with 3.
    data.AddItem(9, 3);
    data.AddItem(2, 5);
    // Only slots before the first free one count: Ann is saved, slot 1 is free, so Zed is left
    // out.
    PatyRecord ex;
    ex.tactics = 2;
    ex.ehp = 55.0f;
    ex.slots.resize(3);
    std::memcpy(ex.slots[0].name, "Ann", 3);
    std::memcpy(ex.slots[2].name, "Zed", 3); // after the first free slot: not saved
    ASSERT_TRUE(data.StorePaty(ExPatyIndex, ex));
    ASSERT_EQ(data.Save(SlotPath), S_OK);

    Le le;
    le.U8(1).U8(1).U16(0);
    // Money lands at file offset 24, which is the 4-byte header, the 16-byte name and a 4-byte
    // word.
    le.Name16("Town").U32(0).U32(123456).F64(1500.25).U32(17);
    le.U8(0).U8(0x04).Zeros(254).U32(0);
    le.Counted("Act 1");
    le.U32(4);
    le.Counted("B").U16(8).U32(0);
    le.Counted("a").U16(8).Counted("x");
    le.Counted("b").U16(4).F32(2.0f);
    le.Counted("\x82\xa0").U16(4).F32(7.0f);
    le.U32(2).U32(2).U32(5).U32(9).U32(3);
    // Ex party with tactics 2, ehp 55 and Ann alone.
    le.U32(2).F32(55.0f).U32(1).Slot("Ann", 0, 0);
    le.U32(0).U32(0).U32(0);
    const std::vector<uint8_t> bytes = folder.Read(SlotPath);
    EXPECT_EQ(bytes, le.bytes);
    ASSERT_GT(bytes.size(), 41u);
    EXPECT_EQ(bytes[41], 0x04) << "flag 10 is bit 2 of state byte 37";
    EXPECT_EQ(U32At(bytes, 24), 123456u);
    EXPECT_EQ(data.ExParty().slots.size(), 1u) << "saving cuts the live party";
}

TEST_F(SaveFileTest, PopulatedFileLoadsAndSavesBackByteForByte)
{
    const std::vector<uint8_t> file = PopulatedFile().bytes;
    folder.Write(SlotPath, file);
    GameData data(&services);
    // Gives a name to flag 14, whose bit the file sets.
    data.DeclareFlag("fourteen", 14);
    // A load must count as a change, so the counter has to rise.
    const int32_t before = data.ChangeCount();
    ASSERT_EQ(data.Load(SlotPath), S_OK);
    EXPECT_GT(data.ChangeCount(), before);

    EXPECT_EQ(data.NowPos(), "Harbour");
    EXPECT_EQ(data.Money(), 4321);
    EXPECT_EQ(data.Block().battime, 9876.5);
    EXPECT_EQ(data.Block().maxcombo, 12);
    EXPECT_TRUE(data.TestFlag("fourteen"));
    EXPECT_EQ(data.Stage(), "Chapter 2");
    EXPECT_EQ(data.Variables().at("note").GetText(), "=x") << "saved texts are not expanded";
    EXPECT_TRUE(data.Variables().at("zero").IsEmpty());
    EXPECT_EQ(data.GetItemCount(3), 7);
    EXPECT_EQ(data.GetItemCount(40), 99);
    EXPECT_EQ(data.ExParty().tactics, 1);
    ASSERT_EQ(data.Parties().size(), 2u);
    // Slot names keep all 16 bytes even without a NUL, so the full name is found at index 2.
    EXPECT_EQ(data.Parties()[0].IndexOf("ABCDEFGHIJKLMNOP"), 2);
    EXPECT_EQ(data.Parties()[1].ehp, 100.0f);
    EXPECT_EQ(data.FindPatyOf("Xen"), 0);

    ASSERT_EQ(data.Roster().size(), 4u) << "members of unknown persons keep keys of their own";
    MemberRecord bob;
    ASSERT_TRUE(data.GetMember("Bob", bob));
    EXPECT_EQ(bob.level, 8);
    EXPECT_EQ(bob.kill, 9);
    EXPECT_EQ(bob.body, (ItemRef{2, 22}));
    EXPECT_EQ(bob.GetSkillLevel("Fire"), 3);
    // With two unknown persons loaded, still no member is stored under -1, the id PasonId gives
    // them.
    EXPECT_FALSE(data.GetMemberById(-1, bob));
    ASSERT_EQ(data.HiddenMembers().size(), 1u);
    // Cid is kept hidden under its person key 2.
    EXPECT_EQ(data.HiddenMembers().begin()->first, 2);

    // Saving the loaded state twice must reproduce the hand-built file byte for byte. This checks
    // layout, roster order and the shared ex party members together.
    ASSERT_EQ(data.Save("Save/File02.Dat"), S_OK);
    EXPECT_EQ(folder.Read("Save/File02.Dat"), file);
    ASSERT_EQ(data.Save("Save/File03.Dat"), S_OK);
    EXPECT_EQ(folder.Read("Save/File03.Dat"), file) << "saving twice gives identical files";
}

TEST_F(SaveFileTest, LoadReplacesHiddenMembersAndStageToo)
{
    folder.Write(SlotPath, PopulatedFile().bytes);
    folder.Write("Save/File02.Dat", EmptyGameFile().bytes);
    GameData data(&services);
    // Set before the load; the loaded state replaces it, so TestFlag must read false afterwards.
    data.SetFlag("passing", true);
    ASSERT_EQ(data.Load(SlotPath), S_OK);
    ASSERT_FALSE(data.HiddenMembers().empty());
    EXPECT_FALSE(data.TestFlag("passing"));
    // A second load of an empty game must clear what the first load brought, not merge with it.
    ASSERT_EQ(data.Load("Save/File02.Dat"), S_OK);
    EXPECT_TRUE(data.HiddenMembers().empty());
    EXPECT_EQ(data.Stage(), "");
    EXPECT_TRUE(data.Roster().empty());
    EXPECT_TRUE(data.Parties().empty());
}

TEST_F(SaveFileTest, LoadRestoresTheStateRules)
{
    Le le;
    le.U8(1).U8(1).U16(0);
    // A now-position of exactly 16 bytes with no NUL, of which the load keeps 15, and money of
    // 200000000, which the load brings to MaxMoney.
    le.Raw("SIXTEEN-BYTES-XX").U32(0).U32(200000000).F64(0).U32(0).Zeros(256).U32(0);
    le.U32(0).U32(0);
    // Five inventory pairs. Id 0, id -4 and the zero count are dropped, item 8's 150 becomes 99
    // and item 9 with 7 is kept, which leaves two entries.
    le.U32(5).U32(0).U32(3).U32(static_cast<uint32_t>(-4)).U32(2).U32(6).U32(0).U32(8).U32(150).U32(9).U32(7);
    le.U32(0).F32(40).U32(0).U32(0).U32(0).U32(0);
    folder.Write(SlotPath, le.bytes);
    GameData data(&services);
    ASSERT_EQ(data.Load(SlotPath), S_OK);
    EXPECT_EQ(data.Money(), MaxMoney);
    EXPECT_EQ(data.NowPos(), "SIXTEEN-BYTES-X");
    ASSERT_EQ(data.Inventory().size(), 2u);
    EXPECT_EQ(data.GetItemCount(8), 99);
    EXPECT_EQ(data.GetItemCount(9), 7);
    // Taking away all 99 of item 8 removes its entry.
    EXPECT_TRUE(data.AddItem(8, -99));
    EXPECT_EQ(data.Inventory().size(), 1u);
}

TEST_F(SaveFileTest, VersionsAreComparedAsSignedBytes)
{
    struct Case {
        uint8_t major;
        uint8_t minor;
        HRESULT result;
    };
    // Major then minor compare as signed bytes. 0x80 and 0xFF are negative, so they are older than
    // 1, and 1.0x80 is older than 1.1. 1.2, 2.0 and 0x7F.0 are newer and refused with
    // E_INVALIDARG.
    const Case cases[] = {
        {1, 1, S_OK}, {0, 9, S_OK}, {0x80, 0, S_OK}, {0xFF, 7, S_OK}, {1, 0x80, S_OK},
        {1, 2, E_INVALIDARG}, {2, 0, E_INVALIDARG}, {0x7F, 0, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.major) << "." << int(c.minor));
        Le file = PopulatedFile();
        file.bytes[0] = c.major;
        file.bytes[1] = c.minor;
        folder.Write(SlotPath, file.bytes);
        GameData data(&services);
        data.AddMoney(77);
        const int32_t counter = data.ChangeCount();
        SaveVersion version;
        // ReadHeader fills version.major even when it refuses the file, so a caller can tell which
        // newer version it met.
        EXPECT_EQ(data.ReadHeader(SlotPath, &version), c.result);
        EXPECT_EQ(version.major, c.major);
        GameData other(&services);
        other.AddMoney(77);
        EXPECT_EQ(other.Load(SlotPath), c.result);
        // On success ReadHeader has read the stage into data; on refusal neither call changes
        // money or the change counter.
        if (c.result == S_OK) {
            EXPECT_EQ(other.Roster().size(), 4u);
            EXPECT_EQ(data.Stage(), "Chapter 2");
        } else {
            EXPECT_EQ(other.Money(), 77);
            EXPECT_EQ(data.Money(), 77);
            EXPECT_EQ(data.ChangeCount(), counter);
        }
    }
}

TEST_F(SaveFileTest, Version10PartiesHaveEightSlots)
{
    Le le;
    // Version 1.0 has no slot count: each party is tactics, ehp and eight fixed 24-byte slots,
    // with free slots as empty names.
    le.U8(1).U8(0).U16(0).Zeros(296).U32(0).U32(0).U32(0);
    // Ex party: Ann, Bob, a free slot, then Cid.
    le.U32(1).F32(20.0f).Slot("Ann", 0, 0).Slot("Bob", 1, 0).Slot("", 0, 0).Slot("Cid", 2, 0);
    for (int i = 4; i < 8; ++i)
        le.Slot("", 0, 0);
    // One numbered party with tactics 3, ehp 60 and Bob alone.
    le.U32(1).U32(3).F32(60.0f);
    for (int i = 0; i < 8; ++i)
        le.Slot(i == 0 ? "Bob" : "", 0, 0);
    le.U32(0).U32(0);
    folder.Write(SlotPath, le.bytes);

    GameData data(&services);
    ASSERT_EQ(data.Load(SlotPath), S_OK);
    // Count stops at the first free slot, so the ex party has two members although Cid sits in
    // slot 3.
    EXPECT_EQ(data.ExParty().Count(), 2);
    EXPECT_EQ(data.ExParty().IndexOf("Cid"), 3) << "slots after the first free one are still searched";
    ASSERT_EQ(data.Parties().size(), 1u);
    EXPECT_EQ(data.Parties()[0].tactics, 3);
    EXPECT_EQ(data.Parties()[0].Count(), 1);

    // The file is written back as version 1.1 with counted slots. The ex party keeps Ann and Bob,
    // with the count at offset 320 (316 plus the ehp). The size is 336 plus two slots, one party
    // header of tactics, ehp and count (12 bytes) and Bob's slot.
    ASSERT_EQ(data.Save("Save/File02.Dat"), S_OK);
    const std::vector<uint8_t> bytes = folder.Read("Save/File02.Dat");
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(U32At(bytes, 320), 2u) << "the ex party is written with its two members";
    EXPECT_EQ(bytes.size(), 336u + 2 * 24 + 12 + 24);
}

TEST_F(SaveFileTest, EveryTruncationFailsAndLeavesTheGame)
{
    const std::vector<uint8_t> file = PopulatedFile().bytes;
    GameData data(&services);
    data.AddMoney(55);
    data.SetStage("mine");
    const int32_t counter = data.ChangeCount();
    // Every strict prefix of a valid file, from empty to one byte short, must fail with E_FAIL and
    // leave money, stage and counter as set before.
    for (size_t length = 0; length < file.size(); ++length) {
        folder.Write(SlotPath, std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(length)));
        ASSERT_EQ(data.Load(SlotPath), E_FAIL) << "cut at " << length;
    }
    EXPECT_EQ(data.Money(), 55);
    EXPECT_EQ(data.Stage(), "mine");
    EXPECT_EQ(data.ChangeCount(), counter);
    EXPECT_EQ(data.Load("Save/Missing.Dat"), E_FAIL);
}

TEST_F(SaveFileTest, HugeCountsFailCleanly)
{
    const uint32_t huge = 0xFFFFFFFFu;
    const uint32_t big = 0x7FFFFFFFu;
    struct Case {
        const char* what;
        Le file;
    };
    // Version 1.1 and a zero state block; each case then ends right after the named count, so any
    // nonzero count there must fail. For the stage length, 0xFFFFFFFF would be negative, which
    // loads as an empty stage, so 0x7FFFFFFF is used there.
    auto head = [] { return Le().U8(1).U8(1).U16(0).Zeros(296); };
    const Case cases[] = {
        {"stage length", head().U32(big)},
        {"variable count", head().U32(0).U32(huge)},
        {"variable name length", head().U32(0).U32(1).U32(huge)},
        {"variable text length", head().U32(0).U32(1).Counted("v").U16(8).U32(huge)},
        {"inventory count", head().U32(0).U32(0).U32(huge)},
        {"ex party slots", head().U32(0).U32(0).U32(0).U32(0).F32(40).U32(huge)},
        {"party count", head().U32(0).U32(0).U32(0).U32(0).F32(40).U32(0).U32(huge)},
        {"party slots", head().U32(0).U32(0).U32(0).U32(0).F32(40).U32(0).U32(1).U32(0).F32(40).U32(big)},
        {"roster count", head().U32(0).U32(0).U32(0).U32(0).F32(40).U32(0).U32(0).U32(huge)},
        {"hidden count", head().U32(0).U32(0).U32(0).U32(0).F32(40).U32(0).U32(0).U32(0).U32(big)},
    };
    GameData data(&services);
    data.AddMoney(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write(SlotPath, c.file.bytes);
        EXPECT_EQ(data.Load(SlotPath), E_FAIL);
        // The refused loads leave the money of 5 untouched.
        EXPECT_EQ(data.Money(), 5);
    }
}

TEST_F(SaveFileTest, NegativeStageLengthIsAnEmptyStage)
{
    Le le;
    // 0xFFFFFFF0 is negative as a signed length; the load still succeeds, and the stage it sets is
    // empty, replacing "before".
    le.U8(1).U8(1).U16(0).Zeros(296).U32(0xFFFFFFF0u).U32(0).U32(0).U32(0).F32(40).U32(0).U32(0).U32(0).U32(0);
    folder.Write(SlotPath, le.bytes);
    GameData data(&services);
    data.SetStage("before");
    ASSERT_EQ(data.Load(SlotPath), S_OK);
    EXPECT_EQ(data.Stage(), "");
}

TEST_F(SaveFileTest, AnInterruptedOrFailedSaveKeepsTheOldFile)
{
    GameData data(&services);
    data.AddMoney(321);
    ASSERT_EQ(data.Save(SlotPath), S_OK);
    const std::vector<uint8_t> old = folder.Read(SlotPath);

    // A save cut off after writing part of its temporary file.
    folder.Write("Save/File01.Dat.tmp", {1, 1, 0});
    GameData reader(&services);
    // A leftover temporary file does not affect a load of the slot, which still holds 321.
    ASSERT_EQ(reader.Load(SlotPath), S_OK);
    EXPECT_EQ(reader.Money(), 321);

    data.AddMoney(1000);
    ASSERT_EQ(data.Save(SlotPath), S_OK) << "a stale temporary file is replaced";
    // After a successful save no file is left at the temporary name.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Save/File01.Dat.tmp"));
    const std::vector<uint8_t> saved = folder.Read(SlotPath);

    // A temporary file that cannot be written: the save fails, the old file stays.
    std::filesystem::create_directories(folder.Path() / "Save/File01.Dat.tmp");
    data.AddMoney(5);
    // A directory at the temporary name makes the save return a negative HRESULT and leaves the
    // slot as it was.
    EXPECT_LT(data.Save(SlotPath), 0);
    EXPECT_EQ(folder.Read(SlotPath), saved);
    // The slot still holds 321 plus 1000 from the second save, without the extra 5.
    ASSERT_EQ(reader.Load(SlotPath), S_OK);
    EXPECT_EQ(reader.Money(), 1321);
    EXPECT_NE(old, saved);
}

// A sparse file far larger than any save: the load refuses it without
// allocating for it, and the slot header reads only the head.
TEST_F(SaveFileTest, HugeFileIsRefusedAndItsHeaderStillReads)
{
    Le le;
    // Money 77 at offset 24 and the stage "deep" right after the state block; the file is then
    // stretched to 2^40 bytes.
    le.U8(1).U8(1).U16(0).Zeros(20).U32(77).Zeros(272).Counted("deep");
    folder.Write(SlotPath, le.bytes);
    std::filesystem::resize_file(folder.Path() / SlotPath, uint64_t{1} << 40);
    GameData data(&services);
    data.AddMoney(5);
    // The full load refuses the oversized file and keeps the money of 5.
    EXPECT_EQ(data.Load(SlotPath), E_FAIL);
    EXPECT_EQ(data.Money(), 5);

    GameData header(&services);
    SaveVersion version;
    ASSERT_EQ(header.ReadHeader(SlotPath, &version), S_OK);
    EXPECT_EQ(header.Money(), 77);
    EXPECT_EQ(header.Stage(), "deep");
    EXPECT_EQ(version.minor, 1);
}

// A stage length field of 2^31 - 1 in a sparse slot of 1 TB: the header
// read refuses it at once instead of reading gigabytes of nothing.
TEST_F(SaveFileTest, StageLengthIsBoundedByTheLongestStageASaveHolds)
{
    Le huge;
    huge.U8(1).U8(1).U16(0).Zeros(296).U32(0x7FFFFFFF);
    folder.Write(SlotPath, huge.bytes);
    std::filesystem::resize_file(folder.Path() / SlotPath, uint64_t{1} << 40);
    GameData header(&services);
    EXPECT_EQ(header.ReadHeader(SlotPath), E_FAIL);

    // MaxStageLength is the longest stage SetStage accepts. One byte more is refused alike by
    // SetStage, Load and ReadHeader.
    const struct {
        size_t length;
        bool taken;
    } cases[] = {{MaxStageLength, true}, {MaxStageLength + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string stage(c.length, 's');
        GameData data(&services);
        data.SetStage("before");
        // A refused SetStage leaves the earlier stage in place.
        EXPECT_EQ(data.SetStage(stage.c_str()), c.taken);
        EXPECT_EQ(data.Stage(), c.taken ? stage : "before");

        // The readers take what the writer may write, and no more.
        Le le;
        le.U8(1).U8(1).U16(0).Zeros(296).Counted(stage).U32(0).U32(0).U32(0).F32(40).U32(0).U32(0).U32(0).U32(0);
        folder.Write(SlotPath, le.bytes);
        const HRESULT expected = c.taken ? S_OK : E_FAIL;
        GameData loaded(&services);
        EXPECT_EQ(loaded.Load(SlotPath), expected);
        GameData head(&services);
        EXPECT_EQ(head.ReadHeader(SlotPath), expected);
        if (c.taken) {
            EXPECT_EQ(loaded.Stage(), stage);
            EXPECT_EQ(head.Stage(), stage);
        }
    }
}

// The temporary file of a save is made afresh: a link planted at its name
// is replaced, not written through, and the slot stays a plain file.
TEST_F(SaveFileTest, SaveNeverWritesThroughALinkAtItsTemporaryName)
{
    const std::filesystem::path outside = folder.Path() / "outside.txt";
    folder.Write("outside.txt", {'k', 'e', 'e', 'p'});
    std::filesystem::create_directories(folder.Path() / "Save");
    // The temporary name is a symlink to a file outside the Save folder before the save runs.
    std::filesystem::create_symlink(outside, folder.Path() / "Save/File01.Dat.tmp");
    GameData data(&services);
    data.AddMoney(77);
    ASSERT_EQ(data.Save(SlotPath), S_OK);
    // The outside file still reads "keep", while the slot is a regular file that loads with the
    // new money.
    EXPECT_EQ(folder.Read("outside.txt"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(std::filesystem::is_symlink(folder.Path() / SlotPath));
    GameData reader(&services);
    ASSERT_EQ(reader.Load(SlotPath), S_OK);
    EXPECT_EQ(reader.Money(), 77);
}

TEST_F(SaveFileTest, HeaderOfShortOrNewerFiles)
{
    GameData data(&services);
    SaveVersion version;
    // A bare 4-byte header of version 2.0 is refused as newer, with the major reported, even
    // though no state follows.
    folder.Write(SlotPath, Le().U8(2).U8(0).U16(0).bytes);
    EXPECT_EQ(data.ReadHeader(SlotPath, &version), E_INVALIDARG) << "a newer version is told apart from damage";
    EXPECT_EQ(version.major, 2);
    // Version 1.1 but only 100 of the 296 state bytes.
    folder.Write(SlotPath, Le().U8(1).U8(1).U16(0).Zeros(100).bytes);
    EXPECT_EQ(data.ReadHeader(SlotPath), E_FAIL);
    // A stage length of 9 with only 3 bytes left.
    folder.Write(SlotPath, Le().U8(1).U8(1).U16(0).Zeros(296).U32(9).Raw("abc").bytes);
    EXPECT_EQ(data.ReadHeader(SlotPath), E_FAIL) << "a stage longer than the file";
    std::filesystem::remove(folder.Path() / SlotPath);
    // A directory in place of the slot file.
    std::filesystem::create_directories(folder.Path() / SlotPath);
    EXPECT_EQ(data.ReadHeader(SlotPath), E_FAIL) << "a folder";
    EXPECT_EQ(data.Load(SlotPath), E_FAIL) << "a folder";
}

// Records the order of the file operations of a save.
class WatchedFile : public DiskFile {
public:
    // target_ is the slot the save renames onto; Flush looks at it to tell whether that rename has
    // already happened.
    explicit WatchedFile(std::filesystem::path target) : target_(std::move(target)) {}
    HRESULT Write(const void* buffer, size_t count) override
    {
        calls.push_back("Write");
        return DiskFile::Write(buffer, count);
    }
    HRESULT Flush() override
    {
        // The slot does not exist before this save, so its presence at flush time would mean the
        // flush came after the rename.
        calls.push_back(std::filesystem::exists(target_) ? "Flush after rename" : "Flush");
        return DiskFile::Flush();
    }
    std::vector<std::string> calls;

private:
    std::filesystem::path target_;
};

TEST_F(SaveFileTest, SaveFlushesBeforeItRenames)
{
    WatchedFile file(folder.Path() / SlotPath);
    // ReplaceFileContents writes through the given DiskFile. Exactly one Write and one Flush must
    // happen, both before the slot exists.
    ASSERT_EQ(ReplaceFileContents(SlotPath, {1, 2, 3}, file), S_OK);
    EXPECT_EQ(file.calls, (std::vector<std::string>{"Write", "Flush"}));
    EXPECT_EQ(folder.Read(SlotPath), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SaveFileTest, PartyTacticsAndEscapeValueAreBroughtWithinRange)
{
    struct Case {
        int32_t tactics;
        float ehp;
        int32_t loadedTactics;
        float loadedEhp;
    };
    // Tactics of 99 and -5 load as 3 and 0, and ehp of 150, -3 and NaN as 100, 0 and 0; values in
    // range stay as they are.
    const Case cases[] = {{99, 150.0f, 3, 100.0f}, {-5, -3.0f, 0, 0.0f}, {2, std::nanf(""), 2, 0.0f}, {1, 55.5f, 1, 55.5f}};
    for (const Case& c : cases) {
        for (const SaveVersion version : {SaveVersion{1, 1, 0}, SaveVersion{1, 0, 0}}) {
            SCOPED_TRACE(testing::Message() << c.tactics << " " << c.ehp << " version 1." << int(version.minor));
            Le le;
            le.U8(version.major).U8(version.minor).U16(0).Zeros(296).U32(0).U32(0).U32(0);
            le.U32(static_cast<uint32_t>(c.tactics)).F32(c.ehp);
            // 1.1 stores an empty slot count, while 1.0 stores eight fixed 24-byte slots instead.
            if (version.minor == 1)
                le.U32(0);
            else
                le.Zeros(8 * 24);
            // No parties, roster members or hidden members.
            le.U32(0).U32(0).U32(0);
            folder.Write(SlotPath, le.bytes);
            GameData data(&services);
            ASSERT_EQ(data.Load(SlotPath), S_OK);
            EXPECT_EQ(data.ExParty().tactics, c.loadedTactics);
            EXPECT_EQ(data.ExParty().ehp, c.loadedEhp);
        }
    }
}

// A file with the given ex party and numbered parties (each written by the
// caller after its count) and one member for each name.
Le PartyFile(const std::function<void(Le&)>& exParty, uint32_t partyCount, const std::function<void(Le&)>& parties,
             std::initializer_list<const char*> members)
{
    Le le;
    // Version 1.1, a zero state block, and empty stage, variables and inventory.
    le.U8(1).U8(1).U16(0).Zeros(296).U32(0).U32(0).U32(0);
    // The ex party's tactics and ehp; the callback then writes its slot count and slots.
    le.U32(0).F32(40.0f);
    exParty(le);
    le.U32(partyCount);
    parties(le);
    le.U32(static_cast<uint32_t>(members.size()));
    // Each name becomes a level 3 Rogue, so every name used in a party has a roster entry.
    for (const char* name : members)
        Append(le, MemberBytes(name, "Rogue", 3, 0));
    // No hidden members.
    le.U32(0);
    return le;
}

TEST_F(SaveFileTest, FormationCellsAreBroughtWithinThePlacersRange)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float x, y;
        float loadedX, loadedY;
    };
    // Finite cells are kept first; the others take the first free cells.
    const Case cases[] = {
        {"Ann", 0.0f, 0.0f, 0.0f, 0.0f},     {"Bob", nan, 0.0f, -1.0f, 0.0f},
        {"Xen", 1e30f, -1e30f, 2.0f, -2.0f}, {"Dan", inf, 1.0f, 1.0f, 0.0f},
        {"Eve", -0.5f, -1.0f, -0.5f, -1.0f}, {"Fay", 2.5f, nan, 0.5f, -1.0f},
    };
    // An ex party without slots and one numbered party that holds all six cases in order.
    folder.Write(SlotPath, PartyFile([](Le& le) { le.U32(0); }, 1,
                                     [&cases](Le& le) {
                                         le.U32(0).F32(40.0f).U32(std::size(cases));
                                         for (const Case& c : cases)
                                             le.Slot(c.name, c.x, c.y);
                                     },
                                     {"Ann", "Bob", "Xen", "Dan", "Eve", "Fay"})
                               .bytes);
    GameData data(&services);
    ASSERT_EQ(data.Load(SlotPath), S_OK);
    ASSERT_EQ(data.Parties().size(), 1u);
    const PatyRecord& paty = data.Parties()[0];
    ASSERT_EQ(paty.Count(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Ann and Eve keep their cells, and Xen's huge finite values are expected at (2, -2). Bob,
        // Dan and Fay each have a non-finite coordinate and take (-1, 0), (1, 0) and (0.5, -1) in
        // slot order.
        EXPECT_EQ(paty.slots[i].x, cases[i].loadedX);
        EXPECT_EQ(paty.slots[i].y, cases[i].loadedY);
    }
}

TEST_F(SaveFileTest, PartyListsFollowTheRosterRules)
{
    // Ann twice in the ex party; Bob twice in party 0; Xen in parties 0 and 1;
    // six parties where the game allows four.
    folder.Write(SlotPath,
                 PartyFile([](Le& le) { le.U32(3).Slot("Ann", 0, 0).Slot("Ann", -1, 0).Slot("Bob", 1, 0); }, 6,
                           [](Le& le) {
                               le.U32(0).F32(40.0f).U32(3).Slot("Bob", 0, 0).Slot("Bob", -1, 0).Slot("Xen", 1, 0);
                               le.U32(0).F32(40.0f).U32(1).Slot("Xen", 0, 0);
                               le.U32(0).F32(40.0f).U32(1).Slot("Ann", 0, 0);
                               le.U32(0).F32(40.0f).U32(1).Slot("Dan", 0, 0);
                               le.U32(0).F32(40.0f).U32(1).Slot("Eve", 0, 0);
                               le.U32(0).F32(40.0f).U32(1).Slot("Fay", 0, 0);
                           },
                           {"Ann", "Bob", "Xen", "Dan", "Eve", "Fay"})
                     .bytes);
    GameData data(&services);
    // Sets the cap of four numbered parties before the load, which applies it.
    ASSERT_TRUE(data.SetMaxPaty(4));
    ASSERT_EQ(data.Load(SlotPath), S_OK);
    const auto names = [](const PatyRecord& paty) {
        std::vector<std::string> all;
        for (int i = 0; i < paty.Count(); ++i)
            all.emplace_back(paty.slots[static_cast<size_t>(i)].Name());
        return all;
    };
    using Names = std::vector<std::string>;
    // Ann's repeat in the ex party is dropped, while Bob stays in both the ex party and party 0.
    EXPECT_EQ(names(data.ExParty()), (Names{"Ann", "Bob"}));
    std::vector<Names> parties;
    for (const PatyRecord& paty : data.Parties())
        parties.push_back(names(paty));
    EXPECT_EQ(parties, (std::vector<Names>{{"Bob", "Xen"}, {"Ann"}, {"Dan"}, {"Eve"}}))
        << "party 1 held only a repeated member and went; the sixth party went to the reserve";
    EXPECT_EQ(data.Roster().size(), 6u) << "no member is lost";
    EXPECT_EQ(data.FindPatyOf("Fay"), -1);
    // Fay, left out of every party, is the only member in reserve.
    EXPECT_EQ(data.CountStockMembers(), 1);
}

} // namespace
} // namespace vorn2
