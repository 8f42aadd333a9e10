/*
 * Reads leading integers, formats printf-style text into a string, splits and rejoins
 * slash-separated token lists, and hands CP932 and UTF-8 conversion for the XML side to the Text
 * functions.
 */
#include "base/StringHelpers.h"

#include <climits>

#include <algorithm>

#include "base/Text.h"

#include <cstdarg>
#include <cstdio>

namespace vorn2 {

int32_t LeadingInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string& FormatString(std::string& out, const char* format, ...)
{
    char scratch[256];
    va_list arguments;
    va_start(arguments, format);
    va_list retry;
    // vsnprintf consumes its argument list, so a copy is kept for the second pass.
    va_copy(retry, arguments);
    int length = std::vsnprintf(scratch, sizeof scratch, format, arguments);
    va_end(arguments);
    // A negative length, a formatting error, leaves out as it was.
    if (length >= 0 && static_cast<size_t>(length) < sizeof scratch) {
        out.assign(scratch, static_cast<size_t>(length));
    } else if (length >= 0) {
        // The formatter reported the full length: format once more into room for it.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, retry);
        // The buffer held one extra byte for the terminating NUL, trimmed here.
        text.resize(static_cast<size_t>(length));
        out = std::move(text);
    }
    va_end(retry);
    return out;
}

size_t StringList::Split(const char* text)
{
    tokens.clear();
    if (!text)
        return 0;
    const char* position = text;
    // The do-while takes one token even from empty text; "a//b" gives "a", "", "b", while in "a/"
    // the position lands on the NUL after the slash, so no empty token follows.
    do {
        const char* slash = std::strchr(position, '/');
        const char* end = slash ? slash : position + std::strlen(position);
        tokens.emplace_back(position, end);
        position = slash ? slash + 1 : end;
    } while (*position != '\0');
    return tokens.size();
}

const std::string& StringList::At(size_t index) const
{
    // Past the end this refers to the member empty string, valid while the list lives.
    return index < tokens.size() ? tokens[index] : empty;
}

void StringList::Set(size_t index, std::string text)
{
    if (index < tokens.size())
        tokens[index] = std::move(text);
}

std::string StringList::JoinFrom(size_t index) const
{
    std::string joined;
    for (size_t i = index; i < tokens.size(); ++i) {
        if (i > index)
            joined += '/';
        joined += tokens[i];
    }
    return joined;
}

std::string ToXmlText(std::string_view ansi)
{
    return Cp932ToUtf8(ansi);
}

std::string ToAnsi(std::string_view xmlText)
{
    return Utf8ToCp932(xmlText);
}

} // namespace vorn2
