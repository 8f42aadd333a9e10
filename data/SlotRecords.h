#pragma once

#include <cstdint>

#include "base/FixedName.h"

namespace vorn2 {

// The slot records that items and members share, saved raw with each member.

// Item category 1 weapon, 2 body, 3 accessory, 4 POW; id 0 is an empty slot.
struct ItemRef {
    int16_t kind = 0;
    int16_t id = 0;

    bool operator==(const ItemRef&) const = default;
};
static_assert(sizeof(ItemRef) == 4);

struct SkillSlot {
    char name[FixedNameSize] = {};
    uint8_t level = 0;

    bool IsFree() const { return name[0] == '\0'; }
};
static_assert(sizeof(SkillSlot) == 17);

} // namespace vorn2
