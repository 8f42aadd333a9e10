// Conversions between code page 932, the program's own text, and UTF-8.

#include "base/Text.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace vorn2 {

namespace {

// One iconv descriptor a thread and direction: descriptors keep shift state and
// must not be shared, and opening one per call costs more than most conversions.
class Converter {
public:
    Converter(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (IsOpen())
            iconv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // A character the target lacks, or a malformed one, becomes "?" and the
    // conversion goes on; the answer tells whether every character converted.
    bool Convert(std::string_view input, std::string& output, size_t growth, size_t (*characterWidth)(unsigned char))
    {
        output.clear();
        if (!IsOpen())
            return false;
        output.resize(input.size() * growth);
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char* out = output.data();
        size_t outLeft = output.size();
        bool whole = true;
        while (inLeft > 0) {
            if (iconv(handle, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL)
                break;
            whole = false;
            const size_t skipped = std::min(inLeft, characterWidth(static_cast<unsigned char>(*in)));
            in += skipped;
            inLeft -= skipped;
            // "?" is never wider than the character it stands for.
            *out++ = '?';
            --outLeft;
            iconv(handle, nullptr, nullptr, nullptr, nullptr);
        }
        output.resize(output.size() - outLeft);
        return whole && inLeft == 0;
    }

private:
    bool IsOpen() const { return handle != reinterpret_cast<iconv_t>(-1); }

    iconv_t handle;
};

// Bytes of the character that a lead byte starts.
size_t Utf8Width(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    return 1;
}

size_t Cp932Width(unsigned char lead)
{
    return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The length of the well-formed UTF-8 character that text starts with, and
// its code point; 0 for a malformed one: a byte no character starts with, a
// missing or stray continuation byte, an overlong form, a surrogate or a code
// point past U+10FFFF. These are the sequences the C library refuses.
size_t DecodeUtf8(std::string_view text, char32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 0;
    // The second byte's range narrows where the lead byte alone would allow
    // an overlong form, a surrogate or a code point too large.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if (next < (i == 1 ? secondLow : 0x80) || next > (i == 1 ? secondHigh : 0xBF))
            return 0;
        codePoint = codePoint << 6 | (next & 0x3Fu);
    }
    return length;
}

// What code page 932 makes of one character: a byte, two bytes (the lead
// byte high), no byte at all (the library drops the tag characters), or "?"
// for a character the code page lacks.
using Cp932Code = uint16_t;
constexpr Cp932Code NotAsked = 0;
constexpr Cp932Code Dropped = 0xFFFE;
constexpr Cp932Code Lacking = 0xFFFF;

// The library's answer for one well-formed character. Inside a longer text
// each character the code page lacks costs the library as much as converting
// the thousands of characters after it, which it has begun and throws away;
// texts are converted a character at a time through these answers instead.
Cp932Code AskLibrary(std::string_view character)
{
    thread_local Converter converter("CP932", "UTF-8");
    std::string bytes;
    if (!converter.Convert(character, bytes, 1, Utf8Width))
        return Lacking;
    if (bytes.empty())
        return Dropped;
    Cp932Code code = 0;
    // No character of the code page has more than two bytes.
    for (char byte : bytes)
        code = static_cast<Cp932Code>(code << 8 | static_cast<unsigned char>(byte));
    return code;
}

// The answers for the Basic Multilingual Plane, which holds every character
// of the code page, each asked once a run. Threads that ask at the same time
// store the same answer.
std::array<std::atomic<Cp932Code>, 0x10000> planeZeroCodes;

Cp932Code CodeOf(char32_t codePoint, std::string_view character)
{
    // Beyond the plane only the dropped tag characters convert: those are
    // rare enough to ask about each time.
    if (codePoint >= planeZeroCodes.size())
        return AskLibrary(character);
    std::atomic<Cp932Code>& known = planeZeroCodes[codePoint];
    Cp932Code code = known.load(std::memory_order_relaxed);
    if (code == NotAsked) {
        code = AskLibrary(character);
        known.store(code, std::memory_order_relaxed);
    }
    return code;
}

// A quote on a line holds at most MostQuoteBytes: a longer one keeps at most
// StartBytes of its start and EndBytes of its end, with Cut between.
constexpr size_t MostQuoteBytes = 300;
constexpr size_t StartBytes = 200;
constexpr std::string_view Cut = "...";
constexpr size_t EndBytes = MostQuoteBytes - StartBytes - Cut.size();

// Appends the form of the character that text starts with: an escape for a
// control character, "?" for a malformed byte, else the character itself.
// Returns the bytes of text the form stands for.
size_t AppendForm(std::string_view text, std::string& quoted)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    char32_t codePoint = lead;
    const size_t length = lead < 0x80 ? 1 : DecodeUtf8(text, codePoint);
    if (length == 0) {
        quoted += '?';
        return 1;
    }
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) {
        char escape[sizeof "\\xFF"];
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(codePoint));
        quoted += escape;
    } else {
        quoted.append(text.substr(0, length));
    }
    return length;
}

// The forms of a text's start that fit in a number of bytes.
std::string QuotedStart(std::string_view utf8, size_t most)
{
    std::string quoted;
    for (size_t at = 0; at < utf8.size();) {
        const size_t before = quoted.size();
        at += AppendForm(utf8.substr(at), quoted);
        if (quoted.size() > most) {
            quoted.resize(before);
            break;
        }
    }
    return quoted;
}

// The forms of a text's end that fit in a number of bytes; the text begins
// where a form does.
std::string QuotedEnd(std::string_view utf8, size_t most)
{
    std::string quoted;
    // Where each form begins, and the quote's end: a cut falls only there.
    std::vector<size_t> starts;
    for (size_t at = 0; at < utf8.size();) {
        starts.push_back(quoted.size());
        at += AppendForm(utf8.substr(at), quoted);
    }
    starts.push_back(quoted.size());
    const size_t begin = *std::lower_bound(starts.begin(), starts.end(), quoted.size() - std::min(quoted.size(), most));
    return quoted.substr(begin);
}

// A quote cut between its start and its end: the forms of one text's start,
// then the forms of another's end.
std::string CutQuote(std::string_view start, std::string_view end)
{
    return QuotedStart(start, StartBytes) + std::string(Cut) + QuotedEnd(end, EndBytes);
}

// The first form of UTF-8 text that begins at or after a byte. Only a
// well-formed character spans bytes, and its lead byte is never one that
// continues another: a character that began in the few bytes before and
// covers this one is all that has to be passed.
size_t Utf8FormStartFrom(std::string_view utf8, size_t at)
{
    // A character has at most four bytes.
    for (size_t back = 1; back < 4 && back <= at; ++back) {
        char32_t codePoint = 0;
        const size_t length = DecodeUtf8(utf8.substr(at - back), codePoint);
        if (length > back)
            return at - back + length;
    }
    return at;
}

// The first character of code page 932 text that begins at or after a byte.
// A trail byte may look like a lead byte, so a start is known only after a
// byte that leads no character; from there the bytes that look like lead
// bytes go in pairs.
size_t Cp932CharacterStartFrom(std::string_view cp932, size_t at)
{
    size_t known = at;
    while (known > 0 && Cp932Width(static_cast<unsigned char>(cp932[known - 1])) == 2)
        --known;
    return (at - known) % 2 == 0 ? at : at + 1;
}

} // namespace

bool Cp932ToUtf8(std::string_view cp932, std::string& utf8)
{
    // Code page 932 keeps ASCII (backslash and tilde included) as it is.
    if (IsAscii(cp932)) {
        utf8.assign(cp932);
        return true;
    }
    thread_local Converter converter("UTF-8", "CP932");
    // A single-byte katakana grows to three UTF-8 bytes, the most any byte does.
    return converter.Convert(cp932, utf8, 3, Cp932Width);
}

bool Utf8ToCp932(std::string_view utf8, std::string& cp932)
{
    if (IsAscii(utf8)) {
        cp932.assign(utf8);
        return true;
    }
    // No character grows: a code page character never has more bytes than in
    // UTF-8, and "?" stands for at least one byte.
    cp932.resize(utf8.size());
    char* out = cp932.data();
    bool whole = true;
    for (size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            *out++ = static_cast<char>(lead);
            ++at;
            continue;
        }
        char32_t codePoint = 0;
        const size_t length = DecodeUtf8(utf8.substr(at), codePoint);
        const Cp932Code code = length > 0 ? CodeOf(codePoint, utf8.substr(at, length)) : Lacking;
        if (code == Lacking) {
            *out++ = '?';
            whole = false;
            // A malformed sequence is passed over by the width its lead byte claims.
            at += length > 0 ? length : std::min(utf8.size() - at, Utf8Width(lead));
            continue;
        }
        if (code > 0xFF && code != Dropped)
            *out++ = static_cast<char>(code >> 8);
        if (code != Dropped)
            *out++ = static_cast<char>(code & 0xFF);
        at += length;
    }
    cp932.resize(static_cast<size_t>(out - cp932.data()));
    return whole;
}

std::string Cp932ToUtf8(std::string_view cp932)
{
    std::string utf8;
    Cp932ToUtf8(cp932, utf8);
    return utf8;
}

std::string Utf8ToCp932(std::string_view utf8)
{
    std::string cp932;
    Utf8ToCp932(utf8, cp932);
    return cp932;
}

std::string QuotedUtf8ForLine(std::string_view utf8)
{
    // No form is shorter than what it stands for: only a text this short may
    // be quoted whole.
    if (utf8.size() <= MostQuoteBytes) {
        std::string whole = QuotedStart(utf8, std::string::npos);
        if (whole.size() <= MostQuoteBytes)
            return whole;
    }
    // The end's forms stand for at most EndBytes of the text: they are read
    // from the first form that begins within those.
    const size_t endFrom = utf8.size() - std::min(utf8.size(), EndBytes);
    return CutQuote(utf8, utf8.substr(Utf8FormStartFrom(utf8, endFrom)));
}

std::string QuotedForLine(std::string_view cp932)
{
    // A character of the code page has at most two bytes and its form at
    // least one: a longer text is always cut, and its start and its end stand
    // for at most twice their bytes of it, which alone are converted.
    if (cp932.size() <= 2 * MostQuoteBytes)
        return QuotedUtf8ForLine(Cp932ToUtf8(cp932));
    const std::string_view head = cp932.substr(0, Cp932CharacterStartFrom(cp932, 2 * StartBytes));
    const std::string_view tail = cp932.substr(Cp932CharacterStartFrom(cp932, cp932.size() - 2 * EndBytes));
    return CutQuote(Cp932ToUtf8(head), Cp932ToUtf8(tail));
}

} // namespace vorn2
