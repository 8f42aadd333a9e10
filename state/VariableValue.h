#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/ByteStream.h"
#include "base/Result.h"
#include "base/Value.h"

namespace vorn2 {

class GameState;

// A script variable: empty, a 32-bit float or a code page 932 text, with the
// operators of the event language. The kind codes are those of the save record.
class VariableValue {
public:
    enum class Kind : uint16_t { Empty = 0, Number = 4, Text = 8 };

    VariableValue() = default;
    static VariableValue Number(float v);
    static VariableValue Text(std::string v);

    // A text that is a number becomes a number; any other text stays text.
    static VariableValue MakeValue(std::string_view text);
    // Through the value's text form; a value without one gives the empty text.
    static VariableValue FromVariant(const Value& value);

    Kind GetKind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsText() const { return kind_ == Kind::Text; }
    float GetNumber() const { return number_; }
    const std::string& GetText() const { return text_; }

    Value ToVariant() const;
    std::string ToText() const;

    // Dispatches on the operator text; the arithmetic operators first expand an
    // operand of the form "=name" through the variables of expansionSource.
    bool Apply(std::string_view op, std::string_view operand, GameState* expansionSource = nullptr);

    bool Assign(std::string_view operand);
    bool Add(std::string_view operand);
    bool Subtract(std::string_view operand);
    bool Multiply(std::string_view operand);
    bool Divide(std::string_view operand);
    bool Equals(std::string_view operand) const;
    bool LessThan(std::string_view operand) const;
    bool GreaterThan(std::string_view operand) const;

    void Write(ByteWriter& out) const;
    // On failure the value is left as it was.
    bool Read(ByteReader& in);

    bool operator==(const VariableValue& other) const = default;

private:
    void TakeKindOf(const VariableValue& operand);
    int Compare(std::string_view operand, bool& comparable) const;

    Kind kind_ = Kind::Empty;
    float number_ = 0.0f;
    std::string text_;
};

bool IsSystemVarName(std::string_view name);

// "=name" (at least one character after the "=") becomes the text of the
// variable name; any other text is left alone and the answer is false.
bool ExpandVariable(std::string& text, GameState& source);

} // namespace vorn2
