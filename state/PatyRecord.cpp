/*
 * Keeps one party's ordered member slots and their formation cells, with the leader first at (0,
 * 0). Adding, moving and removing members change the order and then put the leader back at the
 * origin. New cells come from a FormationPlacer that is first given the current party. Count stops
 * at the first free slot, and the limit HasRoom checks comes from the game's settings. Write trims
 * the record to that count; Read and ReadVersion10 read into a temporary and bring its values back
 * within range before replacing this record.
 */
#include "state/PatyRecord.h"

#include <algorithm>
#include <cmath>

#include "state/FormationPlacer.h"
#include "state/GameData.h"

namespace vorn2 {

namespace {

// With every cell taken the newcomer shares the leader's cell.
FormationPlacer::Cell NewMemberCell(FormationPlacer& placer, float weaponLen)
{
    return placer.HasFreeCell() ? placer.NextFreeCell(weaponLen) : FormationPlacer::Cell{};
}

} // namespace

bool PatyRecord::Clear()
{
    tactics = 0;
    ehp = DefaultEhp;
    slots.clear();
    return true;
}

bool PatyRecord::SetTactics(int value)
{
    if (value < 0 || value > MaxTactics)
        return false;
    tactics = value;
    return true;
}

float PatyRecord::SetEhp(float value)
{
    // NaN and negative values become 0, and values above 100 become 100; for example, 150 is
    // stored as 100.
    if (std::isnan(value) || value < 0.0f)
        value = 0.0f;
    else if (value > 100.0f)
        value = 100.0f;
    ehp = value;
    return ehp;
}

int PatyRecord::MaxMembers(const GameData& data)
{
    return data.Settings().maxmember;
}

int PatyRecord::Count() const
{
    // Counts only up to the first free slot; occupied slots after it are not counted.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].IsFree())
            return static_cast<int>(i);
    }
    return static_cast<int>(slots.size());
}

bool PatyRecord::HasRoom(const GameData& data) const
{
    return Count() < MaxMembers(data);
}

bool PatyRecord::IsFull(const GameData& data) const
{
    return !HasRoom(data);
}

int PatyRecord::IndexOf(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (FixedNameEquals(slots[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

void PatyRecord::LeaderToOrigin()
{
    // Runs after every change of order, so the leader, whoever it now is, keeps cell (0, 0).
    if (!slots.empty()) {
        slots.front().x = 0.0f;
        slots.front().y = 0.0f;
    }
}

bool PatyRecord::Remove(const char* name)
{
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    slots.erase(slots.begin() + index);
    LeaderToOrigin();
    return true;
}

int PatyRecord::InsertAt(int index, const PatySlot& slot)
{
    // A negative index inserts nothing and is returned unchanged; an index past the end appends.
    if (index < 0)
        return index;
    if (static_cast<size_t>(index) > slots.size())
        index = static_cast<int>(slots.size());
    slots.insert(slots.begin() + index, slot);
    LeaderToOrigin();
    return 0;
}

bool PatyRecord::AddMember(const MemberRecord& record, int position, const GameData& data)
{
    if (record.pason[0] == '\0')
        return false;
    const std::string name(record.PasonName());
    // A member who is already present is moved, not added twice, even when the party is full.
    if (Contains(name.c_str()))
        return MoveMember(name.c_str(), position);
    if (IsFull(data))
        return false;
    const int count = Count();
    // Positions outside 0..count-1 place the member after the last counted one: with 3 members,
    // position 7 gives index 3.
    const int target = (position >= 0 && position < count) ? position : count;
    InsertAt(target, MakeSlot(record, data));
    return true;
}

bool PatyRecord::MoveMember(const char* name, int position)
{
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    const PatySlot slot = slots[index];
    slots.erase(slots.begin() + index);
    const int count = Count();
    InsertAt((position >= 0 && position < count) ? position : count, slot);
    return true;
}

PatySlot PatyRecord::MakeSlot(const MemberRecord& record, const GameData& data) const
{
    FormationPlacer placer;
    // The placer is given the current party before it chooses, and the member's weapon length is
    // passed to that choice.
    placer.TakeParty(*this);
    const FormationPlacer::Cell cell = NewMemberCell(placer, record.GetWeaponLen(data.Services()));
    PatySlot slot;
    std::memcpy(slot.name, record.pason, FixedNameSize);
    slot.x = cell.x;
    slot.y = cell.y;
    return slot;
}

bool PatyRecord::ResolveOverlaps(const GameData& data)
{
    FormationPlacer placer;
    placer.TakeParty(*this);
    bool moved = false;
    // Walks from the last slot down to slot 1, so the leader never moves. Of two members on the
    // same cell, the later one is the one that moves.
    for (size_t i = slots.size(); i-- > 1;) {
        PatySlot& slot = slots[i];
        if (slot.IsFree())
            continue;
        for (size_t j = 0; j < i; ++j) {
            const PatySlot& earlier = slots[j];
            if (earlier.IsFree() || earlier.x != slot.x || earlier.y != slot.y)
                continue;
            const FormationPlacer::Cell cell = NewMemberCell(placer, MemberWeaponLenByName(slot.Name(), data));
            slot.x = cell.x;
            slot.y = cell.y;
            moved = true;
            break;
        }
    }
    return moved;
}

namespace {

void WriteSlot(ByteWriter& out, const PatySlot& slot)
{
    out.PutBytes(slot.name, FixedNameSize);
    out.PutF32(slot.x);
    out.PutF32(slot.y);
}

bool ReadSlot(ByteReader& in, PatySlot& slot)
{
    return in.GetBytes(slot.name, FixedNameSize) && in.GetF32(slot.x) && in.GetF32(slot.y);
}

bool ReadSlots(ByteReader& in, size_t n, std::vector<PatySlot>& out)
{
    // The count is checked against the bytes left before anything is allocated: with 100 bytes
    // left, at most 4 slots of 24 bytes can be read.
    if (n > in.Remaining() / PatySlot::Size)
        return false;
    out.assign(n, PatySlot());
    for (PatySlot& slot : out) {
        if (!ReadSlot(in, slot))
            return false;
    }
    return true;
}

} // namespace

void PatyRecord::Write(ByteWriter& out)
{
    // The record itself is cut to Count, so slots after a free one are lost, not just left
    // unwritten.
    slots.resize(static_cast<size_t>(Count()));
    out.PutI32(tactics);
    out.PutF32(ehp);
    out.PutU32(static_cast<uint32_t>(slots.size()));
    for (const PatySlot& slot : slots)
        WriteSlot(out, slot);
}

bool PatyRecord::Read(ByteReader& in)
{
    // Reading into a temporary leaves this record unchanged when the stream runs short.
    PatyRecord r;
    uint32_t n = 0;
    if (!in.GetI32(r.tactics) || !in.GetF32(r.ehp) || !in.GetU32(n) || !ReadSlots(in, n, r.slots))
        return false;
    r.RestoreRules();
    *this = std::move(r);
    return true;
}

bool PatyRecord::ReadVersion10(ByteReader& in)
{
    PatyRecord r;
    if (!in.GetI32(r.tactics) || !in.GetF32(r.ehp) || !ReadSlots(in, Version10Slots, r.slots))
        return false;
    r.RestoreRules();
    *this = std::move(r);
    return true;
}

void PatyRecord::RestoreRules()
{
    tactics = std::clamp(tactics, 0, MaxTactics);
    SetEhp(ehp);
    const auto isFinite = [](const PatySlot& slot) { return std::isfinite(slot.x) && std::isfinite(slot.y); };
    FormationPlacer placer;
    for (PatySlot& slot : slots) {
        if (!isFinite(slot))
            continue;
        const FormationPlacer::Cell cell = FormationPlacer::KeepInRange({slot.x, slot.y});
        slot.x = cell.x;
        slot.y = cell.y;
        placer.Take(cell);
    }
    // This second pass runs after every finite cell has been taken, so the placer already holds
    // them when fallback cells are chosen.
    for (PatySlot& slot : slots) {
        if (isFinite(slot))
            continue;
        const FormationPlacer::Cell cell = placer.FallbackCell();
        slot.x = cell.x;
        slot.y = cell.y;
    }
}

bool PatyRecord::DropRepeated(std::set<std::string, std::less<>>& seen)
{
    std::set<std::string, std::less<>> kept;
    bool dropped = false;
    // Count is read again on each pass because erasing shrinks the party. The kept set also
    // catches a name repeated within this party.
    for (size_t i = 0; i < static_cast<size_t>(Count());) {
        const std::string_view name = slots[i].Name();
        if (seen.contains(name) || kept.contains(name)) {
            slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
            dropped = true;
            continue;
        }
        kept.emplace(name);
        ++i;
    }
    // An erase may have removed the leader, so the new first slot is reset to the origin.
    if (dropped)
        LeaderToOrigin();
    seen.merge(kept);
    return dropped;
}

float MemberWeaponLenByName(std::string_view name, const GameData& data)
{
    MemberRecord record;
    // An unknown member gives length 0.
    if (!data.GetMember(name, record))
        return 0.0f;
    return record.GetWeaponLen(data.Services());
}

} // namespace vorn2
