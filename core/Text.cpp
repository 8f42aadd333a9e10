/*
 * Both conversions return the input bytes unchanged.
 */
#include "core/Text.h"

namespace vorn2 {

std::string Cp932ToUtf8(std::string_view cp932)
{
    return std::string(cp932);
}

std::string Utf8ToCp932(std::string_view utf8)
{
    return std::string(utf8);
}

} // namespace vorn2
