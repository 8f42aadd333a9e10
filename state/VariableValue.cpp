/*
 * Implements script variables that hold nothing, a float or text, together with the event-language
 * operators on them. Operands always arrive as text and go through MakeValue, so "5" acts as a
 * number and "abc" as text; an empty variable takes the kind of its first added or subtracted
 * operand. Apply chooses the operation from the operator text, expanding "=name" operands for
 * arithmetic only. Read and Write use the kind code as the record's type field.
 */
#include "state/VariableValue.h"

#include <cmath>

#include "state/GameState.h"

namespace vorn2 {

VariableValue VariableValue::Number(float v)
{
    VariableValue value;
    value.kind_ = Kind::Number;
    value.number_ = v;
    return value;
}

VariableValue VariableValue::Text(std::string v)
{
    VariableValue value;
    value.kind_ = Kind::Text;
    value.text_ = std::move(v);
    return value;
}

// The empty text stays empty text and is not read as a number.
VariableValue VariableValue::MakeValue(std::string_view text)
{
    float number = 0.0f;
    if (!text.empty() && TextToFloat(text, number))
        return Number(number);
    return Text(std::string(text));
}

VariableValue VariableValue::FromVariant(const Value& value)
{
    std::string text;
    if (!value.ToText(text))
        text.clear();
    // An error value, having no text form, becomes the empty text.
    return MakeValue(text);
}

Value VariableValue::ToVariant() const
{
    switch (kind_) {
    case Kind::Number:
        return Value(number_);
    case Kind::Text:
        return Value(text_);
    case Kind::Empty:
        break;
    }
    return {};
}

std::string VariableValue::ToText() const
{
    switch (kind_) {
    case Kind::Number:
        return NumberToText(number_);
    case Kind::Text:
        return text_;
    case Kind::Empty:
        break;
    }
    return {};
}

bool VariableValue::Apply(std::string_view op, std::string_view operand, GameState* expansionSource)
{
    const bool arithmetic = op == "+" || op == "-" || op == "*" || op == "/";
    std::string expanded(operand);
    // Only the four arithmetic operators see the expanded text; assignment and the comparisons get
    // the operand as written.
    if (arithmetic && expansionSource)
        ExpandVariable(expanded, *expansionSource);

    if (op.empty())
        return Assign(operand);
    if (op == "+")
        return Add(expanded);
    if (op == "-")
        return Subtract(expanded);
    if (op == "*")
        return Multiply(expanded);
    if (op == "/")
        return Divide(expanded);
    if (op == "=")
        return Equals(operand);
    if (op == "ld")
        return LessThan(operand);
    if (op == "rd")
        return GreaterThan(operand);
    return false;
}

bool VariableValue::Assign(std::string_view operand)
{
    *this = MakeValue(operand);
    return true;
}

void VariableValue::TakeKindOf(const VariableValue& operand)
{
    // Only an empty variable changes kind: adding "5" to it starts from 0, and adding "x" starts
    // from the empty text.
    if (kind_ != Kind::Empty)
        return;
    if (operand.IsNumber())
        *this = Number(0.0f);
    else
        *this = Text({});
}

bool VariableValue::Add(std::string_view operand)
{
    const VariableValue o = MakeValue(operand);
    TakeKindOf(o);
    if (IsNumber() && o.IsNumber()) {
        number_ += o.number_;
        return true;
    }
    // Text appends the operand as written, so "ab" plus "1.50" gives "ab1.50"; a number with a
    // text operand is left unchanged and answers false.
    if (IsText()) {
        text_.append(operand);
        return true;
    }
    return false;
}

bool VariableValue::Subtract(std::string_view operand)
{
    const VariableValue o = MakeValue(operand);
    TakeKindOf(o);
    if (IsNumber() && o.IsNumber()) {
        number_ -= o.number_;
        return true;
    }
    return false;
}

// Multiplying a number answers false even when carried out; scripts rely on
// a "*" Param never running its children.
bool VariableValue::Multiply(std::string_view operand)
{
    // Text and empty variables fall back to addition and answer as Add does.
    if (!IsNumber())
        return Add(operand);
    const VariableValue o = MakeValue(operand);
    if (o.IsNumber())
        number_ *= o.number_;
    return false;
}

// Dividing always answers false, carried out or not.
bool VariableValue::Divide(std::string_view operand)
{
    if (!IsNumber())
        return false;
    const VariableValue o = MakeValue(operand);
    // A zero or text divisor leaves the number unchanged.
    if (o.IsNumber() && o.number_ != 0.0f)
        number_ /= o.number_;
    return false;
}

namespace {

// Numbers are equal to three decimals; computed wide so that large values
// (money reaches 99 999 999) cannot overflow.
int64_t Thousandths(float v)
{
    // Rounds half up: 0.1f is 100.0000015 thousandths, plus 0.5 and truncated gives 100, the same
    // as the text "0.1".
    return static_cast<int64_t>(std::trunc(static_cast<double>(v) * 1000.0 + 0.5));
}

} // namespace

bool VariableValue::Equals(std::string_view operand) const
{
    // Text compares bytes exactly, even when the operand looks like a number.
    if (IsText())
        return text_ == operand;
    if (!IsNumber())
        return false;
    const VariableValue o = MakeValue(operand);
    if (!o.IsNumber())
        return false;
    return Thousandths(number_) == Thousandths(o.number_);
}

int VariableValue::Compare(std::string_view operand, bool& comparable) const
{
    comparable = false;
    const VariableValue o = MakeValue(operand);
    // A number against text, or an empty variable, is not comparable, so LessThan and GreaterThan
    // both answer false.
    if (IsNumber() && o.IsNumber()) {
        comparable = true;
        return number_ < o.number_ ? -1 : (number_ > o.number_ ? 1 : 0);
    }
    if (IsText() && o.IsText()) {
        comparable = true;
        // std::string_view compares bytes as unsigned characters.
        int c = std::string_view(text_).compare(o.text_);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return 0;
}

bool VariableValue::LessThan(std::string_view operand) const
{
    bool comparable;
    return Compare(operand, comparable) < 0 && comparable;
}

bool VariableValue::GreaterThan(std::string_view operand) const
{
    bool comparable;
    return Compare(operand, comparable) > 0 && comparable;
}

void VariableValue::Write(ByteWriter& out) const
{
    // The kind code goes out first; an empty value is written as that code alone.
    out.PutU16(static_cast<uint16_t>(kind_));
    if (kind_ == Kind::Number)
        out.PutF32(number_);
    else if (kind_ == Kind::Text)
        out.PutCounted(text_);
}

bool VariableValue::Read(ByteReader& in)
{
    uint16_t type = 0;
    if (!in.GetU16(type))
        return false;
    if (type == static_cast<uint16_t>(Kind::Number)) {
        float v = 0.0f;
        if (!in.GetF32(v))
            return false;
        *this = Number(v);
        return true;
    }
    if (type == static_cast<uint16_t>(Kind::Text)) {
        uint32_t n = 0;
        std::string_view bytes;
        if (!in.GetU32(n) || !in.GetView(n, bytes))
            return false;
        *this = Text(std::string(bytes.substr(0, bytes.find('\0'))));
        return true;
    }
    // Type 0, and codes this program never writes, carry no further bytes.
    *this = VariableValue();
    return true;
}

bool IsSystemVarName(std::string_view name)
{
    return !name.empty() && name.front() == '_';
}

bool ExpandVariable(std::string& text, GameState& source)
{
    if (text.size() <= 1 || text.front() != '=')
        return false;
    const Value value = source.GetVariable(std::string_view(text).substr(1));
    std::string replacement;
    if (value.ToText(replacement))
        text = std::move(replacement);
    // Still true when the variable has no text form; the text then keeps its "=name" form.
    return true;
}

} // namespace vorn2
