/*
 * Splits "/" lists into tokens and reads item ids from them.
 */
#include "data/DataText.h"

#include <algorithm>
#include <climits>

namespace vorn2 {

std::vector<std::string> SplitList(std::string_view text)
{
    std::vector<std::string> tokens;
    while (!text.empty()) {
        const size_t slash = text.find('/');
        tokens.emplace_back(text.substr(0, slash));
        // After a trailing slash the rest is empty and the loop ends: "a/" gives only "a", while
        // "a//b" gives "a", "", "b".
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
        // A token whose leading integer is 0 is skipped; other values are narrowed to int16_t
        // without a range check.
        if (id != 0)
            ids.push_back(static_cast<int16_t>(id));
    }
    return ids;
}

} // namespace vorn2
