#include "data/DataText.h"

#include <algorithm>
#include <climits>

namespace vorn2 {

int32_t LeadingInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::vector<std::string> SplitList(std::string_view text)
{
    std::vector<std::string> tokens;
    while (!text.empty()) {
        const size_t slash = text.find('/');
        tokens.emplace_back(text.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        text.remove_prefix(slash + 1);
    }
    return tokens;
}

std::vector<int16_t> ReadIdTokens(std::string_view text)
{
    std::vector<int16_t> ids;
    for (const std::string& token : SplitList(text)) {
        const int32_t id = LeadingInteger(token);
        if (id != 0)
            ids.push_back(static_cast<int16_t>(id));
    }
    return ids;
}

} // namespace vorn2
