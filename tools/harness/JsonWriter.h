#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

// Writes one JSON document, two spaces of indentation a level. Callers pair
// every Begin with its End; inside an object each value follows a Key. Texts
// go out as given, so they must already be UTF-8.
class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();

    void Key(std::string_view name);
    void String(std::string_view text);
    void Int(int64_t number);
    // The shortest text that reads back as the same float.
    void Float(float number);
    void Bool(bool value);
    void Null();

    // The document so far, ending with a line break once the top value is closed.
    const std::string& Text() const { return out_; }

private:
    struct Level {
        bool empty = true;
    };

    void BeforeValue();
    void Open(char bracket);
    void Close(char bracket);
    void NewLine();
    void WriteQuoted(std::string_view text);

    std::string out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

} // namespace vorn2
