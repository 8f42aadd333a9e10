#pragma once

#include <string>
#include <string_view>

#include "state/MemberRecord.h"

namespace vorn2 {

class StateServices;
struct ItemRecord;
struct JobRecord;
struct PasonRecord;

// A member record resolved against the data tables, as a battle unit keeps
// it; the pointers are valid while the tables are loaded.
struct MemberInfo {
    MemberRecord record;
    const PasonRecord* pason = nullptr;
    const JobRecord* job = nullptr;
    const ItemRecord* wep = nullptr;
    const ItemRecord* body = nullptr;
    const ItemRecord* acs = nullptr;

    bool Resolve(const MemberRecord& member, const StateServices& services);
    // The person's character definition or behaviour program, else the job's.
    std::string GetCharaName() const;
    std::string GetLogicName() const;
};

} // namespace vorn2
