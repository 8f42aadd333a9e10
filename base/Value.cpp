/*
 * Converts numbers between text and binary forms, and between the kinds a Value holds. Text passes
 * a strict decimal grammar in NormaliseNumber and is then read by std::from_chars; integers round
 * half to even, and results outside the range fail. Numbers are written by FormatShortest, which
 * reshapes the shortest round-trip scientific digits into plain or E notation. The To methods
 * report failure and leave a zero or empty result, which the As methods return without the flag.
 */
#include "base/Value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vorn2 {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Checks the number grammar and copies the number without blanks and without a
// plus sign, the form std::from_chars reads; false when the text is no number.
bool NormaliseNumber(std::string_view text, std::string& number)
{
    // Blanks (space, tab, CR, LF) are trimmed from the ends only, so "1 2" still fails at the
    // final check.
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    number.clear();
    size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            number += '-';
        ++i;
    }
    size_t digits = 0;
    for (; i < end && IsDigit(text[i]); ++i, ++digits)
        number += text[i];
    if (i < end && text[i] == '.') {
        number += '.';
        for (++i; i < end && IsDigit(text[i]); ++i, ++digits)
            number += text[i];
    }
    // Digits on either side of the point count together, so ".5" and "5." pass while "." or "-"
    // alone fail.
    if (digits == 0)
        return false;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        number += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            number += text[i++];
        size_t exponentDigits = 0;
        for (; i < end && IsDigit(text[i]); ++i, ++exponentDigits)
            number += text[i];
        // An "e" needs at least one digit after its optional sign: "1e" and "1e+" are no numbers.
        if (exponentDigits == 0)
            return false;
    }
    // Leftover characters reject the text: "0x10" stops at "x", and "inf" or "nan" never reach a
    // digit.
    return i == end;
}

double RoundHalfToEven(double value)
{
    double floor = std::floor(value);
    double fraction = value - floor;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, an odd floor)
    // gives -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0))
        return floor + 1.0;
    return floor;
}

// Formats the shortest round-trip digits of a number: plain while the decimal
// exponent lies in [-4, precision), else as d.dddE+XX.
template <typename Number>
std::string FormatShortest(Number value, int precision)
{
    if (value == 0)
        return "0";
    char buffer[64];
    // Scientific format without a precision yields the shortest digits that read back to the same
    // value, such as "1.2345e+03".
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc())
        return std::string();
    std::string text(buffer, end);
    if (!std::isfinite(value))
        return text;

    bool negative = text.front() == '-';
    size_t ePos = text.find('e');
    int exponent = std::atoi(text.c_str() + ePos + 1);
    std::string digits;
    // Collects the mantissa digits without sign or point: "1.2345e+03" gives exponent 3 and digits
    // "12345".
    for (size_t i = negative ? 1 : 0; i < ePos; ++i) {
        if (text[i] != '.')
            digits += text[i];
    }

    std::string result = negative ? "-" : "";
    // Plain form: exponent 3 puts four digits before the point, giving "1234.5"; 1.2e-04 gives
    // "0.00012", three zeros after "0.".
    if (exponent >= -4 && exponent < precision) {
        if (exponent < 0) {
            result += "0.";
            result.append(static_cast<size_t>(-exponent - 1), '0');
            result += digits;
        } else {
            size_t whole = static_cast<size_t>(exponent) + 1;
            // Fewer digits than whole places are padded with zeros: 1.2e+03 becomes "1200".
            if (digits.size() <= whole) {
                result += digits;
                result.append(whole - digits.size(), '0');
            } else {
                result += digits.substr(0, whole);
                result += '.';
                result += digits.substr(whole);
            }
        }
        return result;
    }
    // Otherwise one digit leads: 1e20 as a double becomes "1E+20" and 5e-05 becomes "5E-05", the
    // exponent taking at least two digits.
    result += digits.front();
    if (digits.size() > 1) {
        result += '.';
        result += digits.substr(1);
    }
    result += exponent < 0 ? "E-" : "E+";
    int magnitude = std::abs(exponent);
    if (magnitude < 10)
        result += '0';
    result += std::to_string(magnitude);
    return result;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

} // namespace

bool TextToDouble(std::string_view text, double& value)
{
    value = 0.0;
    std::string number;
    if (!NormaliseNumber(text, number))
        return false;
    double parsed = 0.0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    // A range error from from_chars, as for "1e999", fails the conversion and leaves value at 0.
    if (error != std::errc() || end != number.data() + number.size())
        return false;
    value = parsed;
    return true;
}

bool TextToFloat(std::string_view text, float& value)
{
    value = 0.0f;
    double parsed = 0.0;
    // The float range is checked on the double, so "1e39" fails instead of becoming infinity.
    if (!TextToDouble(text, parsed) || std::fabs(parsed) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(parsed);
    return true;
}

bool TextToInt32(std::string_view text, int32_t& value)
{
    value = 0;
    double parsed = 0.0;
    if (!TextToDouble(text, parsed))
        return false;
    // "2.5" gives 2, "-0.5" gives 0 and "2147483648" fails; rounding comes before the range check.
    double rounded = RoundHalfToEven(parsed);
    if (rounded < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return false;
    value = static_cast<int32_t>(rounded);
    return true;
}

int32_t CountFromReal(double value)
{
    constexpr double Largest = std::numeric_limits<int32_t>::max();
    constexpr double Smallest = std::numeric_limits<int32_t>::min() + 1;
    // The negated test also catches NaN, which maps to INT32_MAX; other values truncate toward
    // zero, 3.9 to 3 and -3.9 to -3, and the low end stops at INT32_MIN + 1.
    if (!(value < Largest))
        return std::numeric_limits<int32_t>::max();
    if (value <= Smallest)
        return std::numeric_limits<int32_t>::min() + 1;
    return static_cast<int32_t>(value);
}

std::string NumberToText(float value)
{
    // Seven significant places for float and fifteen for double set where the plain form gives way
    // to the E form.
    return FormatShortest(value, 7);
}

std::string NumberToText(double value)
{
    return FormatShortest(value, 15);
}

bool Value::ToDouble(double& value) const
{
    value = 0.0;
    switch (GetKind()) {
    case Kind::Empty:
        return true;
    case Kind::Int:
        value = std::get<int32_t>(content);
        return true;
    case Kind::Float:
        value = std::get<float>(content);
        return true;
    case Kind::Double:
        value = std::get<double>(content);
        return true;
    case Kind::Text:
        return TextToDouble(std::get<std::string>(content), value);
    case Kind::Bool:
        // True reads as -1, the same value ToText writes as "-1".
        value = std::get<bool>(content) ? -1.0 : 0.0;
        return true;
    case Kind::Pointer:
        // A Pointer has no number, so ToFloat, ToInt32 and ToBool fail on it through this case.
        return false;
    }
    return false;
}

bool Value::ToFloat(float& value) const
{
    value = 0.0f;
    switch (GetKind()) {
    case Kind::Float:
        value = std::get<float>(content);
        return true;
    case Kind::Text:
        return TextToFloat(std::get<std::string>(content), value);
    default: {
        double number = 0.0;
        if (!ToDouble(number) || std::fabs(number) > std::numeric_limits<float>::max())
            return false;
        value = static_cast<float>(number);
        return true;
    }
    }
}

bool Value::ToInt32(int32_t& value) const
{
    value = 0;
    switch (GetKind()) {
    case Kind::Int:
        value = std::get<int32_t>(content);
        return true;
    case Kind::Text:
        return TextToInt32(std::get<std::string>(content), value);
    default: {
        double number = 0.0;
        // NaN is turned away here; a Float or Double of 2.5 rounds to 2 as text does, and true
        // gives -1.
        if (!ToDouble(number) || std::isnan(number))
            return false;
        double rounded = RoundHalfToEven(number);
        if (rounded < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
            rounded > static_cast<double>(std::numeric_limits<int32_t>::max()))
            return false;
        value = static_cast<int32_t>(rounded);
        return true;
    }
    }
}

bool Value::ToText(std::string& value) const
{
    value.clear();
    switch (GetKind()) {
    case Kind::Empty:
        return true;
    case Kind::Int:
        value = std::to_string(std::get<int32_t>(content));
        return true;
    case Kind::Float:
        value = NumberToText(std::get<float>(content));
        return true;
    case Kind::Double:
        value = NumberToText(std::get<double>(content));
        return true;
    case Kind::Text:
        value = std::get<std::string>(content);
        return true;
    case Kind::Bool:
        value = std::get<bool>(content) ? "-1" : "0";
        return true;
    case Kind::Pointer:
        return false;
    }
    return false;
}

bool Value::ToBool(bool& value) const
{
    value = false;
    switch (GetKind()) {
    case Kind::Bool:
        value = std::get<bool>(content);
        return true;
    case Kind::Text: {
        const std::string& text = std::get<std::string>(content);
        // "true" or "false" in any case decides directly; other text falls through to the number
        // rules below, so "0" is false, "2" true and "yes" fails.
        if (EqualsIgnoringCase(text, "true") || EqualsIgnoringCase(text, "false")) {
            value = EqualsIgnoringCase(text, "true");
            return true;
        }
        break;
    }
    default:
        break;
    }
    double number = 0.0;
    if (!ToDouble(number))
        return false;
    value = number != 0.0;
    return true;
}

bool Value::ToPointer(void*& value) const
{
    value = nullptr;
    if (GetKind() != Kind::Pointer)
        return false;
    value = std::get<void*>(content);
    return true;
}

int32_t Value::AsInt32() const
{
    int32_t value = 0;
    // The As forms drop the success flag, so a failed conversion yields 0, 0.0 or empty text.
    ToInt32(value);
    return value;
}

float Value::AsFloat() const
{
    float value = 0.0f;
    ToFloat(value);
    return value;
}

double Value::AsDouble() const
{
    double value = 0.0;
    ToDouble(value);
    return value;
}

std::string Value::AsText() const
{
    std::string value;
    ToText(value);
    return value;
}

} // namespace vorn2
