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

// A character the other side lacks becomes "?" and the text after it still
// converts; the answer tells that something was replaced.
TEST(Text, UnconvertibleCharactersAreReplaced)
{
    struct Case {
        const char* what;
        bool toCp932;
        std::string input;
        std::string output;
        bool whole;
    };
    const Case cases[] = {
        {"accented letter", true, "Caf\xC3\xA9 au lait", "Caf? au lait", false},
        {"emoji between letters", true, "x\xF0\x9F\x98\x80y", "x?y", false},
        {"two in a row", true, "\xC3\xA9\xC3\xA8.", "??.", false},
        {"malformed byte", true, "a\xFF" "b", "a?b", false},
        {"NEC circled one exists", true, "\xE2\x91\xA0", "\x87\x40", true},
        {"lead byte without its second byte", false, "ab\x81", "ab?", false},
        {"undefined code point, then Japanese", false, "\x85\x40\x93\xFA", "?\xE6\x97\xA5", false},
    };
    for (const Case& c : cases) {
        std::string out;
        const bool whole = c.toCp932 ? Utf8ToCp932(c.input, out) : Cp932ToUtf8(c.input, out);
        EXPECT_EQ(out, c.output) << c.what;
        EXPECT_EQ(whole, c.whole) << c.what;
        EXPECT_EQ(c.toCp932 ? Utf8ToCp932(c.input) : Cp932ToUtf8(c.input), c.output) << c.what;
    }
}

} // namespace
} // namespace vorn2
