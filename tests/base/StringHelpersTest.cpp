/*
 * Checks that StringList splits on '/' and reads tokens safely, and that FormatString formats text
 * of any length. MakeString must stop at a NUL or at the end of a char array, and the two XML text
 * functions must convert between CP932 and the XML form.
 */
#include "base/StringHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn2 {
namespace {

struct SplitCase {
    const char* text;
    std::vector<std::string> tokens;
};

TEST(StringList, SplitKeepsEmptyTokensButNoTrailingOne)
{
    // A trailing empty token is dropped unless it is the only one: "" and "/" each give one empty
    // token. Null gives none.
    const SplitCase cases[] = {
        {"a/b/c", {"a", "b", "c"}},
        {"a//b", {"a", "", "b"}},
        {"a/", {"a"}},
        {"/a", {"", "a"}},
        {"/", {""}},
        {"", {""}},
        {"a//", {"a", ""}},
        {nullptr, {}},
        // "/" never occurs inside a double-byte character; 0x5C does.
        {"\x95\x5C/\x83\x5C", {"\x95\x5C", "\x83\x5C"}},
    };
    for (const SplitCase& c : cases) {
        StringList list;
        // Splitting other text first shows that each Split replaces the earlier tokens.
        list.Split("stale/tokens/here");
        const char* what = c.text ? c.text : "(null)";
        ASSERT_EQ(list.Split(c.text), c.tokens.size()) << what;
        for (size_t i = 0; i < c.tokens.size(); ++i)
            EXPECT_EQ(list.At(i), c.tokens[i]) << what << " token " << i;
        // Any index past the end reads as an empty string.
        EXPECT_EQ(list.At(c.tokens.size()), "") << what;
        EXPECT_EQ(list.At(1000), "") << what;
    }
}

TEST(FormatString, TextsOfAnyLengthComeBackWhole)
{
    // Lengths sit on either side of 256 and 512. The final 'y' shows whether the end of the text
    // was cut off.
    for (size_t length : {size_t{0}, size_t{255}, size_t{256}, size_t{511}, size_t{10000}}) {
        std::string filler(length, 'x');
        if (length > 0)
            filler.back() = 'y';
        std::string out = "old";
        // FormatString returns a reference to the string it filled.
        EXPECT_EQ(&FormatString(out, "%s", filler.c_str()), &out);
        EXPECT_EQ(out, filler) << length;
    }
    std::string out;
    EXPECT_EQ(FormatString(out, "Save/File%02d.Dat", 3), "Save/File03.Dat");
    EXPECT_EQ(FormatString(out, "%.3f/%.3f/%.3f", 1.0, -2.5, 0.0), "1.000/-2.500/0.000");
    EXPECT_EQ(FormatString(out, "%d %s", 7, std::string(300, 'z').c_str()), "7 " + std::string(300, 'z'));
}

TEST(MakeString, StopsAtTheFirstNulOrTheEndOfTheArray)
{
    struct Record {
        char name[4];
        char next[4];
    };
    // The name array has no NUL, so reading must stop after its 4 bytes and not run into next.
    const Record full = {{'a', 'b', 'c', 'd'}, {'x', 'y', 'z', '\0'}};
    EXPECT_EQ(MakeString(full.name), "abcd");
    Record shortName = {{'a', '\0', 'c', 'd'}, {'x', '\0', '\0', '\0'}};
    EXPECT_EQ(MakeString(shortName.name), "a");
    const char* nothing = nullptr;
    EXPECT_EQ(MakeString(nothing), "");
    const char* pointer = "text";
    EXPECT_EQ(MakeString(pointer), "text");
}

TEST(XmlText, ConvertsBetweenCp932AndTheXmlForm)
{
    // The two-byte CP932 sequence maps to a three-byte XML form and back.
    EXPECT_EQ(ToXmlText("\x87\x40"), "\xE2\x91\xA0");
    EXPECT_EQ(ToAnsi("\xE2\x91\xA0"), "\x87\x40");
}

} // namespace
} // namespace vorn2
