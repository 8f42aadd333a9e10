/*
 * Builds tagged values for game variable reads and converts between text and numbers. ToText turns
 * each kind into text, with floats and doubles in the shortest form std::to_chars gives and the
 * exponent written with a capital E. TextToFloat accepts only plain decimal text, checked by hand
 * before std::from_chars converts it.
 */
#include "state/VariantValue.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace vorn2 {

VariantValue VariantValue::Int(int32_t v)
{
    VariantValue value;
    value.kind = Kind::Int32;
    value.i32 = v;
    return value;
}

VariantValue VariantValue::Float(float v)
{
    VariantValue value;
    value.kind = Kind::Float32;
    value.f32 = v;
    return value;
}

VariantValue VariantValue::Double(double v)
{
    VariantValue value;
    value.kind = Kind::Float64;
    value.f64 = v;
    return value;
}

VariantValue VariantValue::Text(std::string v)
{
    VariantValue value;
    value.kind = Kind::Text;
    value.text = std::move(v);
    return value;
}

VariantValue VariantValue::Failure(HRESULT code)
{
    VariantValue value;
    value.kind = Kind::Error;
    value.error = code;
    return value;
}

// Only the Error kind gives false, and out is then left as it was.
bool VariantValue::ToText(std::string& out) const
{
    switch (kind) {
    case Kind::Empty:
        out.clear();
        return true;
    case Kind::Int32:
        out = std::to_string(i32);
        return true;
    case Kind::Float32:
        out = FloatToText(f32);
        return true;
    case Kind::Float64:
        out = DoubleToText(f64);
        return true;
    case Kind::Text:
        out = text;
        return true;
    case Kind::Error:
        return false;
    }
    return false;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the plain decimal shape; from_chars alone would accept "inf" and "nan".
bool IsDecimalNumber(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    // ".5" and "5." pass because each has one digit; "." and "1e" do not.
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == s.size();
}

std::string UpperExponent(std::string s)
{
    for (char& c : s) {
        if (c == 'e')
            c = 'E';
    }
    return s;
}

} // namespace

bool TextToFloat(std::string_view text, float& out)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (!IsDecimalNumber(text))
        return false;
    // from_chars takes a leading minus but not a plus, so the plus is dropped.
    if (text.front() == '+')
        text.remove_prefix(1);
    float value = 0.0f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value outside float's range, such as "1e50", reports an error here and is refused, and so
    // is any non-finite result.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

std::string FloatToText(float v)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc())
        return {};
    // 1e20f has the shortest form "1e+20" and is returned as "1E+20"; 5.0f gives "5".
    return UpperExponent(std::string(buffer, end));
}

std::string DoubleToText(double v)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc())
        return {};
    // Doubles get the same form, with the same capital E.
    return UpperExponent(std::string(buffer, end));
}

} // namespace vorn2
