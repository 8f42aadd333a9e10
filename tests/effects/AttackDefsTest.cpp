// Ex definitions: what an element reads as, their follow-up chains, and
// their registration beside the built-in names.

#include "AttackTestSupport.h"

#include "effects/AttackDefs.h"
#include "xml/XmlNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn2 {
namespace {

// Loads the text into a node and parses one definition. A load failure is recorded as a test
// failure, but parsing still goes ahead. The definition is returned even if Parse failed, and the
// result goes out through the optional flag.
RefPtr<AttackDef> ParseText(const std::string& text, bool* parsed = nullptr)
{
    XmlNode node;
    EXPECT_TRUE(SUCCEEDED(node.LoadXml(text))) << text;
    RefPtr<AttackDef> def(new AttackDef);
    const bool ok = def->Parse(node);
    if (parsed)
        *parsed = ok;
    return def;
}

TEST(AttackDefTest, AttributesReadWithTheirDefaults)
{
    struct Case {
        const char* attributes;
        float speed;
        float range;
        bool mag;
        bool failHit;
    };
    // Rows reading: speed is divided by 50 (100 → 2), and a missing, zero or negative speed gives
    // 9. A missing range gives 8, but an explicit 0 is kept. failhit follows mag unless it is
    // written itself.
    const Case cases[] = {
        {R"(speed="100")", 2.0f, 8.0f, false, false},
        {R"(speed="0")", 9.0f, 8.0f, false, false},
        {R"(speed="-5")", 9.0f, 8.0f, false, false},
        {"", 9.0f, 8.0f, false, false},
        {R"(range="0")", 9.0f, 0.0f, false, false},
        {R"(range="40")", 9.0f, 40.0f, false, false},
        {R"(mag="1")", 9.0f, 8.0f, true, true},
        {R"(mag="1" failhit="0")", 9.0f, 8.0f, true, false},
        {R"(failhit="1")", 9.0f, 8.0f, false, true},
    };
    for (const Case& c : cases) {
        // Each row's attributes are spliced into a fixed Ex element that already has a name and a
        // valid kind word.
        const RefPtr<AttackDef> def = ParseText(std::string(R"(<Ex name="x" type="simple" )") + c.attributes + "/>");
        EXPECT_FLOAT_EQ(def->speed, c.speed) << c.attributes;
        EXPECT_FLOAT_EQ(def->hitRange, c.range) << c.attributes;
        EXPECT_EQ(def->mag, c.mag) << c.attributes;
        EXPECT_EQ(def->failHit, c.failHit) << c.attributes;
    }
    // Every other attribute is stored as written: type becomes kindWord, poly becomes modelName,
    // wave becomes soundName, and ex is kept as raw text for the kind to read later.
    const RefPtr<AttackDef> full = ParseText(
        R"(<Ex name="x" type="bit" poly="ball" wave="fire" count="5" mp="12.5" knock="3" shake="250" ex="count/5"/>)");
    EXPECT_EQ(full->kindWord, "bit");
    EXPECT_EQ(full->modelName, "ball");
    EXPECT_EQ(full->soundName, "fire");
    EXPECT_EQ(full->pieceCount, 5);
    EXPECT_FLOAT_EQ(full->mpBase, 12.5f);
    EXPECT_FLOAT_EQ(full->knock, 3.0f);
    EXPECT_FLOAT_EQ(full->shake, 250.0f);
    EXPECT_EQ(full->exText, "count/5");

    // The flag starts true, so false can only come from Parse itself: an empty or missing name
    // fails.
    bool parsed = true;
    ParseText(R"(<Ex name="" type="simple"/>)", &parsed);
    EXPECT_FALSE(parsed);
    ParseText(R"(<Ex type="simple"/>)", &parsed);
    EXPECT_FALSE(parsed);
}

TEST(AttackDefTest, OnlyTheFirstNamedChildOfAnotherNameFollows)
{
    struct Case {
        const char* text;
        std::vector<std::string> chain;
    };
    // Only the first child is considered. Its name must be non-empty and differ from its parent's,
    // or the chain ends there: in the second and third rows "c" is never reached, even though it
    // is named.
    const Case cases[] = {
        {R"(<Ex name="a"><Ex name="b"/><Ex name="c"/></Ex>)", {"a", "b"}},
        {R"(<Ex name="a"><Ex name="a"><Ex name="c"/></Ex></Ex>)", {"a"}},
        {R"(<Ex name="a"><Ex name=""/><Ex name="c"/></Ex>)", {"a"}},
        // Only parent and child are compared.
        {R"(<Ex name="a"><Ex name="b"><Ex name="a"/></Ex></Ex>)", {"a", "b", "a"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> chain;
        const RefPtr<AttackDef> def = ParseText(c.text);
        // Next walks the chain until it returns null.
        for (const AttackDef* link = def.Get(); link; link = link->Next())
            chain.push_back(link->name);
        EXPECT_EQ(chain, c.chain) << c.text;
    }
}

TEST(AttackDefTest, NestingEndsAtItsLimit)
{
    std::string text;
    // MaxNesting + 4 levels of Ex, named n0, n1, … from the outside in.
    for (int i = 0; i < AttackDef::MaxNesting + 4; ++i)
        text += "<Ex name=\"n" + std::to_string(i) + "\">";
    for (int i = 0; i < AttackDef::MaxNesting + 4; ++i)
        text += "</Ex>";
    const RefPtr<AttackDef> def = ParseText(text);
    int links = 0;
    const AttackDef* last = nullptr;
    for (const AttackDef* link = def.Get(); link; link = link->Next()) {
        ++links;
        last = link;
    }
    // The chain holds exactly MaxNesting links, and the last one reports that deeper levels were
    // cut.
    EXPECT_EQ(links, AttackDef::MaxNesting);
    EXPECT_TRUE(last->ChainCut());
}

// Counts what the model cache is asked.
class CountingField : public test::FakeEffectField {
public:
    // The model lookup knows only "ball" (7) and gives 0 otherwise. The sound lookup knows only
    // "fire" (3) and gives -1 otherwise. The counters show how many lookups actually reached the
    // field.
    int32_t ModelId(const std::string& name) override
    {
        ++modelAsks;
        return name == "ball" ? 7 : 0;
    }
    int32_t SoundId(const std::string& name) override
    {
        ++soundAsks;
        return name == "fire" ? 3 : -1;
    }
    int modelAsks = 0;
    int soundAsks = 0;
};

TEST(AttackDefTest, ResolvesTheChainOnceAndEmptyNamesWithoutAsking)
{
    CountingField field;
    const RefPtr<AttackDef> def =
        ParseText(R"(<Ex name="a" poly="ball" wave="fire"><Ex name="b" poly="" wave=""/></Ex>)");
    // Resolving twice still costs one model and one sound lookup: the second call asks nothing,
    // and "b"'s empty names are never looked up.
    EXPECT_TRUE(def->Resolve(field));
    EXPECT_TRUE(def->Resolve(field));
    EXPECT_EQ(def->modelId, 7);
    EXPECT_EQ(def->soundId, 3);
    // Without asking, "b" gets the same 0 and -1 an unknown name would get, and it is still marked
    // resolved.
    EXPECT_EQ(def->Next()->modelId, 0);
    EXPECT_EQ(def->Next()->soundId, -1);
    EXPECT_TRUE(def->Next()->resolved);
    EXPECT_EQ(field.modelAsks, 1);
    EXPECT_EQ(field.soundAsks, 1);
}

TEST(AttackDefTest, TheFifteenKindWordsAreExact)
{
    const std::vector<std::string> words{"simple", "arrow", "burst",  "chain",  "homing", "spread", "field", "mow",
                                         "liner",  "circle", "rndhit", "allhit", "around", "bit",    "memhit"};
    // AttackKindWords is expected to list exactly these 15 words in this order.
    std::vector<std::string> table;
    for (const AttackKindWord& kind : AttackKindWords())
        table.push_back(kind.word);
    EXPECT_EQ(table, words);
    for (const std::string& word : words) {
        const RefPtr<AttackDef> def = ParseText(R"(<Ex name="x" type=")" + word + R"("/>)");
        EXPECT_NE(CreateAttackKind(def), nullptr) << word;
    }
    // Matching is exact: a different case, an empty word, a trailing space or an unknown word all
    // make no kind, and so does a null definition.
    for (const char* word : {"Simple", "SPREAD", "", "simple ", "blast"}) {
        const RefPtr<AttackDef> def = ParseText(std::string(R"(<Ex name="x" type=")") + word + R"("/>)");
        EXPECT_EQ(CreateAttackKind(def), nullptr) << word;
    }
    EXPECT_EQ(CreateAttackKind(nullptr), nullptr);
}

// AttackFixture provides Register, DefOf, the manager, the field and the temporary folder used
// below.
class AttackRegistryTest : public ::testing::Test, public test::AttackFixture {};

TEST_F(AttackRegistryTest, ExNamesJoinAndReplaceTheBuiltIns)
{
    // Obj elements set the built-in names and their mp. Ex elements either add new names or take
    // over a built-in one.
    Register(R"(<Obj name="burst" mp="8"/><Obj name="splash" mp="4"/>
<Ex name="burst" type="spread" mp="3"/>
<Ex name="twice" type="simple" mp="1"/>
<Ex name="twice" type="mow" mp="2"/>
<Ex name="x" type="simple"><Ex name="y" type="spread" mp="6"><Ex name="z" type="Spread"><Ex name="zw" type="mow"/></Ex></Ex></Ex>
<Ex name="" type="simple"/>
<Ex name="bad" type="blast"><Ex name="after" type="simple"/></Ex>)");
    // A built-in taken by an Ex costs the Ex's own mp.
    ASSERT_NE(DefOf("burst"), nullptr);
    // Taken over by an Ex, "burst" prices from the Ex's mp of 3, giving 4.5 at 10; the Obj's 8
    // plays no part.
    EXPECT_FLOAT_EQ(manager.FindCreator("burst")->CostAt(10), 3.0f * 1.5f);
    EXPECT_FLOAT_EQ(manager.FindCreator("splash")->MpCost(), 4.0f);
    ASSERT_NE(DefOf("twice"), nullptr);
    // Of two Ex with the same name, the later one wins: kind "mow" and mp 2.
    EXPECT_EQ(DefOf("twice")->kindWord, "mow");
    EXPECT_FLOAT_EQ(manager.FindCreator("twice")->MpCost(), 2.0f);
    // Follow-ups are names of their own, up to the first unknown kind word.
    EXPECT_NE(DefOf("x"), nullptr);
    // "y" is registered from inside "x"'s chain. "z" fails on "Spread", and the chain stops there,
    // so "zw" is lost with it; "bad" fails on "blast" and takes "after" down too.
    EXPECT_FLOAT_EQ(manager.FindCreator("y")->MpCost(), 6.0f);
    for (const char* name : {"z", "zw", "bad", "after", ""})
        EXPECT_EQ(manager.FindCreator(name), nullptr) << name;

    // Creating by a follow-up's name gives an effect whose Kind is that name, and it resolves the
    // definition on the way.
    const RefPtr<Effect> made = manager.Create("y");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Kind(), "y");
    EXPECT_TRUE(DefOf("y")->resolved);
}

TEST_F(AttackRegistryTest, AFileWithoutObjKeepsNoExAndSaysSo)
{
    testing::internal::CaptureStderr();
    Register(R"(<Ex name="x" type="simple"/><Ex name="burst" type="spread" mp="3"/>)");
    const std::string reported = testing::internal::GetCapturedStderr();
    // With no Obj element no Ex is kept at all. "burst" still has its built-in creator and no
    // definition.
    EXPECT_EQ(manager.FindCreator("x"), nullptr);
    EXPECT_EQ(DefOf("burst"), nullptr);
    EXPECT_NE(manager.FindCreator("burst"), nullptr);
    EXPECT_TRUE(manager.AttackObjects().Defs().empty());
    // The message names the file and counts the Ex elements it skipped: 2 here.
    EXPECT_NE(reported.find("AttackObj.xml has no Obj element; its 2 Ex definitions are not read"), std::string::npos)
        << reported;
}

// Chains past the limit of 16 are cut with a word, also far past it: the
// reader's own limit lies beyond, and a file past that is refused with its
// name and the reader's reason.
TEST_F(AttackRegistryTest, ADefinitionNestedTooDeepIsReported)
{
    struct Case {
        int depth;
        bool read;
        const char* said;
    };
    // depth counts the AttackObj root, so MaxNesting + 1 gives exactly the 16 links n0…n15 and
    // nothing is said. One level more is cut with a message. At MaxXmlNesting the reader still
    // accepts the file; one past it, the whole file is refused.
    const Case cases[] = {
        {AttackDef::MaxNesting + 1, true, nullptr},
        {AttackDef::MaxNesting + 2, true, "Ex \"n0\" nests more than 16 deep"},
        {300, true, "Ex \"n0\" nests more than 16 deep"},
        {MaxXmlNesting, true, "Ex \"n0\" nests more than 16 deep"},
        {MaxXmlNesting + 1, false, "System/AttackObj.xml: refused by the XML reader: elements nest more than 1024 deep"},
    };
    for (const Case& c : cases) {
        std::string body = R"(<Obj name="burst" mp="1"/>)";
        // The root holds the chain: the outermost Ex is the second level.
        for (int i = 0; i < c.depth - 1; ++i)
            body += "<Ex name=\"n" + std::to_string(i) + "\" type=\"simple\">";
        for (int i = 0; i < c.depth - 1; ++i)
            body += "</Ex>";
        // A fresh manager per row keeps the previous file's definitions from carrying over; the
        // file is rewritten before each RegisterAll reads it.
        EffectManager fresh(field, AttackObjTable::DefaultPath);
        std::filesystem::create_directories(folder.Path() / "System");
        std::ofstream(folder.Path() / "System" / "AttackObj.xml") << "<AttackObj>" << body << "</AttackObj>";
        testing::internal::CaptureStderr();
        fresh.RegisterAll();
        const std::string reported = testing::internal::GetCapturedStderr();
        if (c.said)
            EXPECT_NE(reported.find(c.said), std::string::npos) << c.depth << ": " << reported;
        else
            EXPECT_EQ(reported, "") << c.depth;
        // When the file is read, burst's mp is the Obj's 1; when it is refused, the mp falls to 0
        // and n0 is missing.
        EXPECT_FLOAT_EQ(fresh.FindCreator("burst")->MpCost(), c.read ? 1.0f : 0.0f) << c.depth;
        EXPECT_EQ(fresh.FindCreator("n0") != nullptr, c.read) << c.depth;
        EXPECT_EQ(fresh.FindCreator("n15") != nullptr, c.read && c.depth > 16) << c.depth;
        // n16 would be the seventeenth link, which is never registered at any depth.
        EXPECT_EQ(fresh.FindCreator("n16"), nullptr) << c.depth;
    }
}

} // namespace
} // namespace vorn2
