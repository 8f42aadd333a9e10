#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace vorn2 {

// The value a game variable read gives: the three kinds a variable holds plus
// the integer, double and error kinds that reserved variables produce.
struct VariantValue {
    enum class Kind : uint8_t { Empty, Int32, Float32, Float64, Text, Error };

    Kind kind = Kind::Empty;
    int32_t i32 = 0;
    float f32 = 0.0f;
    double f64 = 0.0;
    HRESULT error = S_OK;
    std::string text;

    static VariantValue Int(int32_t v);
    static VariantValue Float(float v);
    static VariantValue Double(double v);
    static VariantValue Text(std::string v);
    static VariantValue Failure(HRESULT code);

    // The text form of the value: numbers in their shortest form (whole numbers
    // without a decimal point), empty for the empty value. An error value has
    // no text form: false.
    bool ToText(std::string& out) const;
};

// A text counts as a number when it is a plain decimal number: optional blanks
// around it, a sign, digits with an optional fraction, an optional exponent.
bool TextToFloat(std::string_view text, float& out);

std::string FloatToText(float v);
std::string DoubleToText(double v);

} // namespace vorn2
