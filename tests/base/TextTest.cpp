#include "base/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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
// converts; the answer tells that something was replaced. A malformed
// sequence is one "?" for as many bytes as its lead byte claims, its
// continuation bytes or not.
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
        {"replacement character", true, "\xEF\xBF\xBD", "?", false},
        {"Japanese, ASCII and a lacking letter mixed", true,
         "HP \xE3\x81\x8C 50% \xE4\xBB\xA5\xE4\xB8\x8B caf\xC3\xA9!", "HP \x82\xAA 50% \x88\xC8\x89\xBA caf?!",
         false},
        {"malformed byte", true, "a\xFF" "b", "a?b", false},
        {"stray continuation byte", true, "a\x80" "b", "a?b", false},
        {"three-byte lead before an ASCII letter takes it along", true, "\xE3\x81\x41\x42", "?B", false},
        {"four-byte lead before ASCII letters", true, "\xF0\x9F\x98\x41\x42\x43\x44", "?BCD", false},
        {"overlong form, a byte at a time", true, "\xC0\xAF" "b", "??b", false},
        {"surrogate", true, "\xED\xA0\x80" "b", "?b", false},
        {"past U+10FFFF", true, "\xF4\x90\x80\x80" "b", "?b", false},
        {"lead byte of a five-byte form", true, "\xF5\x80\x80\x80" "b", "????b", false},
        {"character cut off at the end", true, "a\xE3\x81", "a?", false},
        {"NEC circled one exists", true, "\xE2\x91\xA0", "\x87\x40", true},
        {"yen sign becomes the backslash byte", true, "\xC2\xA5", "\x5C", true},
        {"minus sign becomes the full-width minus", true, "\xE2\x88\x92", "\x81\x7C", true},
        {"tag character converts to nothing", true, "a\xF3\xA0\x81\x81" "b", "ab", true},
        {"lead byte without its second byte", false, "ab\x81", "ab?", false},
        {"undefined code point, then Japanese", false, "\x85\x40\x93\xFA", "?\xE6\x97\xA5", false},
        {"lead byte before an ASCII space takes it along", false, "a\x81\x20" "b", "a?b", false},
        {"byte that starts no character", false, "a\xA0" "b", "a?b", false},
        {"user-defined area", false, "\xF0\x40", "\xEE\x80\x80", true},
    };
    for (const Case& c : cases) {
        std::string out;
        const bool whole = c.toCp932 ? Utf8ToCp932(c.input, out) : Cp932ToUtf8(c.input, out);
        EXPECT_EQ(out, c.output) << c.what;
        EXPECT_EQ(whole, c.whole) << c.what;
        EXPECT_EQ(c.toCp932 ? Utf8ToCp932(c.input) : Cp932ToUtf8(c.input), c.output) << c.what;
    }
}

std::string Times(const std::string& piece, int count)
{
    std::string text;
    for (int n = 0; n < count; ++n)
        text += piece;
    return text;
}

// Text quoted on a line of stderr: every control character, C0, DEL and C1,
// is an escape and the text after it stays; a long text keeps its start and
// its end, cut between characters and escapes.
TEST(Text, QuotedTextIsInertOnOneLine)
{
    using namespace std::string_literals;
    const std::string japanese = "\xE6\x97\xA5";
    const std::string japaneseRun = Times(japanese, 120);
    const struct {
        const char* what;
        std::string utf8;
        std::string quoted;
    } cases[] = {
        {"plain text", "see (line 7)", "see (line 7)"},
        {"terminal commands", "\x1B[2J\x1B[Hcleared", "\\x1B[2J\\x1B[Hcleared"},
        {"a title between ESC and BEL", "\x1B]0;title\x07" "after", "\\x1B]0;title\\x07after"},
        {"VT, FF, DEL, tab and line breaks", "a\x0B" "b\x0C" "c\x7F" "d\te\nf\rg",
         "a\\x0Bb\\x0Cc\\x7Fd\\x09e\\x0Af\\x0Dg"},
        {"NUL in the middle", "head\0tail"s, "head\\x00tail"},
        {"C1 characters, and the characters on either side of them", "~\xC2\x80\xC2\x85\xC2\x9F\xC2\xA0",
         "~\\x80\\x85\\x9F\xC2\xA0"},
        {"Japanese stays", japanese, japanese},
        {"a malformed byte, and a cut lead byte that leaves the ESC after it", "\xFF\xC3\x1B", "??\\x1B"},
        {"300 bytes stay whole", std::string(300, 'a'), std::string(300, 'a')},
        {"a longer text keeps its start and end", std::string(250, 'S') + std::string(100, 'E'),
         std::string(200, 'S') + "..." + std::string(97, 'E')},
        {"escapes are not cut", Times("\x1B", 100), Times("\\x1B", 50) + "..." + Times("\\x1B", 24)},
        {"characters are not cut", japaneseRun, japaneseRun.substr(0, 198) + "..." + japaneseRun.substr(360 - 96)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotedUtf8ForLine(c.utf8), c.quoted) << c.what;
    // Code page 932 text is quoted as UTF-8.
    EXPECT_EQ(QuotedForLine("\x93\xFA\x1B"), japanese + "\\x1B");
}

// A long text's quote reads only its start and its end: the end begins at a
// whole character and form even where the bytes before it are misleading (a
// character begun before, trail bytes of code page 932 that look like lead
// bytes), and a cut lead byte there is still a malformed byte of its own.
TEST(Text, LongTextsAreQuotedFromTheirStartAndEnd)
{
    const std::string day = "\xE6\x97\xA5";
    const std::string dayCp932 = "\x93\xFA";
    const std::string face = "\xF0\x9F\x98\x80";
    const struct {
        const char* what;
        bool cp932;
        std::string text;
        std::string quoted;
    } cases[] = {
        {"a four-byte character across where the end is read from", false,
         Times("S", 300).append(face).append(95, 'e'), Times("S", 200).append("...").append(95, 'e')},
        {"a cut lead byte where the end is read from", false, Times("S", 300).append("\xF0\x9F").append(95, 'e'),
         Times("S", 200).append("...??").append(95, 'e')},
        {"escapes past the code page's whole quote", true, Times("\x1B", 700),
         Times("\\x1B", 50) + "..." + Times("\\x1B", 24)},
        {"characters of the code page made only of lead-like bytes", true, Times(dayCp932, 400) + "x",
         Times(day, 66) + "..." + Times(day, 32) + "x"},
        {"the same behind one byte, which moves every character", true, "x" + Times(dayCp932, 400),
         "x" + Times(day, 66) + "..." + Times(day, 32)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.cp932 ? QuotedForLine(c.text) : QuotedUtf8ForLine(c.text), c.quoted) << c.what;
}

// What a character converts to is learnt once and shared by every thread:
// threads meeting the same characters for the first time at once agree.
TEST(Text, ThreadsConvertingAtOnceAgree)
{
    std::string utf8;
    // Greek, Cyrillic and box drawing the code page holds, with letters it lacks between them.
    for (char32_t c = 0x391; c < 0x3A0; ++c)
        utf8 += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F)), '\xC3', '\xBF'};
    utf8 += "\xD0\x96\xE2\x94\x8C";
    const std::string expected = "\x83\x9F?\x83\xA0?\x83\xA1?\x83\xA2?\x83\xA3?\x83\xA4?\x83\xA5?\x83\xA6?"
                                 "\x83\xA7?\x83\xA8?\x83\xA9?\x83\xAA?\x83\xAB?\x83\xAC?\x83\xAD?\x84\x47\x84\xA1";
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (std::string& result : results)
        threads.emplace_back([&utf8, &result] { result = Utf8ToCp932(utf8); });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& result : results)
        EXPECT_EQ(result, expected);
}

} // namespace
} // namespace vorn2
