#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace vorn2 {

// Number conversions of texts as the data files expect them, independent of
// the locale: optional blanks around, a sign, digits with an optional
// fraction and an optional exponent. Integers round halves to even; a value
// out of range fails. On failure the out value is 0.
bool TextToInt32(std::string_view text, int32_t& value);
bool TextToFloat(std::string_view text, float& value);
bool TextToDouble(std::string_view text, double& value);

// The integer part of a count computed in floating point, brought into range
// first: a count too large to hold, and NaN, which cannot be counted, become
// the largest count there is; one too small the smallest but one, so that
// counting it down once more stays in range.
int32_t CountFromReal(double value);

// Shortest text that reads back as the same number; whole numbers carry no
// decimal point, very large or small ones an exponent ("1E+20").
std::string NumberToText(float value);
std::string NumberToText(double value);

// A small tagged value: what the data layer and the game variables pass around
// where a loosely typed value is needed. Texts are CP932.
class Value {
public:
    enum class Kind { Empty, Int, Float, Double, Text, Bool, Pointer };

    Value() = default;
    explicit Value(int32_t number) : content(number) {}
    explicit Value(float number) : content(number) {}
    explicit Value(double number) : content(number) {}
    explicit Value(std::string text) : content(std::move(text)) {}
    explicit Value(const char* text) : content(std::string(text ? text : "")) {}
    explicit Value(bool flag) : content(flag) {}
    explicit Value(void* pointer) : content(pointer) {}

    Kind GetKind() const { return static_cast<Kind>(content.index()); }
    bool IsEmpty() const { return GetKind() == Kind::Empty; }

    // Conversions tell whether the value has that form; failures give 0, an
    // empty text or null. A bool is -1 or 0 as a number; an empty value is 0
    // and the empty text.
    bool ToInt32(int32_t& value) const;
    bool ToFloat(float& value) const;
    bool ToDouble(double& value) const;
    bool ToText(std::string& value) const;
    bool ToBool(bool& value) const;
    bool ToPointer(void*& value) const;

    int32_t AsInt32() const;
    float AsFloat() const;
    double AsDouble() const;
    std::string AsText() const;

private:
    std::variant<std::monostate, int32_t, float, double, std::string, bool, void*> content;
};

} // namespace vorn2
