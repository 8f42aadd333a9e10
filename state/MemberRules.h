#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "data/SlotRecords.h"

namespace vorn2 {

class GameState;
class StateServices;
struct MemberRecord;

// The rules that make and change member records with the tables. The game
// state is handed them through its services; the layer above it owns them.
class MemberRules {
public:
    virtual ~MemberRules() = default;

    virtual void CreateMember(MemberRecord& member, int pasonId, std::string_view jobName, int level,
        StateServices& services) const = 0;
    // What a Status element asks of a loaded member: a class change when a
    // job is named, then the added levels.
    virtual void ApplyStatusGrowth(MemberRecord& member, std::string_view jobName, int addedLevels,
        StateServices& services) const = 0;
    virtual bool CanEquip(const MemberRecord& member, int itemId, const StateServices& services) const = 0;
    virtual bool UsePowItem(MemberRecord& member, ItemRef ref, StateServices& services) const = 0;
    // Equipment and bonus points back into the game's inventory.
    virtual int ReturnEquipment(MemberRecord& member, GameState& game) const = 0;
    // What ReturnEquipment would add to the inventory: item id -> count.
    virtual std::map<int32_t, int32_t> ReturnedItems(const MemberRecord& member,
        const StateServices& services) const = 0;
};

} // namespace vorn2
