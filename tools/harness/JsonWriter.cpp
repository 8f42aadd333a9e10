/*
 * Builds one JSON document by appending to a string. Every value first goes through BeforeValue,
 * which adds the comma, line break and indentation a new element needs. Open and Close keep a
 * stack of levels that records whether each open container already holds an element. Key sets
 * afterKey_, so the value that follows stays on the key's line. Closing the outermost container
 * adds a final line break.
 */
#include "tools/harness/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace vorn2 {

void JsonWriter::BeginObject()
{
    Open('{');
}

void JsonWriter::EndObject()
{
    Close('}');
}

void JsonWriter::BeginArray()
{
    Open('[');
}

void JsonWriter::EndArray()
{
    Close(']');
}

void JsonWriter::Key(std::string_view name)
{
    BeforeValue();
    WriteQuoted(name);
    out_ += ": ";
    // The next BeforeValue sees this flag and adds no comma or line break, so the value follows ":
    // " directly.
    afterKey_ = true;
}

void JsonWriter::String(std::string_view text)
{
    BeforeValue();
    WriteQuoted(text);
}

void JsonWriter::Int(int64_t number)
{
    BeforeValue();
    out_ += std::to_string(number);
}

void JsonWriter::Float(float number)
{
    BeforeValue();
    // JSON has no infinities or NaN.
    if (!std::isfinite(number)) {
        // Both NaN and the infinities become null, so the document stays valid JSON.
        out_ += "null";
        return;
    }
    char buffer[32];
    // to_chars with no format gives the shortest text that reads back as the same float; 32 bytes
    // is more than a float needs.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out_.append(buffer, result.ptr);
}

void JsonWriter::Bool(bool value)
{
    BeforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::Null()
{
    BeforeValue();
    out_ += "null";
}

void JsonWriter::BeforeValue()
{
    // A value right after its key needs no separator; clearing the flag here makes the next
    // element of the object get its comma again.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // The top-level value has no container, so it gets no comma and no leading line break.
    if (levels_.empty())
        return;
    if (!levels_.back().empty)
        out_ += ',';
    levels_.back().empty = false;
    NewLine();
}

void JsonWriter::Open(char bracket)
{
    BeforeValue();
    out_ += bracket;
    levels_.push_back(Level{});
}

void JsonWriter::Close(char bracket)
{
    // Close needs a matching Open, since it reads levels_.back(). An empty container closes as
    // "{}" or "[]" on one line.
    bool wasEmpty = levels_.back().empty;
    levels_.pop_back();
    // The level is popped before NewLine, so the closing bracket is indented like the line that
    // opened it.
    if (!wasEmpty)
        NewLine();
    out_ += bracket;
    if (levels_.empty())
        out_ += '\n';
}

void JsonWriter::NewLine()
{
    out_ += '\n';
    // Two spaces for each open level: an element of a top-level object is indented by 2 and an
    // element one level deeper by 4.
    out_.append(levels_.size() * 2, ' ');
}

void JsonWriter::WriteQuoted(std::string_view text)
{
    static const char Hex[] = "0123456789abcdef";
    out_ += '"';
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\r':
            out_ += "\\r";
            break;
        case '\t':
            out_ += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out_ += "\\u00";
                out_ += Hex[byte >> 4];
                out_ += Hex[byte & 0xF];
            } else {
                out_ += c;
            }
        }
    }
    out_ += '"';
}

} // namespace vorn2
