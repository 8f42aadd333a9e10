/*
 * Copies a member record and points at its person, job and three equipped items in the data
 * tables. The name getters take the person's entry and fall back to the job's when the person's is
 * empty.
 */
#include "roster/MemberInfo.h"

#include "data/ItemTable.h"
#include "data/JobTable.h"
#include "data/PasonTable.h"
#include "state/StateServices.h"

namespace vorn2 {

bool MemberInfo::Resolve(const MemberRecord& member, const StateServices& services)
{
    record = member;
    pason = &record.GetPason(services);
    job = &record.GetJob(services);
    wep = &services.Items().Get(record.wep.id);
    body = &services.Items().Get(record.body.id);
    acs = &services.Items().Get(record.acs.id);
    return true;
}

std::string MemberInfo::GetCharaName() const
{
    if (!pason || !job)
        return {};
    return pason->tex.empty() ? job->tex : pason->tex;
}

std::string MemberInfo::GetLogicName() const
{
    if (!pason || !job)
        return {};
    return pason->logic.empty() ? job->logic : pason->logic;
}

} // namespace vorn2
