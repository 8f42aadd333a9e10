/*
 * Tests for the job, person and skill tables. Each test writes XML into a temporary game folder
 * with WriteText, loads the table, and checks the records it reads. The checks cover fallbacks to
 * the "default" record, how list attributes and skill names are trimmed, and how duplicate names
 * and levels resolve. The skill tests use a fixture that passes FakePictures to the skill table's
 * Load, so textures can be compared by pointer without decoding any image.
 */
#include <gtest/gtest.h>

#include "data/TableTestSupport.h"

namespace vorn2::test {
namespace {

// Turns a braced list into the vector type of defwep and empeq, so EXPECT_EQ can compare the two
// directly.
std::vector<int16_t> Ids(std::initializer_list<int16_t> ids)
{
    return ids;
}

TEST(JobTableTest, ParsingAndTheDefaultJob)
{
    TempGameFolder folder;
    // Three entries are edge cases: "early" comes before "default", one job has no name, and
    // "twice" appears twice.
    WriteText(folder, "Data/Job.xml", R"(<Jobs>
  <Job name="early"/>
  <Job str="nameless"/>
  <Job name="default" str="Base"><Grow hp="100" mp="80" atc="100" def="100" mag="100" spd="100" mov="100"/>
    <Ex type="sword/armor"/></Job>
  <Job name="knight" str="Knight" help="h">
    <Grow hp="150" atc="abc"/>
    <Battle type="block" tex="kn" mov="walk" weprnd="2"/>
    <Ex next="lord" logic="guard" defwep="3/0/x/12/-4"/>
    <Skill name="Slash" lev="0"/><Skill name="" lev="3"/><Skill name="ABCDEFGHIJKLMNOPQRST" lev="7"/>
  </Job>
  <Job name="mage"><Ex type="staff"/></Job>
  <Job name="twice" str="first"><Ex type="a"/><Skill name="X"/></Job>
  <Job name="twice" str="second"/>
</Jobs>)");
    JobTable jobs;
    ASSERT_EQ(jobs.Load(), S_OK);

    const JobRecord& knight = jobs.Find("knight");
    // Grow attributes are percentages, so hp="150" reads as 1.5.
    EXPECT_FLOAT_EQ(knight.grow[0], 1.5f);
    EXPECT_FLOAT_EQ(knight.grow[1], 0.8f) << "missing attributes take the default job's factor";
    EXPECT_FLOAT_EQ(knight.grow[2], 0.0f) << "present but not a number";
    EXPECT_EQ(knight.battle, Block);
    EXPECT_EQ(knight.tex, "kn");
    EXPECT_EQ(knight.mov, "walk");
    EXPECT_EQ(knight.weprnd, 2);
    EXPECT_EQ(knight.equip, "sword/armor") << "an empty type takes the default job's";
    EXPECT_EQ(knight.next, "lord");
    EXPECT_EQ(knight.logic, "guard");
    // The list "3/0/x/12/-4" keeps only the nonzero numbers: the 0 and the "x" are dropped, and
    // negative numbers are kept.
    EXPECT_EQ(knight.defwep, Ids({3, 12, -4}));
    // The skill with the empty name is dropped, which leaves two.
    ASSERT_EQ(knight.skills.size(), 2u);
    EXPECT_EQ(knight.skills[0].Name(), "Slash");
    // A level of 0 is read as 1.
    EXPECT_EQ(knight.skills[0].lev, 1);
    // The 20-letter name is cut to its first 15 characters.
    EXPECT_EQ(knight.skills[1].Name(), "ABCDEFGHIJKLMNO");

    EXPECT_EQ(jobs.Find("mage").equip, "staff");
    EXPECT_FLOAT_EQ(jobs.Find("mage").grow[1], 0.8f) << "no Grow: the default job's factors";
    // "early" is read before "default", so it inherits nothing and its factors stay 0.
    EXPECT_EQ(jobs.Find("early").equip, "") << "read before the default job";
    EXPECT_FLOAT_EQ(jobs.Find("early").grow[0], 0.0f);
    EXPECT_EQ(jobs.Find("twice").str, "second");
    EXPECT_TRUE(jobs.Find("twice").skills.empty()) << "a later job replaces every field";
    EXPECT_EQ(jobs.Find("twice").equip, "sword/armor");
    // An unknown name, and an empty one, both return the default record.
    EXPECT_EQ(jobs.Find("nobody").str, "Base");
    EXPECT_EQ(jobs.Find("").str, "Base");
    EXPECT_EQ(jobs.Find("default").str, "Base");
    // Five jobs remain: the job without a name is dropped, and "twice" counts once.
    EXPECT_EQ(jobs.Jobs().size(), 5u);
}

TEST(JobTableTest, BattleTypes)
{
    // Only the exact lowercase words match; "Nomove", "fly" and the empty string all give Normal.
    const std::pair<const char*, int32_t> cases[] = {{"", Normal}, {"nobat", NoBat}, {"nomove", NoMove},
        {"block", Block}, {"raging", Raging}, {"escape", Escape}, {"Nomove", Normal}, {"fly", Normal}};
    for (auto [text, type] : cases)
        EXPECT_EQ(ParseBattleType(text), type) << text;
}

TEST(JobTableTest, MissingFileFails)
{
    TempGameFolder folder;
    JobTable jobs;
    // With no Job.xml written, Load returns a negative HRESULT.
    EXPECT_LT(jobs.Load(), 0);
}

TEST(PasonTableTest, ParsingIdsAndFileFlags)
{
    TempGameFolder folder;
    // Data/Gone.xml is never written, yet the load below still returns S_OK.
    WriteText(folder, "Data/PasonFiles.xml", R"(<F><File path="Data/A.xml"/><File path="Data/Gone.xml"/><File path="Data/B.xml"/></F>)");
    WriteText(folder, "Data/A.xml", R"(<P main="1" employ="1">
  <Pason name="early"/>
  <Pason name="default" help="dh"><Param hp="100" mp="50"/><Grow hp="200"/></Pason>
  <Pason name="hero" str="Hero"><Param mp="80"/>
    <Ex job="fighter/knight" tex="t" news="n" equip="bow" emprate="1.5" logic="l" empeq="0/5/abc/7" defwep="2"/>
    <Skill name="Guard" lev="4"/></Pason>
  <Pason name="both"/>
</P>)");
    WriteText(folder, "Data/B.xml", R"(<P>
  <Pason name="both" str="again"><Ex emprate="-1"/></Pason>
  <Pason name="zero"><Ex emprate="0"/></Pason>
  <Pason str="nameless"/>
</P>)");
    PasonTable pasons;
    ASSERT_EQ(pasons.Load(), S_OK);

    const PasonRecord& hero = pasons.Find("hero");
    EXPECT_TRUE(hero.main);
    // hero has no hp in its Param, so it takes the default's 100, giving 1.0; its own mp 80 gives
    // 0.8.
    EXPECT_FLOAT_EQ(hero.param[0], 1.0f);
    EXPECT_FLOAT_EQ(hero.param[1], 0.8f);
    EXPECT_FLOAT_EQ(hero.grow[0], 2.0f);
    EXPECT_EQ(hero.help, "dh");
    EXPECT_EQ(hero.job, "fighter/knight");
    EXPECT_EQ(hero.tex, "t");
    EXPECT_EQ(hero.news, "n");
    EXPECT_EQ(hero.equip, "bow");
    EXPECT_EQ(hero.logic, "l");
    EXPECT_FLOAT_EQ(hero.emprate, 1.5f);
    // "0/5/abc/7" keeps 5 and 7; the 0 and the non-number are dropped.
    EXPECT_EQ(hero.empeq, Ids({5, 7}));
    EXPECT_EQ(hero.defwep, Ids({2}));
    ASSERT_EQ(hero.skills.size(), 1u);
    EXPECT_EQ(hero.skills[0].lev, 4);

    EXPECT_EQ(pasons.Find("early").help, "") << "read before the default person";
    // A person with no Ex gets emprate 1.0, and so do persons with emprate -1 ("both") and 0
    // ("zero").
    EXPECT_FLOAT_EQ(pasons.Find("early").emprate, 1.0f) << "no Ex";
    EXPECT_FLOAT_EQ(pasons.Find("both").emprate, 1.0f);
    EXPECT_FLOAT_EQ(pasons.Find("zero").emprate, 1.0f);

    const int both = pasons.PasonId("both");
    // "both" is read again from B.xml but keeps the id it got in A.xml, the fourth name read
    // there.
    EXPECT_EQ(both, 4) << "one id per name, in order of first reading";
    EXPECT_EQ(pasons.Get(both).str, "again");
    EXPECT_FALSE(pasons.IsMain(both)) << "the later file's flags replace the earlier";
    EXPECT_TRUE(pasons.Employable().count(both)) << "employable when either file says so";
    EXPECT_FALSE(pasons.Employable().count(pasons.PasonId("zero")));
    EXPECT_GT(pasons.PasonId("default"), 0);
    // An unknown name has id -1, while Find falls back to the default record.
    EXPECT_EQ(pasons.PasonId("stranger"), -1);
    EXPECT_EQ(pasons.Find("stranger").help, "dh");
    EXPECT_TRUE(pasons.IsMain(-1)) << "the default person is from a main file";
}

TEST(PasonTableTest, MissingListFails)
{
    TempGameFolder folder;
    PasonTable pasons;
    // Without Data/PasonFiles.xml the load fails.
    EXPECT_LT(pasons.Load(), 0);
}

// Load writes the body as Data/Skill.xml and loads it through the fake pictures. Id looks a name
// up in the table's name index and gives -1 for unknown names.
class SkillTableTest : public ::testing::Test {
protected:
    HRESULT Load(const std::string& body)
    {
        WriteText(folder, "Data/Skill.xml", body);
        return skills.Load(pictures);
    }
    int Id(const char* name) const { return skills.Names().Find(name); }

    TempGameFolder folder;
    FakePictures pictures;
    SkillTable skills;
};

TEST_F(SkillTableTest, SkillsEffectsLevelsAndPlanes)
{
    ASSERT_EQ(Load(R"(<Skill><File path="Tex/Skill.png"/>
  <LevelPlane lev="1" x="96" w="12" h="12"/><LevelPlane lev="1" x="108" w="12" h="12"/>
  <BasePlane name="p" w="32" h="32"/><BasePlane name="a" x="32" w="24" h="24"/>
  <AddTex><File path="Tex/Add.png"><Plane name="bolt" x="5" y="6" w="7" h="8"/><Plane name="extra" w="1" h="1"/></File></AddTex>
  <Skill name="fire" type="a" str="Fire" help="h" act="waza/attack" shake="4" x="32" y="32" w="32" h="32">
    <Level lev="1" pow="1.5" range="200" count="1"/><Level lev="2" pow="2"/><Level lev="4" pow="4"/><Level lev="2" pow="3"/>
  </Skill>
  <Skill name="blaze" effect="fire"/>
  <Skill name="spark" effect="flash"/>
  <Skill name="flash" type="p"/>
  <Skill name="bolt"/>
  <Skill name="plain"/>
  <Skill str="nameless"/>
</Skill>)"), S_OK);
    const SkillRecord* fire = skills.Get(Id("fire"));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->effect, "fire");
    // A skill with no effect attribute uses its own name, and therefore its own id, as its effect.
    EXPECT_EQ(fire->effectId, fire->id);
    EXPECT_EQ(fire->act, "waza/attack");
    EXPECT_FLOAT_EQ(fire->shake, 4.0f);
    EXPECT_EQ(fire->icon.x, 32);
    EXPECT_EQ(fire->icon.texture, pictures.images["Tex/Skill.png"]);
    EXPECT_FLOAT_EQ(skills.GetLevel(fire->id, 1).range, 200.0f);
    EXPECT_FLOAT_EQ(skills.GetLevel(fire->id, 2).pow, 3.0f) << "a later level replaces";
    // Level 3 was never defined, so it reads as zero instead of a value between levels 2 and 4.
    EXPECT_FLOAT_EQ(skills.GetLevel(fire->id, 3).pow, 0.0f) << "no interpolation";
    EXPECT_FLOAT_EQ(skills.GetLevel(9999, 1).pow, 0.0f);

    EXPECT_EQ(skills.Get(Id("blaze"))->effectId, fire->id);
    // "spark" names "flash" before the skill "flash" is read, and "flash" later gets that same id.
    EXPECT_EQ(skills.Get(Id("spark"))->effectId, Id("flash")) << "an effect name keeps its id for a later skill";
    EXPECT_EQ(skills.Get(Id("flash"))->effectId, Id("flash"));
    // bolt has no rectangle of its own, so its icon comes from the AddTex plane named "bolt": x 5
    // on Tex/Add.png.
    EXPECT_EQ(skills.Get(Id("bolt"))->icon.x, 5) << "an AddTex plane of the skill's name";
    EXPECT_EQ(skills.Get(Id("bolt"))->icon.texture, pictures.images["Tex/Add.png"]);
    const SkillRecord* plain = skills.Get(Id("plain"));
    ASSERT_NE(plain, nullptr) << "a skill without levels is stored";
    EXPECT_EQ(plain->icon.w, 0);
    EXPECT_EQ(plain->icon.texture, pictures.images["Tex/Skill.png"]);
    EXPECT_EQ(Id("extra"), -1) << "AddTex planes are no skills";
    // Six skills are stored: fire, blaze, spark, flash, bolt and plain; the one without a name is
    // dropped.
    EXPECT_EQ(skills.Skills().size(), 6u);

    // Both level planes are for level 1, and the later one (x 108) wins.
    EXPECT_EQ(skills.GetLevelPlane(1).x, 108);
    EXPECT_EQ(skills.GetLevelPlane(2).texture, nullptr);
    EXPECT_EQ(skills.GetBasePlane("a").x, 32);
    // "a" sorts before "p", so the icon rectangle is 24 by 24 and starts at left 0, not at the
    // plane's x of 32.
    const Rect icon = skills.GetIconRect();
    EXPECT_EQ(icon.left, 0);
    EXPECT_EQ(icon.Width(), 24) << "the first base plane in name order";
    EXPECT_EQ(icon.Height(), 24);
}

TEST_F(SkillTableTest, Failures)
{
    EXPECT_LT(Load(R"(<Skill><Skill name="a"/></Skill>)"), 0) << "no File";
    // FakePictures treats "missing.png" as an image that cannot be loaded.
    EXPECT_LT(Load(R"(<Skill><File path="missing.png"/><Skill name="a"/></Skill>)"), 0);
    // After the failed loads no skills remain.
    EXPECT_TRUE(skills.Skills().empty());
    EXPECT_LT(skills.LoadFile(pictures, "Data/None.xml"), 0);
    // A file with a File element but no skills still loads; with no base plane the icon rectangle
    // has width 0.
    EXPECT_EQ(Load(R"(<Skill><File path="Tex/S.png"/></Skill>)"), S_OK);
    EXPECT_EQ(skills.GetIconRect().Width(), 0);
}

} // namespace
} // namespace vorn2::test
