/*
 * Checks the number parsers, the shortest-form number printer and Value's conversions between
 * kinds, each against a table of cases. Every parser and To method reports success through its
 * return value and writes its result through an out parameter. The tables seed that parameter with
 * 99 or "x" and expect 0 or an empty text after a refusal, which shows that a failure overwrites
 * the caller's variable rather than leaving it as it was.
 */
#include "base/Value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn2 {
namespace {

struct IntCase {
    const char* text;
    bool ok;
    int32_t value;
};

TEST(Value, TextToInt32RoundsHalvesToEvenAndRefusesNonNumbers)
{
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Surrounding
    // spaces, a sign and an exponent are accepted. Hex, inf, nan and trailing text are refused.
    // 2147483647.5 fails because its even neighbour 2147483648 is past INT32_MAX.
    const IntCase cases[] = {
        {"12", true, 12},          {"2.5", true, 2},          {"3.5", true, 4},
        {"-1.5", true, -2},        {"-2.5", true, -2},        {"0.5", true, 0},
        {"2.51", true, 3},         {" 7 ", true, 7},          {"+3", true, 3},
        {"1e3", true, 1000},       {"1.5E1", true, 15},       {".5", true, 0},
        {"5.", true, 5},           {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},                     {"2147483648", false, 0},
        {"2147483647.5", false, 0}, {"0x10", false, 0},       {"abc", false, 0},
        {"", false, 0},            {"12abc", false, 0},       {"1e", false, 0},
        {"--1", false, 0},         {"+", false, 0},           {".", false, 0},
        {"inf", false, 0},         {"nan", false, 0},         {"1 2", false, 0},
    };
    for (const IntCase& c : cases) {
        // Seeded with 99 so that the next check proves a refused text sets 0.
        int32_t value = 99;
        EXPECT_EQ(TextToInt32(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

struct FloatCase {
    const char* text;
    bool ok;
    double value;
};

TEST(Value, TextToFloatAcceptsSignFractionAndExponent)
{
    const FloatCase cases[] = {
        {"1.5", true, 1.5},   {"-0.25", true, -0.25}, {"+2E2", true, 200.0}, {"1e-3", true, 0.001},
        {"3", true, 3.0},     {"\t4.5 ", true, 4.5},  {"1e39", false, 0.0},  {"abc", false, 0.0},
        {"1.2.3", false, 0.0}, {"", false, 0.0},      {"0x1", false, 0.0},   {"1,5", false, 0.0},
    };
    for (const FloatCase& c : cases) {
        float value = 99.0f;
        EXPECT_EQ(TextToFloat(c.text, value), c.ok) << c.text;
        EXPECT_FLOAT_EQ(value, static_cast<float>(c.value)) << c.text;
    }
    // 1e39 is past float's range, so TextToFloat refused it above while TextToDouble takes it.
    double big = 0.0;
    EXPECT_TRUE(TextToDouble("1e39", big));
    EXPECT_DOUBLE_EQ(big, 1e39);
}

TEST(Value, NumbersPrintInTheirShortestForm)
{
    // Exponent form begins at 1E+07 and at 1E-05, so 1234567 and 0.0001 still print plainly, and
    // -0 prints as 0.
    const std::pair<float, const char*> floats[] = {
        {1.0f, "1"},          {0.1f, "0.1"},       {1.5f, "1.5"},        {-2.0f, "-2"},
        {100000.0f, "100000"}, {1234567.0f, "1234567"}, {1e7f, "1E+07"}, {1e20f, "1E+20"},
        {0.0001f, "0.0001"},  {0.00001f, "1E-05"}, {-0.0f, "0"},         {12345678.0f, "1.2345678E+07"},
        {0.1f + 0.2f, "0.3"},
    };
    for (const auto& [number, text] : floats)
        EXPECT_EQ(NumberToText(number), text) << text;
    EXPECT_EQ(NumberToText(0.1), "0.1");
    EXPECT_EQ(NumberToText(123456789012345.0), "123456789012345");
    EXPECT_EQ(NumberToText(1e15), "1E+15");
    EXPECT_EQ(NumberToText(-1.25e-7), "-1.25E-07");

    // Every printed float reads back as the same float.
    for (float number : {0.1f, 1.0f / 3.0f, 16777215.0f, 3.4e38f, 1.17549435e-38f, -7.006492e-4f}) {
        float back = 0.0f;
        ASSERT_TRUE(TextToFloat(NumberToText(number), back)) << NumberToText(number);
        EXPECT_EQ(back, number) << NumberToText(number);
    }
}

TEST(Value, ConversionsBetweenKinds)
{
    int value = 0;
    // It points at a real local, so the address that ToPointer gives back can be compared.
    void* pointer = &value;
    struct Case {
        Value value;
        bool intOk;
        int32_t asInt;
        bool textOk;
        std::string asText;
    };
    // 3.5 rounds to 4 as in TextToInt32. 3e9 is past int32 yet still prints as text. true converts
    // to -1. A pointer converts to neither a number nor text.
    const Case cases[] = {
        {Value(), true, 0, true, ""},
        {Value(int32_t{-3}), true, -3, true, "-3"},
        {Value(2.5f), true, 2, true, "2.5"},
        {Value(3.5), true, 4, true, "3.5"},
        {Value(3e9), false, 0, true, "3000000000"},
        {Value("4.5"), true, 4, true, "4.5"},
        {Value("word"), false, 0, true, "word"},
        {Value(true), true, -1, true, "-1"},
        {Value(false), true, 0, true, "0"},
        {Value(pointer), false, 0, false, ""},
    };
    for (const Case& c : cases) {
        int32_t asInt = 99;
        std::string asText = "x";
        EXPECT_EQ(c.value.ToInt32(asInt), c.intOk) << c.asText;
        EXPECT_EQ(asInt, c.asInt) << c.asText;
        EXPECT_EQ(c.value.ToText(asText), c.textOk) << c.asText;
        EXPECT_EQ(asText, c.asText);
    }

    EXPECT_EQ(Value("1e3").AsFloat(), 1000.0f);
    float tooBig = 1.0f;
    // 1e40 is past float's range, so ToFloat fails and writes 0.
    EXPECT_FALSE(Value(1e40).ToFloat(tooBig));
    EXPECT_EQ(tooBig, 0.0f);
    void* back = nullptr;
    EXPECT_TRUE(Value(pointer).ToPointer(back));
    EXPECT_EQ(back, pointer);
    EXPECT_FALSE(Value("1").ToPointer(back));
    bool flag = false;
    // Text for a bool is matched regardless of case, and "0" reads as false.
    EXPECT_TRUE(Value("True").ToBool(flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(Value("0").ToBool(flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(Value("maybe").ToBool(flag));
}

} // namespace
} // namespace vorn2
