/*
 * Tests how VariableValue parses, changes, compares, saves and prints its number and text kinds,
 * and how GameData maps variable names onto reserved game values, shared temporaries and saved
 * user variables. Each table test runs its cases through one call and prints the case's input on
 * failure. The GameData fixture starts every test from a fresh default-constructed GameData; the
 * random test reseeds the shared generator before each pair of reads so the draws can be
 * predicted.
 */
#include "state/VariableValue.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Random.h"
#include "state/GameData.h"

namespace vorn2 {
namespace {

// Short builders keep the case tables readable; a value written as {} is the empty kind.
VariableValue Num(float v) { return VariableValue::Number(v); }
VariableValue Txt(const char* v) { return VariableValue::Text(v); }

TEST(VariableValue, MakeValueTurnsNumberTextsIntoNumbers)
{
    struct Case {
        const char* text;
        VariableValue expected;
    };
    // Leading and trailing spaces, a sign, a leading dot and an exponent still make a number;
    // trailing letters, an empty text, inf, nan, hex, a bare exponent and an out-of-range 1e99
    // stay text.
    const Case cases[] = {
        {"12", Num(12)}, {"-1.5", Num(-1.5f)}, {" 3 ", Num(3)}, {"+2e3", Num(2000)}, {".5", Num(0.5f)},
        {"12abc", Txt("12abc")}, {"", Txt("")}, {"inf", Txt("inf")}, {"nan", Txt("nan")}, {"1e", Txt("1e")},
        {".", Txt(".")}, {"0x10", Txt("0x10")}, {"1e99", Txt("1e99")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VariableValue::MakeValue(c.text), c.expected) << c.text;
}

TEST(VariableValue, OperatorsByKind)
{
    struct Case {
        VariableValue start;
        const char* op;
        const char* operand;
        bool answer;
        VariableValue after;
    };
    // An empty op assigns the operand, parsed as MakeValue would, whatever the old kind. The
    // return of Apply and the resulting value are checked separately, since some cases change the
    // value yet answer false, and others answer false while leaving it as it was.
    const Case cases[] = {
        {{}, "", "12", true, Num(12)},
        {Num(1), "", "12abc", true, Txt("12abc")},
        {Num(1), "", "", true, Txt("")},
        {{}, "+", "3", true, Num(3)},
        {{}, "+", "x", true, Txt("x")},
        {Num(2), "+", "x", false, Num(2)},
        {Num(2), "+", "0.5", true, Num(2.5f)},
        {Txt("abc"), "+", "1.50", true, Txt("abc1.50")},
        {{}, "-", "3", true, Num(-3)},
        {{}, "-", "x", false, Txt("")},
        {Txt("ab"), "-", "1", false, Txt("ab")},
        {Num(5), "-", "2", true, Num(3)},
        {Num(2), "*", "3", false, Num(6)},
        {Txt("ab"), "*", "3", true, Txt("ab3")},
        {{}, "*", "4", true, Num(4)},
        {Num(2), "*", "x", false, Num(2)},
        {Num(6), "/", "0", false, Num(6)},
        {Num(6), "/", "4", false, Num(1.5f)},
        {Txt("ab"), "/", "2", false, Txt("ab")},
        {{}, "/", "2", false, {}},
        {Num(1), "%", "2", false, Num(1)},
        {Num(1), "LD", "2", false, Num(1)},
    };
    for (const Case& c : cases) {
        VariableValue value = c.start;
        EXPECT_EQ(value.Apply(c.op, c.operand), c.answer) << "'" << c.op << "' " << c.operand;
        EXPECT_EQ(value, c.after) << "'" << c.op << "' " << c.operand;
    }
}

TEST(VariableValue, ComparisonsByKind)
{
    struct Case {
        VariableValue value;
        const char* op;
        const char* operand;
        bool answer;
    };
    // The "=" cases pin the numeric tolerance, e.g. 1.0004 matches 1 but 1.0006 does not; a text
    // value matches only the identical text, so "12" differs from "12.0". A number is not ordered
    // against a non-numeric operand.
    const Case cases[] = {
        {Num(1.0004f), "=", "1", true},
        {Num(1.0006f), "=", "1", false},
        {Num(-0.001f), "=", "0", true},
        {Num(0.001f), "=", "0", false},
        {Num(5000000), "=", "5000000", true},
        {Num(99999999), "=", "100000000", true},
        {Num(3e9f), "=", "-3e9", false},
        {Num(5), "=", "x", false},
        {Txt("12"), "=", "12", true},
        {Txt("12"), "=", "12.0", false},
        {{}, "=", "", false},
        {Txt("abc"), "ld", "abd", true},
        {Txt("abc"), "rd", "ab", true},
        {Txt("ab"), "ld", "abc", true},
        {Txt("\x82\xa0"), "rd", "z", true},
        {Num(5), "ld", "x", false},
        {Num(5), "rd", "4.5", true},
        {Num(5), "ld", "5", false},
        {{}, "ld", "1", false},
        {{}, "rd", "", false},
    };
    for (const Case& c : cases) {
        VariableValue value = c.value;
        EXPECT_EQ(value.Apply(c.op, c.operand), c.answer) << value.ToText() << " " << c.op << " " << c.operand;
        // Comparisons must leave the value untouched.
        EXPECT_EQ(value, c.value);
    }
}

TEST(VariableValue, SaveRecords)
{
    struct Case {
        VariableValue value;
        std::vector<uint8_t> bytes;
    };
    // A record is two tag bytes, then either the four bytes of the IEEE float (12.0f is
    // 0x41400000, stored low byte first) or a four-byte length and the characters; the empty kind
    // is the tag alone.
    const Case cases[] = {
        {Num(12), {4, 0, 0, 0, 0x40, 0x41}},
        {Txt("ab"), {8, 0, 2, 0, 0, 0, 'a', 'b'}},
        {Txt(""), {8, 0, 0, 0, 0, 0}},
        {{}, {0, 0}},
    };
    for (const Case& c : cases) {
        ByteWriter out;
        c.value.Write(out);
        EXPECT_EQ(out.Bytes(), c.bytes);
        ByteReader in(out.Bytes());
        // Starting from 99 shows Read replaces whatever was there.
        VariableValue back = Num(99);
        ASSERT_TRUE(back.Read(in));
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(in.Remaining(), 0u);
    }

    // Text read back stops at the first NUL, so a stored length of 3 gives "a".
    const std::vector<uint8_t> embeddedNul = {8, 0, 3, 0, 0, 0, 'a', 0, 'b'};
    ByteReader in(embeddedNul);
    VariableValue cut;
    ASSERT_TRUE(cut.Read(in));
    EXPECT_EQ(cut, Txt("a"));

    // The length claims 5 bytes but only 1 follows, so Read fails and must keep the old value.
    const std::vector<uint8_t> shortText = {8, 0, 5, 0, 0, 0, 'a'};
    ByteReader shortIn(shortText);
    VariableValue kept = Num(3);
    EXPECT_FALSE(kept.Read(shortIn));
    EXPECT_EQ(kept, Num(3));
}

TEST(VariableValue, NumbersPrintInTheirShortestForm)
{
    EXPECT_EQ(Num(12).ToText(), "12");
    EXPECT_EQ(Num(1.5f).ToText(), "1.5");
    EXPECT_EQ(Num(-0.25f).ToText(), "-0.25");
    // 0.1f is not exactly 0.1, so this pins the shortest text that reads back to the same float.
    EXPECT_EQ(Num(0.1f).ToText(), "0.1");
}

class ReservedVariables : public ::testing::Test {
protected:
    GameData data;
};

TEST_F(ReservedVariables, ReadTheGameValues)
{
    data.AddMoney(120);
    data.SetNowPos("Port");
    data.SetStage("Finale");
    data.UpdateMaxCombo(9);
    data.AddBattleTime(2500.5);
    struct Case {
        const char* name;
        const char* text;
    };
    // Unset and blank names read as empty text rather than failing, and _monlev starts at 1.
    const Case cases[] = {
        {"_money", "120"}, {"_nowpos", "Port"}, {"_stage", "Finale"}, {"_maxcombo", "9"},
        {"_battime", "2500.5"}, {"_monlev", "1"}, {"_lastx", ""}, {"_", ""}, {"", ""}, {"unset", ""},
    };
    for (const Case& c : cases) {
        std::string text;
        ASSERT_TRUE(data.GetVariable(c.name).ToText(text));
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST_F(ReservedVariables, AreReadOnlyButComparable)
{
    data.AddMoney(50);
    // Assigning to a reserved name answers true yet changes nothing, and nothing is stored among
    // the saved variables.
    EXPECT_TRUE(data.ApplyOperator("_money", "", "5"));
    EXPECT_EQ(data.Money(), 50);
    EXPECT_TRUE(data.ApplyOperator("_money", "ld", "100"));
    EXPECT_FALSE(data.ApplyOperator("_money", "rd", "100"));
    EXPECT_TRUE(data.ApplyOperator("_money", "=", "50"));
    EXPECT_TRUE(data.Variables().empty());
    // An empty name is refused outright.
    EXPECT_FALSE(data.ApplyOperator("", "", "1"));
}

// The key is whatever follows the first six characters: "_temp1", "_temp2" and "_temp" all give
// the empty key, and "_temp_a" and "_temp.a" both give "a".
TEST_F(ReservedVariables, TempNamesShareKeysAfterSixCharacters)
{
    EXPECT_TRUE(data.ApplyOperator("_temp1", "", "4"));
    std::string text;
    data.GetVariable("_temp2").ToText(text);
    EXPECT_EQ(text, "4") << "_temp1 and _temp2 share the empty key";
    EXPECT_TRUE(data.ApplyOperator("_temp_a", "+", "1"));
    data.GetVariable("_temp.a").ToText(text);
    EXPECT_EQ(text, "1");
    data.GetVariable("_temp").ToText(text);
    EXPECT_EQ(text, "4") << "the bare prefix is the empty key too";
    EXPECT_TRUE(data.Variables().empty()) << "temporaries are not saved";
    data.Reset();
    data.GetVariable("_temp9").ToText(text);
    EXPECT_EQ(text, "4") << "temporaries survive a reset";
}

TEST_F(ReservedVariables, RandomDrawsEachRead)
{
    // Reseeding with the same value replays the draws, so each read of _rnd must consume exactly
    // one Random() call, scaled by 1/32767.
    SeedRandom(7);
    const int first = Random();
    const int second = Random();
    SeedRandom(7);
    EXPECT_EQ(data.GetVariable("_rnd").AsFloat(), static_cast<float>(first) / 32767.0f);
    EXPECT_EQ(data.GetVariable("_rnd").AsFloat(), static_cast<float>(second) / 32767.0f);
    for (int i = 0; i < 50; ++i) {
        const float r = data.GetVariable("_rnd").AsFloat();
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
    }
}

TEST_F(ReservedVariables, LastNamesTheLatestUserVariable)
{
    EXPECT_TRUE(data.GetVariable("_last").GetKind() == Value::Kind::Empty);
    // The assignment to _money is ignored by _last, so it follows "count" through 3 then 3 + 2 =
    // 5.
    data.ApplyOperator("count", "", "3");
    data.ApplyOperator("_money", "", "1");
    data.ApplyOperator("count", "+", "2");
    std::string text;
    data.GetVariable("_last").ToText(text);
    EXPECT_EQ(text, "5");
}

TEST_F(ReservedVariables, ExpansionOfEqualsValues)
{
    data.AddMoney(120);
    data.ApplyOperator("m", "", "7");
    data.ApplyOperator("t", "", "=m");
    struct Case {
        const char* text;
        bool answer;
        const char* after;
    };
    // "=name" becomes that variable's text and answers true even when the variable is unset; "=t"
    // yields the stored "=m", not 7, because only one level is expanded.
    const Case cases[] = {
        {"=_money", true, "120"}, {"=m", true, "7"}, {"=", false, "="}, {"", false, ""},
        {"m", false, "m"}, {"=missing", true, ""}, {"=t", true, "=m"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ExpandVariable(text, data), c.answer) << c.text;
        EXPECT_EQ(text, c.after) << c.text << " (expansion is not recursive)";
    }
}

TEST_F(ReservedVariables, ArithmeticOperandsAreExpandedOnce)
{
    data.ApplyOperator("m", "", "4");
    data.ApplyOperator("n", "", "10");
    EXPECT_TRUE(data.ApplyOperator("n", "+", "=m"));
    EXPECT_EQ(data.Variables().at("n"), Num(14));
    EXPECT_TRUE(data.ApplyOperator("s", "", "=m")) << "assignment takes the operand as written";
    EXPECT_EQ(data.Variables().at("s"), Txt("=m"));
    // m holds 4, so a true answer would mean the operand had been expanded; comparisons take it
    // unexpanded.
    EXPECT_FALSE(data.ApplyOperator("m", "=", "=m"));
}

} // namespace
} // namespace vorn2
