#pragma once

#include <string>
#include <string_view>

namespace vorn2 {

// What the game state asks of the data tables and of the message display.
// The resource hub provides the real answers; the defaults answer as for
// tables that hold nothing (unknown person -1, no display names, length 0).
class StateServices {
public:
    virtual ~StateServices() = default;

    // Id of the person name in the person table's registry, -1 when unknown.
    virtual int PasonId(std::string_view pason) const;
    virtual std::string PasonDisplayName(std::string_view pason) const;
    virtual std::string JobDisplayName(std::string_view job) const;
    // `len` of the item (weapon reach); 0 for an item the table lacks.
    virtual float ItemLen(int itemId) const;
    virtual void ShowSystemMsg(std::string_view key);
};

} // namespace vorn2
