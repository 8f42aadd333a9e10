#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteStream.h"
#include "base/FixedName.h"
#include "state/MemberRecord.h"

namespace vorn2 {

class GameData;

// One member of a party: the person name and the member's formation cell
// relative to the leader. An empty name marks a free slot.
struct PatySlot {
    char name[FixedNameSize] = {};
    float x = 0.0f;
    float y = 0.0f;

    static constexpr size_t Size = 24;

    bool IsFree() const { return name[0] == '\0'; }
    std::string_view Name() const { return FixedNameView(name); }
};
static_assert(sizeof(PatySlot) == PatySlot::Size);

// A party of the player: tactics 0..3, escape threshold in percent and the
// ordered member slots; slot 0 is the leader and sits at cell (0, 0).
struct PatyRecord {
    int32_t tactics = 0;
    float ehp = DefaultEhp;
    std::vector<PatySlot> slots;

    static constexpr float DefaultEhp = 40.0f;
    static constexpr int Version10Slots = 8;
    static constexpr int32_t MaxTactics = 3;

    bool Clear();
    bool SetTactics(int value);
    float SetEhp(float value);

    static int MaxMembers(const GameData& data);
    int Count() const;
    bool HasRoom(const GameData& data) const;
    bool IsFull(const GameData& data) const;

    // Every slot is searched, also those after Count; a null name gives -1.
    int IndexOf(const char* name) const;
    bool Contains(const char* name) const { return IndexOf(name) >= 0; }

    bool Remove(const char* name);
    int InsertAt(int index, const PatySlot& slot);
    bool AddMember(const MemberRecord& record, int position, const GameData& data);
    bool MoveMember(const char* name, int position);
    PatySlot MakeSlot(const MemberRecord& record, const GameData& data) const;
    bool ResolveOverlaps(const GameData& data);
    // Drops each member whose name is in seen or earlier in this party, then
    // adds the names kept to seen; true when any was dropped.
    bool DropRepeated(std::set<std::string, std::less<>>& seen);

    // Cuts the record at its first free slot, then writes the counted layout.
    void Write(ByteWriter& out);
    bool Read(ByteReader& in);
    // The old layout: exactly eight slots and no count.
    bool ReadVersion10(ByteReader& in);

private:
    void LeaderToOrigin();
    // A file may hold any tactics, escape value and cells: tactics and escape
    // value are brought back within what SetTactics and SetEhp allow, a
    // finite cell within the placer's range, and a cell that is no finite
    // number takes the party's first free cell.
    void RestoreRules();
};

float MemberWeaponLenByName(std::string_view name, const GameData& data);

} // namespace vorn2
