#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ByteStream.h"
#include "base/FixedName.h"
#include "base/Value.h"
#include "data/SlotRecords.h"

namespace vorn2 {

class GameData;
class GameState;
class StateServices;
class XmlNode;
struct JobRecord;
struct PasonRecord;

constexpr int MemberSkillSlots = 8;
constexpr int MemberStatCount = 7;

// One member: the same 256 bytes in memory and in save files.
struct MemberRecord {
    float hp = 0.0f;
    float mp = 0.0f;
    float atc = 0.0f;
    float def = 0.0f;
    float mag = 0.0f;
    float spd = 0.0f;
    float mov = 0.0f;
    char pason[FixedNameSize] = {};
    char job[FixedNameSize] = {};
    int32_t alllevel = 0;
    int32_t level = 0;
    int32_t exp = 0;
    int32_t kill = 0;
    ItemRef wep;
    ItemRef body;
    ItemRef acs;
    int32_t levPoints = 0;
    float bonus[MemberStatCount] = {}; // hp, mp, atc, def, mag, spd, mov
    SkillSlot skills[MemberSkillSlots];

    static constexpr size_t Size = 256;

    std::string_view PasonName() const { return FixedNameView(pason); }
    std::string_view JobName() const { return FixedNameView(job); }

    // lev of 0 or below counts down from the base level monlev.
    static int ResolveLevel(int lev, int monlev);

    // The slot of kind 1 to 3; any other kind gives a spare slot owned by no member.
    ItemRef& EquipSlot(int kind);
    bool SetEquip(ItemRef ref);

    int FindFreeSkillSlot() const;
    int SkillCount() const;
    // A null name finds the first free slot.
    int FindSkill(const char* name) const;
    int GetSkillLevel(std::string_view name) const;

    float GetWeaponLen(const StateServices& services) const;
    Value GetProperty(std::string_view property, const StateServices& services) const;

    // A Member element: a new member from pason, job and lev (with an
    // optional Status child), or with an empty job a copy of the roster member.
    bool LoadXml(const XmlNode& element, GameData& game);
    bool ApplyStatus(const XmlNode& status, GameData& game);
    bool Init(const char* pasonName, const char* jobName, int lev, StateServices& services);
    // False for a null job name, a level of 0 or below or an id of 0 or below.
    bool InitById(int pasonId, const char* jobName, int lev, StateServices& services);
    // Each slot takes the reference of the item the table gives for the id.
    bool SetEquipmentIds(int wepId, int bodyId, int acsId, const StateServices& services);

    const PasonRecord& GetPason(const StateServices& services) const;
    const JobRecord& GetJob(const StateServices& services) const;
    std::string GetMoveTypeName(const StateServices& services) const;
    std::string GetCharaName(const StateServices& services) const;
    // The job's item types, "/", then the person's extra types.
    std::string GetEquipTypes(const StateServices& services) const;
    bool CanEquip(int itemId, const StateServices& services) const;
    bool UsePowItem(ItemRef ref, StateServices& services);
    // Equipment and bonus points back into the game's inventory.
    void ReturnEquipment(GameState& game);

    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);
};
static_assert(sizeof(MemberRecord) == MemberRecord::Size);
static_assert(offsetof(MemberRecord, pason) == 28);
static_assert(offsetof(MemberRecord, job) == 44);
static_assert(offsetof(MemberRecord, alllevel) == 60);
static_assert(offsetof(MemberRecord, kill) == 72);
static_assert(offsetof(MemberRecord, wep) == 76);
static_assert(offsetof(MemberRecord, levPoints) == 88);
static_assert(offsetof(MemberRecord, bonus) == 92);
static_assert(offsetof(MemberRecord, skills) == 120);

} // namespace vorn2
