#include "base/Text.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

struct TextCase {
    const char* what;
    std::string cp932;
    std::string utf8;
};

TEST(Text, Cp932AndUtf8RoundTrip)
{
    const TextCase cases[] = {
        {"ASCII keeps backslash and tilde", "a\\b~c", "a\\b~c"},
        {"Japanese with NEC circled one", "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x58\x83\x67\x87\x40",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE2\x91\xA0"},
        {"second byte 0x5C stays inside its character", "\x95\x5C\x83\x5C", "\xE8\xA1\xA8\xE3\x82\xBD"},
        {"half-width katakana", "\xB1", "\xEF\xBD\xB1"},
        {"IBM extension", "\xFA\x40", "\xE2\x85\xB0"},
        {"wave dash reads as full-width tilde", "\x81\x60", "\xEF\xBD\x9E"},
        {"empty", "", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.what;
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.what;
    }
}

TEST(Text, UnconvertibleInputStopsAtTheFault)
{
    std::string out;
    EXPECT_FALSE(Cp932ToUtf8("ab\x81", out));
    EXPECT_EQ(out, "ab");
    EXPECT_FALSE(Utf8ToCp932("x\xF0\x9F\x98\x80y", out));
    EXPECT_EQ(out, "x");
    EXPECT_TRUE(Utf8ToCp932("\xE2\x91\xA0", out));
    EXPECT_EQ(out, "\x87\x40");
}

} // namespace
} // namespace vorn2
