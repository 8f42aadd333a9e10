#include "base/Text.h"

#include <iconv.h>

#include <algorithm>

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

    bool Convert(std::string_view input, std::string& output, size_t growth)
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
        size_t done = iconv(handle, &in, &inLeft, &out, &outLeft);
        output.resize(output.size() - outLeft);
        return done != static_cast<size_t>(-1) && inLeft == 0;
    }

private:
    bool IsOpen() const { return handle != reinterpret_cast<iconv_t>(-1); }

    iconv_t handle;
};

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
    return converter.Convert(cp932, utf8, 3);
}

bool Utf8ToCp932(std::string_view utf8, std::string& cp932)
{
    if (IsAscii(utf8)) {
        cp932.assign(utf8);
        return true;
    }
    thread_local Converter converter("CP932", "UTF-8");
    return converter.Convert(utf8, cp932, 1);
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

} // namespace vorn2
