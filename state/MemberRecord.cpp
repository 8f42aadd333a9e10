/*
 * Builds, queries and serializes one member record. A Member element either copies a roster
 * member, when it names no job, or makes a new member: the level is resolved, Init and InitById
 * let the rules create the stats, equipment comes from the item table, and an optional Status
 * child is applied last. Table lookups go through the StateServices passed in, and every
 * stat-changing rule goes to the MemberRules those services return. Write and Read move the fields
 * in declaration order.
 */
#include "state/MemberRecord.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "data/ItemTable.h"
#include "data/JobTable.h"
#include "data/PasonTable.h"
#include "state/GameData.h"
#include "state/MemberRules.h"
#include "state/StateServices.h"
#include "xml/XmlNode.h"

namespace vorn2 {

// A positive lev is kept as it is. Otherwise the result is monlev minus lev, worked in 64 bits:
// monlev 10 with lev 0 gives 10, and with lev -2 it gives 12.
int MemberRecord::ResolveLevel(int lev, int monlev)
{
    if (lev <= 0)
        return static_cast<int>(static_cast<int64_t>(monlev) - lev);
    return lev;
}

ItemRef& MemberRecord::EquipSlot(int kind)
{
    switch (kind) {
    case 1:
        return wep;
    case 2:
        return body;
    case 3:
        return acs;
    default:
        break;
    }
    // Any other kind gets this per-thread slot, which is cleared on every such call. Writes
    // through it touch no member and last only until the next unknown kind.
    thread_local ItemRef spare;
    spare = {};
    return spare;
}

bool MemberRecord::SetEquip(ItemRef ref)
{
    if (ref.kind < 1 || ref.kind > 3)
        return false;
    EquipSlot(ref.kind) = ref;
    return true;
}

int MemberRecord::FindFreeSkillSlot() const
{
    for (int i = 0; i < MemberSkillSlots; ++i) {
        if (skills[i].IsFree())
            return i;
    }
    return -1;
}

int MemberRecord::SkillCount() const
{
    // The count is the index of the first free slot, so skills after a gap are not counted. With
    // all eight slots taken the count is MemberSkillSlots.
    int free = FindFreeSkillSlot();
    return free < 0 ? MemberSkillSlots : free;
}

int MemberRecord::FindSkill(const char* name) const
{
    if (!name)
        return FindFreeSkillSlot();
    for (int i = 0; i < MemberSkillSlots; ++i) {
        if (FixedNameEquals(skills[i].name, name))
            return i;
    }
    return -1;
}

int MemberRecord::GetSkillLevel(std::string_view name) const
{
    // Free slots are skipped, so only a held skill can match. A skill that is not found gives
    // level 0.
    for (const SkillSlot& slot : skills) {
        if (!slot.IsFree() && FixedNameEquals(slot.name, name))
            return slot.level;
    }
    return 0;
}

float MemberRecord::GetWeaponLen(const StateServices& services) const
{
    return services.ItemLen(wep.id);
}

Value MemberRecord::GetProperty(std::string_view property, const StateServices& services) const
{
    if (property == "pason")
        return Value(std::string(PasonName()));
    if (property == "job")
        return Value(std::string(JobName()));
    if (property == "name")
        return Value(services.PasonDisplayName(PasonName()));
    if (property == "jobname")
        return Value(services.JobDisplayName(JobName()));
    if (property == "level")
        return Value(level);
    if (property == "alllevel")
        return Value(alllevel);
    if (property == "kill")
        return Value(kill);
    if (property == "wep")
        return Value(static_cast<int32_t>(wep.id));
    if (property == "body")
        return Value(static_cast<int32_t>(body.id));
    if (property == "acs")
        return Value(static_cast<int32_t>(acs.id));
    // Any other property name gives a default-constructed Value.
    return {};
}

bool MemberRecord::LoadXml(const XmlNode& element, GameData& game)
{
    const std::string pasonName = element.GetAttr("pason");
    const std::string jobName = element.GetAttr("job");
    // Without a job the element only names a person, and the record becomes the game's copy of
    // that member. That lookup's success is the result.
    if (jobName.empty())
        return game.GetMember(pasonName, *this);
    const int lev = ResolveLevel(element.GetAttrInt("lev"), game.Settings().monlev);
    // A failed Init leaves the record untouched and skips equipment and status.
    if (!Init(pasonName.c_str(), jobName.c_str(), lev, game.Services()))
        return false;
    SetEquipmentIds(element.GetAttrInt("wep"), element.GetAttrInt("body"), element.GetAttrInt("acs"),
        game.Services());
    XmlNode status;
    if (SUCCEEDED(element.SelectNode("Status", status)))
        ApplyStatus(VarXmlNode(status), game);
    return true;
}

bool MemberRecord::ApplyStatus(const XmlNode& status, GameData& game)
{
    // The level is replaced only when lev is present, by the same rule as LoadXml.
    if (status.HasAttr("lev"))
        level = ResolveLevel(status.GetAttrInt("lev"), game.Settings().monlev);
    // The rules get the job attribute and addlev as read, whether or not they are present.
    game.Services().Rules().ApplyStatusGrowth(*this, status.GetAttr("job"), status.GetAttrInt("addlev"),
        game.Services());
    // kill is added in 64 bits and clamped, so 2147483600 plus 100 stays at INT32_MAX instead of
    // wrapping.
    kill = static_cast<int32_t>(std::clamp<int64_t>(int64_t{kill} + status.GetAttrInt("kill"), INT32_MIN, INT32_MAX));
    // The pointer order must match StatNames below. Each stat is overwritten only when its
    // attribute is present.
    float* stats[] = {&hp, &mp, &atc, &def, &mag, &spd, &mov};
    static constexpr const char* StatNames[] = {"hp", "mp", "atc", "def", "mag", "spd", "mov"};
    for (int i = 0; i < MemberStatCount; ++i)
        ReadFloatIfPresent(*stats[i], status, StatNames[i]);
    return true;
}

bool MemberRecord::Init(const char* pasonName, const char* jobName, int lev, StateServices& services)
{
    // A null person name becomes id -1, which InitById rejects.
    return InitById(pasonName ? services.PasonId(pasonName) : -1, jobName, lev, services);
}

bool MemberRecord::InitById(int pasonId, const char* jobName, int lev, StateServices& services)
{
    if (!jobName || lev <= 0 || pasonId <= 0)
        return false;
    services.Rules().CreateMember(*this, pasonId, jobName, lev, services);
    return true;
}

bool MemberRecord::SetEquipmentIds(int wepId, int bodyId, int acsId, const StateServices& services)
{
    wep = services.Items().Get(wepId).ref;
    body = services.Items().Get(bodyId).ref;
    acs = services.Items().Get(acsId).ref;
    return true;
}

const PasonRecord& MemberRecord::GetPason(const StateServices& services) const
{
    return services.Pasons().Find(PasonName());
}

const JobRecord& MemberRecord::GetJob(const StateServices& services) const
{
    return services.Jobs().Find(JobName());
}

std::string MemberRecord::GetMoveTypeName(const StateServices& services) const
{
    return GetJob(services).mov;
}

std::string MemberRecord::GetCharaName(const StateServices& services) const
{
    const PasonRecord& pason = GetPason(services);
    // The person's texture wins; the job's texture is used only when the person has none.
    return pason.tex.empty() ? GetJob(services).tex : pason.tex;
}

std::string MemberRecord::GetEquipTypes(const StateServices& services) const
{
    std::string types = GetJob(services).equip;
    const std::string& extra = GetPason(services).equip;
    if (extra.empty())
        return types;
    // A slash joins the lists only when the job list is non-empty and does not end in one.
    // "sword/axe" with "bow" gives "sword/axe/bow", "sword/" gives "sword/bow", and an empty job
    // list gives "bow".
    if (!types.empty() && types.back() != '/')
        types += '/';
    return types + extra;
}

bool MemberRecord::CanEquip(int itemId, const StateServices& services) const
{
    return services.Rules().CanEquip(*this, itemId, services);
}

bool MemberRecord::UsePowItem(ItemRef ref, StateServices& services)
{
    return services.Rules().UsePowItem(*this, ref, services);
}

void MemberRecord::ReturnEquipment(GameState& game)
{
    game.Services().Rules().ReturnEquipment(*this, game);
}

namespace {

void WriteItemRef(ByteWriter& out, ItemRef ref)
{
    out.PutI16(ref.kind);
    out.PutI16(ref.id);
}

bool ReadItemRef(ByteReader& in, ItemRef& ref)
{
    return in.GetI16(ref.kind) && in.GetI16(ref.id);
}

} // namespace

void MemberRecord::Write(ByteWriter& out) const
{
    // Fields go out in declaration order: stats, names, counters, the three equipment references
    // as kind then id, level points, bonuses, then the eight skills. Read expects exactly this
    // order.
    for (float stat : {hp, mp, atc, def, mag, spd, mov})
        out.PutF32(stat);
    out.PutBytes(pason, FixedNameSize);
    out.PutBytes(job, FixedNameSize);
    out.PutI32(alllevel);
    out.PutI32(level);
    out.PutI32(exp);
    out.PutI32(kill);
    WriteItemRef(out, wep);
    WriteItemRef(out, body);
    WriteItemRef(out, acs);
    out.PutI32(levPoints);
    for (float b : bonus)
        out.PutF32(b);
    for (const SkillSlot& slot : skills) {
        out.PutBytes(slot.name, FixedNameSize);
        out.PutU8(slot.level);
    }
}

bool MemberRecord::Read(ByteReader& in)
{
    // The whole record's size is checked first, so a short stream fails before any field is read.
    if (in.Remaining() < Size)
        return false;
    // Fields land in a temporary, so on any failure this record keeps its old contents.
    MemberRecord r;
    bool ok = in.GetF32(r.hp) && in.GetF32(r.mp) && in.GetF32(r.atc) && in.GetF32(r.def)
        && in.GetF32(r.mag) && in.GetF32(r.spd) && in.GetF32(r.mov)
        && in.GetBytes(r.pason, FixedNameSize) && in.GetBytes(r.job, FixedNameSize)
        && in.GetI32(r.alllevel) && in.GetI32(r.level) && in.GetI32(r.exp) && in.GetI32(r.kill)
        && ReadItemRef(in, r.wep) && ReadItemRef(in, r.body) && ReadItemRef(in, r.acs)
        && in.GetI32(r.levPoints);
    for (float& b : r.bonus)
        ok = ok && in.GetF32(b);
    for (SkillSlot& slot : r.skills)
        ok = ok && in.GetBytes(slot.name, FixedNameSize) && in.GetU8(slot.level);
    if (!ok)
        return false;
    *this = r;
    return true;
}

} // namespace vorn2
