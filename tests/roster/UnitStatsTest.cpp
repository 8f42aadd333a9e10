// Tests of the stat core: skill sets, passive and leader abilities, and the
// stats a member fields with under its leader.
#include <gtest/gtest.h>

#include "data/TableTestSupport.h"
#include "roster/MemberGrowth.h"
#include "roster/UnitStats.h"

namespace vorn2 {
namespace {

using test::TableWorld;

// One skill for a test member: a name looked up in the loaded skill table and the level to learn
// it at.
struct Learned {
    const char* name;
    int level;
};

// Each test gets a fresh TableWorld and SkillTable, and SetUp loads the ability skills into both.
// TearDown puts the soul setting back to 1.0 so that a test which changes it with SetSoul does not
// carry the change into the next test.
class UnitStatsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(test::LoadAbilitySkills(world, skills), S_OK); }
    void TearDown() override { SetSoul(1.0f); }

    // A member of the default job with every stat at value and the given skills.
    MemberRecord Member(float value, std::initializer_list<Learned> learned = {})
    {
        MemberRecord record = world.Make("rival", "default", 1);
        // Writes value into MemberStatCount floats starting at hp, so this relies on the stats
        // lying contiguously from hp onward. The tests read them by index: 0 for hp, 2 for atc and
        // 6 for mov.
        std::fill(&record.hp, &record.hp + MemberStatCount, value);
        // Every slot is reset first, so slots past the learned list stay blank.
        std::fill(std::begin(record.skills), std::end(record.skills), SkillSlot());
        int slot = 0;
        for (const Learned& skill : learned) {
            std::strncpy(record.skills[slot].name, skill.name, FixedNameSize - 1);
            record.skills[slot++].level = static_cast<uint8_t>(skill.level);
        }
        return record;
    }
    // Pairs the world's services with the loaded skill table. A new one is built on each call.
    StatTables Tables() { return StatTables{world.services, skills}; }
    // Looks up the skill id by name in the loaded table, for comparing against SkillSet entries.
    int Id(const char* name) const { return skills.Names().Find(name); }

    TableWorld world;
    SkillTable skills;
};

TEST_F(UnitStatsTest, PassiveAbilitiesSumTheirOwnKindByAbilityKey)
{
    struct Case {
        const char* what;
        std::initializer_list<Learned> learned;
        int avoid;
        float hp;
        float overdrivePower, overdriveRatio;
    };
    // Each case gives the passive values expected from its skills. Avoid adds across skills of its
    // kind (25 from avoid and dodge), and a fractional power truncates to an int (12.7 gives 12).
    // Hp multipliers combine by adding to 1 (1 + 0.2 - 0.5 = 0.7). Overdrive keeps the largest
    // ratio but sums the power. A leader skill such as guard leaves the passives alone.
    const Case cases[] = {
        {"none", {}, 0, 1.0f, 0.0f, 0.0f},
        {"two avoid skills add", {{"avoid", 1}, {"dodge", 1}}, 25, 1.0f, 0.0f, 0.0f},
        {"pow 12.7 truncates", {{"avoid", 2}}, 12, 1.0f, 0.0f, 0.0f},
        {"a leader skill is no passive", {{"guard", 1}}, 0, 1.0f, 0.0f, 0.0f},
        {"hp_up 0.2 with hp_dwn 0.5", {{"hp_up", 1}, {"hp_dwn", 1}}, 0, 0.7f, 0.0f, 0.0f},
        {"largest range, summed power", {{"overdrive", 1}, {"rage", 1}}, 0, 1.0f, 1.5f, 0.3f},
    };
    for (const Case& c : cases) {
        UnitStats unit;
        unit.SetStats(Member(100.0f, c.learned), Tables());
        const PassiveAbility& passive = unit.abilities.passive;
        EXPECT_EQ(passive.avoid, c.avoid) << c.what;
        EXPECT_FLOAT_EQ(passive.stats[0], c.hp) << c.what;
        // Index 6 is expected to stay at the neutral multiplier 1 in every case.
        EXPECT_FLOAT_EQ(passive.stats[6], 1.0f) << c.what;
        EXPECT_FLOAT_EQ(passive.overdrivePower, c.overdrivePower) << c.what;
        EXPECT_FLOAT_EQ(passive.overdriveRatio, c.overdriveRatio) << c.what;
        // Max hp is the record's 100 times the passive hp multiplier, for example 100 x 0.7 = 70.
        EXPECT_FLOAT_EQ(unit.max[0], 100.0f * c.hp) << c.what;
    }
}

TEST_F(UnitStatsTest, LeaderAbilitiesAreNeutralWithoutLeaderSkills)
{
    UnitStats unit;
    unit.SetStats(Member(50.0f, {{"avoid", 1}}), Tables());
    // Leader abilities are loaded here separately from SetStats. With only a passive skill, every
    // factor stays at the neutral 1 and the additive fields stay at 0.
    unit.abilities.leader.Load(unit.skills, skills);
    const LeaderAbility& leader = unit.abilities.leader;
    for (float factor : {leader.medical, leader.spdForm, leader.solidForm, leader.gurdForm, leader.grow,
                         leader.active, leader.magForce, leader.military, leader.rangeup})
        EXPECT_FLOAT_EQ(factor, 1.0f);
    EXPECT_EQ(leader.gutsMagic, 0);
    EXPECT_EQ(leader.gutsLife, 0);
    EXPECT_FLOAT_EQ(leader.braveup, 0.0f);

    // The same unit is reused with a new record, and Load is called again. Passive avoid going
    // back to 0 shows that SetStats drops what the first record's avoid skill gave.
    unit.SetStats(Member(50.0f, {{"military", 1}, {"braveup", 1}, {"guard", 1}}), Tables());
    unit.abilities.leader.Load(unit.skills, skills);
    EXPECT_FLOAT_EQ(leader.military, 1.2f) << "stored as 1 + pow";
    EXPECT_FLOAT_EQ(leader.braveup, 0.5f) << "stored as pow";
    EXPECT_EQ(unit.abilities.passive.avoid, 0);
}

TEST_F(UnitStatsTest, LeaderBonusIsHalfOfWhatTheScaledLeaderStatExceeds)
{
    struct Case {
        float factor, leaderAtc, ownAtc, bonus;
    };
    // The bonus is int((factor x leaderAtc - ownAtc) x 0.5), and it is 0 when the scaled leader
    // stat falls short. For example, 1.0 x 100 - 80 = 20, halved to 10. In the last case 1.2 x 50
    // = 60 is below 80, so the bonus is 0.
    const Case cases[] = {
        {1.2f, 100.0f, 80.0f, 20.0f}, // int((120 - 80) x 0.5)
        {1.0f, 100.0f, 80.0f, 10.0f},
        {1.2f, 100.0f, 119.0f, 0.0f}, // int(0.5) truncates
        {1.2f, 50.0f, 80.0f, 0.0f},   // a weaker leader lifts nothing
    };
    for (const Case& c : cases) {
        MemberRecord leader = Member(c.leaderAtc);
        MemberRecord own = Member(c.ownAtc);
        // The leader's mov is far above the member's. A zero mov bonus therefore shows that mov is
        // left out, not merely not exceeded.
        leader.mov = 1000.0f;
        UnitStats unit;
        unit.SetStatsRelative(own, leader, c.factor, Tables());
        EXPECT_FLOAT_EQ(unit.leaderBonus[2], c.bonus) << c.factor << " x " << c.leaderAtc << " over " << c.ownAtc;
        EXPECT_FLOAT_EQ(unit.max[2], c.ownAtc + c.bonus);
        EXPECT_FLOAT_EQ(unit.leaderBonus[6], 0.0f) << "mov never gets a bonus";
    }
}

TEST_F(UnitStatsTest, JoiningTakesTheLeadersMilitaryAndLeaderAbilities)
{
    UnitStats leader;
    // With no leader, the unit's military of 1.2 comes from its own skill, and it gets no bonus.
    leader.Join(Member(100.0f, {{"military", 1}}), nullptr, Tables());
    ASSERT_FLOAT_EQ(leader.abilities.leader.military, 1.2f);
    EXPECT_FLOAT_EQ(leader.leaderBonus[2], 0.0f);

    UnitStats member;
    // The member takes the leader's military of 1.2: int((1.2 x 100 - 80) x 0.5) = 20, so its
    // current atc is 80 + 20 = 100.
    member.Join(Member(80.0f), &leader, Tables());
    EXPECT_FLOAT_EQ(member.leaderBonus[2], 20.0f);
    EXPECT_FLOAT_EQ(member.now[2], 100.0f);
    EXPECT_FLOAT_EQ(member.abilities.leader.military, 1.2f) << "from the leader's skills";

    // Joining with itself as leader must add nothing. The formula would otherwise give int((1.2 x
    // 100 - 100) x 0.5) = 10.
    leader.Join(leader.info.record, &leader, Tables());
    EXPECT_FLOAT_EQ(leader.leaderBonus[2], 0.0f) << "a leader is not relative to itself";
}

TEST_F(UnitStatsTest, StatsMultiplyThenAddSoulLeaderAndEquipment)
{
    SetSoul(0.5f);
    struct Case {
        const char* what;
        int kills;
        std::initializer_list<Learned> learned;
        float hp, atc, mov;
    };
    // With soul at 0.5 and four kills, soul_str adds 0.2 x the record's 100 = 20 to each stat. The
    // soul growth is added after the multipliers: hp_up gives 100 x 1.2 + 20 = 140, not 120 x 1.2.
    // Atc also gets the sword's 12, so 100 + 20 + 12 = 132. With no kills, or without soul_str,
    // nothing is added.
    const Case cases[] = {
        {"no kills: no soul growth", 0, {{"soul_str", 1}}, 100.0f, 112.0f, 100.0f},
        {"4 kills: 0.2 x record", 4, {{"soul_str", 1}}, 120.0f, 132.0f, 120.0f},
        {"soul on unmultiplied stats", 4, {{"soul_str", 1}, {"hp_up", 1}}, 140.0f, 132.0f, 120.0f},
        {"kills without soul_str", 4, {}, 100.0f, 112.0f, 100.0f},
    };
    for (const Case& c : cases) {
        MemberRecord record = Member(100.0f, c.learned);
        record.kill = c.kills;
        record.wep = world.items.Get(1).ref; // sword1: atc 12, def 5
        UnitStats unit;
        unit.SetStats(record, Tables());
        EXPECT_FLOAT_EQ(unit.max[0], c.hp) << c.what;
        EXPECT_FLOAT_EQ(unit.max[2], c.atc) << c.what;
        EXPECT_FLOAT_EQ(unit.max[6], c.mov) << c.what;
        EXPECT_FLOAT_EQ(unit.now[0], unit.max[0]) << "starts full";
    }
}

TEST_F(UnitStatsTest, TheSoulExponentFallsBackToOne)
{
    // Zero and negative values are not kept, and Soul reports 1 for them. A positive 0.25 is
    // returned as set.
    for (float soul : {0.0f, -2.0f}) {
        SetSoul(soul);
        EXPECT_FLOAT_EQ(Soul(), 1.0f) << soul;
    }
    SetSoul(0.25f);
    EXPECT_FLOAT_EQ(Soul(), 0.25f);
}

TEST_F(UnitStatsTest, SkillSetsAddLevelsUpToTheCapAndListByKind)
{
    SkillSet set;
    // The two adds at level 3 are expected to reach MaxSkillLevel, and a further add once at the
    // cap returns false.
    EXPECT_TRUE(set.Add(Id("avoid"), 3, skills));
    EXPECT_TRUE(set.Add(Id("avoid"), 3, skills)) << "a second source adds";
    EXPECT_EQ(set.Passives().Find(Id("avoid")).level, MaxSkillLevel());
    EXPECT_FALSE(set.Add(Id("avoid"), 1, skills)) << "already at the cap";
    EXPECT_FALSE(set.Add(Id("odd"), 1, skills)) << "no such kind";
    // Level 0 is refused even for a known skill.
    EXPECT_FALSE(set.Add(Id("slash"), 0, skills));
    EXPECT_FALSE(set.AddByName("unknown", 1, skills));
    EXPECT_TRUE(set.AddByName("military", 1, skills));
    EXPECT_TRUE(set.AddByName("slash", 2, skills));

    // The list follows skill kind, not the order of adding: slash was added last but comes first.
    const int expected[] = {Id("slash"), Id("avoid"), Id("military")};
    ASSERT_EQ(set.Count(), 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(set.GetNth(n).id, expected[n]) << n;
    // Indices out of range on either side give an empty entry with id and level 0 instead of
    // failing.
    EXPECT_EQ(set.GetNth(3).id, 0);
    EXPECT_EQ(set.GetNth(-1).level, 0);
    EXPECT_EQ(set.FindByName("slash", skills).level, 2);
    EXPECT_EQ(set.FindByName("military", skills).level, 1);
    EXPECT_EQ(set.FindByName("dodge", skills).level, 0);
}

TEST_F(UnitStatsTest, PotionsRevivesAndRushAreCountedPerBattle)
{
    UnitStats unit;
    unit.SetStats(Member(10.0f, {{"potion", 1}}), Tables());
    AbilityBlock& block = unit.abilities;
    EXPECT_TRUE(block.UsePotion());
    EXPECT_TRUE(block.UsePotion());
    EXPECT_FALSE(block.UsePotion()) << "a potion count of 2 allows two";
    EXPECT_FALSE(block.UseRevive()) << "no revive limit";

    // With rush set to 2, NextRush gives two trues and then a false, repeating in cycles of three.
    block.passive.rush = 2;
    const bool series[] = {true, true, false, true, true, false};
    for (bool expected : series)
        EXPECT_EQ(block.NextRush(), expected);
    // Clear resets the per-battle state: the rush cycle and potionsUsed.
    block.Clear();
    EXPECT_FALSE(block.NextRush()) << "no rush after clearing";
    EXPECT_EQ(block.potionsUsed, 0);
}

} // namespace
} // namespace vorn2
