/*
 * Checks member creation, stat growth, experience, the level and skill caps, POW items and class
 * changes against a TableWorld's tables and services. Growth draws one random factor per stat.
 * Several tests therefore reseed the program-wide generator, draw the same factors themselves and
 * replay the action, so they can predict exact stats or count the draws. The level cap, the skill
 * cap and the experience per level are program-wide settings, and the fixture puts them back after
 * each test so that one test's changes do not reach the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include "data/TableTestSupport.h"
#include "platform/Random.h"
#include "roster/MemberGrowth.h"

namespace vorn2::test {
namespace {

// Restores the program-wide caps after each test.
class GrowthTest : public ::testing::Test {
protected:
    // Restores max level 99, skill cap 4 and 50 experience per level, the values every test's
    // expectations assume.
    ~GrowthTest() override
    {
        SetMaxLevel(99);
        SetMaxSkillLevel(4);
        SetNextExp(50);
    }

    // Counts the random numbers an action uses up. Under seed 99 it records the first number drawn
    // after the action, then reseeds and counts draws until that number comes up again. An action
    // drawing six numbers makes the recorded value the seventh, which is found after six draws; -1
    // means it did not appear within 1000 draws.
    int DrawsOf(const std::function<void()>& action)
    {
        SeedRandom(99);
        action();
        const int next = Random();
        SeedRandom(99);
        for (int draws = 0; draws < 1000; ++draws) {
            if (Random() == next)
                return draws;
        }
        return -1;
    }

    TableWorld world;
};

// Twelve factors under seed 5 stay within 0.995 to 1.05.
TEST_F(GrowthTest, NewMemberStatsFollowTheRandomFactors)
{
    SeedRandom(5);
    float r[12];
    for (float& f : r)
        f = GrowthRandom();
    EXPECT_GE(*std::min_element(r, r + 12), 0.995f);
    EXPECT_LE(*std::max_element(r, r + 12), 1.05f);

    // Reseeding makes Init draw the same twelve factors: r[0] to r[5] for the creation growth and
    // r[6] to r[11] for the level growth, one per stat each time. So hp uses r[0] and r[6], atc
    // r[2] and r[8], and spd r[5] and r[11].
    SeedRandom(5);
    MemberRecord m;
    ASSERT_TRUE(m.Init("hero", "fighter", 3, world.services));
    // Base 40 x param 1.0, growth 1.0 x 1.0 x 3 (doubled for hp and mp): two levels at creation, then three.
    EXPECT_FLOAT_EQ(m.hp, 40.0f + 2.0f * (r[0] * 6.0f) + 3.0f * (r[6] * 6.0f));
    EXPECT_FLOAT_EQ(m.atc, 40.0f + 2.0f * (r[2] * 3.0f) + 3.0f * (r[8] * 3.0f));
    EXPECT_FLOAT_EQ(m.spd, 40.0f + 2.0f * (r[5] * 3.0f) + 3.0f * (r[11] * 3.0f));
    EXPECT_FLOAT_EQ(m.mov, 1.0f) << "mov is the param itself and never grows";
    EXPECT_EQ(m.level, 3);
    EXPECT_EQ(m.alllevel, 3);
    EXPECT_EQ(m.PasonName(), "hero");
    // Slash is taught at total level 3, so a member created at level 2 has no skills.
    EXPECT_EQ(m.GetSkillLevel("Slash"), 1) << "learned at total level 3";

    MemberRecord low;
    ASSERT_TRUE(low.Init("hero", "fighter", 2, world.services));
    EXPECT_EQ(low.SkillCount(), 0);
    MemberRecord unknownJob;
    ASSERT_TRUE(unknownJob.Init("hero", "pirate", 1, world.services));
    EXPECT_EQ(unknownJob.JobName(), "default") << "a job the table lacks becomes the default job";

    // Each refused set (no job, level 0, a person the table lacks, no person) leaves the record's
    // person name empty.
    const struct {
        const char* pason;
        const char* job;
        int level;
    } refused[] = {{"hero", nullptr, 1}, {"hero", "fighter", 0}, {"stranger", "fighter", 1}, {nullptr, "fighter", 1}};
    for (const auto& c : refused) {
        MemberRecord r;
        EXPECT_FALSE(r.Init(c.pason, c.job, c.level, world.services));
        EXPECT_EQ(r.pason[0], '\0');
    }
}

// Each level adds half the bonus plus the factor times person growth times
// job growth times 3, doubled for hp and mp.
TEST_F(GrowthTest, GrowthMultipliesPersonAndJobAndAddsHalfTheBonus)
{
    // With growths 1 + 0.25 i and 2 - 0.125 i, atc (i = 2) grows per level by 1.5 × 1.75 × 3 =
    // 7.875 times its factor, plus half its bonus of 2. hp (i = 0) grows by 1 × 2 × 3 × 2 = 12
    // times its factor, plus 2.
    PasonRecord pason;
    JobRecord job;
    for (int i = 0; i < StatCount; ++i) {
        pason.grow[i] = 1.0f + 0.25f * static_cast<float>(i);
        job.grow[i] = 2.0f - 0.125f * static_cast<float>(i);
    }
    MemberRecord m = world.Make("rival", "fighter", 1);
    const float bonus[StatCount] = {4.0f, 6.0f, 2.0f, 8.0f, 10.0f, 12.0f, 0.0f};
    std::copy(std::begin(bonus), std::end(bonus), m.bonus);
    const MemberRecord before = m;

    SeedRandom(17);
    float r[StatCount];
    for (float& f : r)
        f = GrowthRandom();
    SeedRandom(17);
    // ApplyGrowth for 2 levels draws the factors once and applies each one twice, so the
    // expectation multiplies a single factor by 2.
    MemberGrowth(m, world.services).ApplyGrowth(pason, job, 2);

    const float* grown[] = {&m.hp, &m.mp, &m.atc, &m.def, &m.mag, &m.spd};
    const float* old[] = {&before.hp, &before.mp, &before.atc, &before.def, &before.mag, &before.spd};
    // Only the six growing stats are checked; mov, the seventh bonus entry, is left out.
    for (int i = 0; i < 6; ++i) {
        const float doubling = i < 2 ? 2.0f : 1.0f;
        const float expected = *old[i] + 2.0f * (0.5f * bonus[i] + r[i] * pason.grow[i] * job.grow[i] * 3.0f * doubling);
        EXPECT_FLOAT_EQ(*grown[i], expected) << "stat " << i;
    }
}

// LevelUp draws one factor per stat per call, not per level: five levels in one call cost 6 draws,
// while five single calls cost 30. Zero levels, or a member at the level cap, draw nothing.
TEST_F(GrowthTest, RandomDrawsPerLevelUp)
{
    MemberRecord m = world.Make("hero", "fighter", 1);
    MemberGrowth growth(m, world.services);
    EXPECT_EQ(DrawsOf([&] { growth.LevelUp(5); }), 6) << "one factor per stat serves five levels";
    EXPECT_EQ(DrawsOf([&] { for (int i = 0; i < 5; ++i) growth.LevelUp(1); }), 30);
    EXPECT_EQ(DrawsOf([&] { growth.LevelUp(0); }), 0);
    m.level = 99;
    EXPECT_EQ(DrawsOf([&] { growth.LevelUp(1); }), 0);
}

// A target two levels above brings 11, an equal one 14, one level below 8, and five or seven below
// bring 1 and 0.
TEST_F(GrowthTest, ExperienceAHitBrings)
{
    const struct {
        int own;
        int target;
        int base;
    } bases[] = {{10, 9, 8}, {10, 5, 1}, {10, 3, 0}, {10, 10, 14}, {5, 7, 11}};
    for (const auto& c : bases)
        EXPECT_EQ(ExpGain::BaseExp(c.own, c.target), c.base) << c.own << " on " << c.target;

    // Each level costs NextExp times the member's own level, and a level is gained only while
    // experience exceeds that cost. At level 2 the cost is 100: 92 + 8 = 100 stays, while 242 + 8
    // = 250 pays twice and keeps 50. Levels below 1, INT_MIN included, count as 1 and pay 50, so
    // 60 + 5 = 65 leaves 15. The hit's 8 is scaled by the factor before a kill triples it: 8 × 1.5
    // × 3 = 36. Experience stops at INT_MAX, and 2147483647 = 4294967 × 500 + 147.
    const struct {
        const char* name;
        int level;
        int exp;
        int targetLevel;
        float factor;
        bool killed;
        int levels;
        int expAfter;
    } gains[] = {
        {"a hit on a lower level", 10, 0, 9, 1.0f, false, 0, 8},
        {"a kill triples", 10, 0, 9, 1.0f, true, 0, 24},
        {"the factor scales before the kill", 10, 0, 9, 1.5f, true, 0, 36},
        {"exactly one level's worth stays", 2, 92, 4, 1.0f, false, 0, 100},
        {"two levels, 50 left", 2, 242, 4, 1.0f, false, 2, 50},
        {"at the cap nothing changes", 99, 7, 99, 1.0f, true, 0, 7},
        {"a level below 1 counts as 1", -5, 0, 1, 1.0f, false, 0, 5},
        {"a level past the int range counts as 1", INT_MIN, 60, 1, 1.0f, false, 1, 15},
        {"experience stops at the int range", 10, INT_MAX - 10, 10, 1e9f, true, 4294967, 147},
    };
    for (const auto& c : gains) {
        MemberRecord own;
        own.level = c.level;
        own.exp = c.exp;
        MemberRecord target;
        target.level = c.targetLevel;
        // The reported count is not cut to the cap of 99 given to ExpGain; only a member already
        // at the cap gains nothing.
        EXPECT_EQ(ExpGain(own, 99).Gain(target, c.factor, c.killed), c.levels) << c.name;
        EXPECT_EQ(own.exp, c.expAfter) << c.name;
    }
}

// GainExp applies the levels ExpGain computes, so level 2 with 242 reaches 4 with 50 left. It
// plays "levup" once for the whole gain, and with zero experience it returns false.
TEST_F(GrowthTest, GainExpRaisesLevelsUpToTheCapWithTheLevelUpSound)
{
    MemberRecord target = world.Make("rival", "fighter", 4);

    MemberRecord m = world.Make("hero", "fighter", 2);
    m.exp = 242;
    EXPECT_TRUE(MemberGrowth(m, world.services).GainExp(target, 1.0f, false));
    EXPECT_EQ(m.level, 4);
    EXPECT_EQ(m.exp, 50);
    EXPECT_EQ(world.services.sounds, std::vector<std::string>{"levup"});

    EXPECT_FALSE(MemberGrowth(m, world.services).GainExp(MemberRecord(), 0.0f, false)) << "no experience, no level";

    world.services.sounds.clear();
    // With 1 experience per level, a kill from level 98 pays for many levels, yet the member stops
    // at 99.
    SetNextExp(1);
    MemberRecord nearCap = world.Make("hero", "fighter", 98);
    target.level = 99;
    EXPECT_TRUE(MemberGrowth(nearCap, world.services).GainExp(target, 1.0f, true));
    EXPECT_EQ(nearCap.level, 99) << "experience stops at the cap";
    // A zero is refused and the earlier setting stays.
    EXPECT_FALSE(SetNextExp(0));
    EXPECT_EQ(NextExp(), 1);
}

// A zero cap is refused. LevelUp itself ignores the cap, so five levels from 98 give 103. Once the
// level is past the cap, a further call fails and leaves the record unchanged byte for byte until
// the cap is raised.
TEST_F(GrowthTest, LevelCap)
{
    MemberRecord m = world.Make("hero", "fighter", 1);
    MemberGrowth growth(m, world.services);
    EXPECT_FALSE(SetMaxLevel(0));
    EXPECT_EQ(MaxLevel(), 99);
    m.level = 98;
    EXPECT_TRUE(growth.LevelUp(5));
    EXPECT_EQ(m.level, 103) << "only experience is cut at the cap";
    const MemberRecord before = m;
    EXPECT_FALSE(growth.LevelUp(1));
    EXPECT_EQ(std::memcmp(&before, &m, sizeof m), 0);
    EXPECT_TRUE(SetMaxLevel(200));
    EXPECT_TRUE(growth.LevelUp(1));
    EXPECT_EQ(m.level, 104);

    // Both level and alllevel would pass INT32_MAX here, and both stop at it.
    MemberRecord bad;
    bad.alllevel = INT32_MAX - 1;
    MemberGrowth badGrowth(bad, world.services);
    EXPECT_TRUE(badGrowth.LevelUp(INT32_MAX));
    EXPECT_EQ(bad.level, INT32_MAX);
    EXPECT_EQ(bad.alllevel, INT32_MAX) << "level sums saturate";
}

// With the cap at 4, Fire is refused for 0 levels and cut to 4 from 9. At the cap, +1, -1 and -3
// are refused; only -4, which brings the level to 0, succeeds, and it removes the skill.
TEST_F(GrowthTest, SkillsAndTheSkillCap)
{
    struct Step {
        const char* name;
        int levels;
        bool answer;
        int level; // of Fire afterwards
    };
    const Step steps[] = {{"Fire", 0, false, 0}, {"Fire", 9, true, 4}, {"Fire", 1, false, 4}, {"Fire", -1, false, 4},
        {"Fire", -3, false, 4}, {"Fire", -4, true, 0}};
    MemberRecord m = world.Make("rival", "fighter", 1);
    MemberGrowth growth(m, world.services);
    for (const Step& s : steps) {
        EXPECT_EQ(growth.LearnSkill(s.name, s.levels), s.answer) << s.levels;
        EXPECT_EQ(m.GetSkillLevel("Fire"), s.level) << s.levels;
    }
    EXPECT_FALSE(growth.LearnSkill(nullptr, 1));
    EXPECT_FALSE(growth.LearnSkill("", 1)) << "an empty name is no skill";
    EXPECT_EQ(m.SkillCount(), 0);

    // A long name is stored cut to 15 bytes on a character boundary, and the
    // next lesson finds that slot instead of taking a new one.
    const std::string longName = "Sword" + std::string(5, 'X') + "\x83\x5C\x83\x5C\x83\x5C";
    EXPECT_TRUE(growth.LearnSkill(longName.c_str(), 1));
    EXPECT_TRUE(growth.LearnSkill(longName.c_str(), 1));
    EXPECT_EQ(m.SkillCount(), 1);
    EXPECT_EQ(FixedNameView(m.skills[0].name), "SwordXXXXX\x83\x5C\x83\x5C") << "the split character is left out";
    EXPECT_EQ(m.skills[0].level, 2);
    // -2 takes the level from 2 to 0 and frees the slot.
    EXPECT_TRUE(growth.LearnSkill(longName.c_str(), -2));
    EXPECT_EQ(m.SkillCount(), 0);

    // Under cap 6, Fire goes 0 → 3 → 2, and 9 more levels are cut to 6.
    EXPECT_TRUE(SetMaxSkillLevel(6));
    EXPECT_TRUE(growth.LearnSkill("Fire", 3));
    EXPECT_TRUE(growth.LearnSkill("Fire", -1));
    EXPECT_EQ(m.GetSkillLevel("Fire"), 2) << "below the cap a negative count lowers";
    EXPECT_TRUE(growth.LearnSkill("Fire", 9));
    EXPECT_EQ(m.GetSkillLevel("Fire"), 6);

    // Fire plus A to G fill all eight slots, so H finds none.
    const char* names[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (const char* name : names)
        EXPECT_TRUE(growth.LearnSkill(name, 1));
    EXPECT_FALSE(growth.LearnSkill("H", 1)) << "eight slots";
    // Removing slot 0 (Fire) moves A into it and frees slot 7; indexes 8 and -1 are out of range.
    EXPECT_TRUE(growth.RemoveSkill(0));
    EXPECT_STREQ(m.skills[0].name, "A") << "later slots move up";
    EXPECT_TRUE(m.skills[7].IsFree());
    EXPECT_FALSE(growth.RemoveSkill(8));
    EXPECT_FALSE(growth.RemoveSkill(-1));
}

TEST_F(GrowthTest, PowItems)
{
    struct Case {
        const char* what;
        int level;
        int16_t item;
        bool answer;
        const char* message;
        std::function<void(const MemberRecord&)> check;
    };
    // Each case makes a fresh member of the given level and uses the POW item with that id.
    // pow/lev/3 turns up to three levels into lev points without touching alllevel. Level 10 drops
    // to 7 with 3 points and level 2 drops only to 1, while at level 1 nothing can be taken and
    // the item is refused.
    const Case cases[] = {
        {"pow/hp/5", 10, 20, true, "", [](const MemberRecord& m) { EXPECT_EQ(m.bonus[0], 5.0f); }},
        {"pow/atc/0 counts as 1", 10, 21, true, "", [](const MemberRecord& m) { EXPECT_EQ(m.bonus[2], 1.0f); }},
        {"pow/lev/3", 10, 24, true, "",
            [](const MemberRecord& m) {
                EXPECT_EQ(m.level, 7);
                EXPECT_EQ(m.levPoints, 3);
                EXPECT_EQ(m.alllevel, 10);
            }},
        {"pow/lev/3 at level 2", 2, 24, true, "", [](const MemberRecord& m) { EXPECT_EQ(m.level, 1); }},
        {"pow/lev/3 at level 1", 1, 24, false, "", [](const MemberRecord& m) { EXPECT_EQ(m.levPoints, 0); }},
        {"skill/Fire/9", 10, 25, true, "", [](const MemberRecord& m) { EXPECT_EQ(m.GetSkillLevel("Fire"), 4); }},
        {"class/20/2 at 25", 25, 27, true, "",
            [](const MemberRecord& m) {
                // The class item works only from level 20. At 25 it makes the member a Lord, which
                // teaches Rally and Slash once more; at 15 it fails with "lowlevel".
                EXPECT_EQ(m.JobName(), "Lord");
                EXPECT_EQ(m.GetSkillLevel("Rally"), 1);
                EXPECT_EQ(m.GetSkillLevel("Slash"), 2) << "taught once more by the new job";
            }},
        {"class/20/2 at 15", 15, 27, false, "lowlevel", [](const MemberRecord& m) { EXPECT_EQ(m.JobName(), "fighter"); }},
        {"unknown tag", 10, 28, false, "", nullptr},
        {"not a POW item", 10, 1, false, "", nullptr},
        {"no such item", 10, 99, false, "", nullptr},
    };
    // Messages are cleared per case. No refused case other than "lowlevel" posts a message.
    for (const Case& c : cases) {
        MemberRecord m = world.Make("hero", "fighter", c.level);
        world.services.messages.clear();
        const ItemRef ref{Pow, c.item};
        EXPECT_EQ(m.UsePowItem(ref, world.services), c.answer) << c.what;
        EXPECT_EQ(world.services.messages, c.message[0] ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.what;
        if (c.check)
            c.check(m);
    }
    MemberRecord m = world.Make("hero", "fighter", 10);
    // The kind in the reference decides: id 20 with kind Wepon is not a POW item.
    EXPECT_FALSE(m.UsePowItem({Wepon, 20}, world.services)) << "only kind 4 is a POW item";
    EXPECT_TRUE(m.UsePowItem({Pow, 25}, world.services));
    // A second skill/Fire/9 with Fire already at cap 4 is refused, as LearnSkill is at the cap.
    EXPECT_FALSE(m.UsePowItem({Pow, 25}, world.services)) << "Fire is at the cap";
    MemberGrowth(m, world.services).LearnSkill("Fire", -2);
    EXPECT_TRUE(m.UsePowItem({Pow, 26}, world.services));
    EXPECT_EQ(m.FindSkill("Fire"), -1) << "skill/Fire/-9 removes it";
}

// A level-30 fighter is refused a change to an empty name or to its own job. ClassChangeItem(20,
// "") takes the first follow-up job, Knight, and the same call from Knight fails. Naming mage
// works, and mage teaches Fire. Back as a fighter, the text "3" finds no follow-up job.
TEST_F(GrowthTest, ClassChanges)
{
    MemberRecord m = world.Make("hero", "fighter", 30);
    MemberGrowth growth(m, world.services);
    EXPECT_FALSE(growth.ChangeClass(""));
    EXPECT_FALSE(growth.ChangeClass("fighter"));
    EXPECT_TRUE(growth.ClassChangeItem(20, "")) << "empty: the first follow-up job";
    EXPECT_EQ(m.JobName(), "Knight");
    EXPECT_FALSE(growth.ClassChangeItem(20, "")) << "the default job has no follow-up";
    EXPECT_TRUE(growth.ClassChangeItem(20, "mage"));
    EXPECT_EQ(m.GetSkillLevel("Fire"), 1);
    EXPECT_TRUE(growth.ChangeClass("fighter"));
    EXPECT_FALSE(growth.ClassChangeItem(0, "3")) << "only two follow-up jobs";
}

} // namespace
} // namespace vorn2::test
