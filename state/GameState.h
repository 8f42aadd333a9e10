#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/NameRegistry.h"
#include "base/Result.h"
#include "base/Value.h"
#include "state/MemberRecord.h"
#include "state/PatyRecord.h"
#include "state/StateServices.h"
#include "state/VariableValue.h"

namespace vorn2 {

struct SaveVersion {
    uint8_t major = 1;
    uint8_t minor = 1;
    uint16_t reserved = 0;

    bool operator==(const SaveVersion&) const = default;
};

// Place name, money, battle totals and the declared flags: saved as one block.
struct StateBlock {
    char nowpos[FixedNameSize] = {};
    int32_t reserved1 = 0;
    int32_t money = 0;
    double battime = 0.0;
    int32_t maxcombo = 0;
    uint8_t flags[256] = {};
    int32_t reserved2 = 0;

    static constexpr size_t Size = 296;
};
static_assert(sizeof(StateBlock) == StateBlock::Size);
static_assert(offsetof(StateBlock, money) == 20);
static_assert(offsetof(StateBlock, battime) == 24);
static_assert(offsetof(StateBlock, maxcombo) == 32);
static_assert(offsetof(StateBlock, flags) == 36);
static_assert(offsetof(StateBlock, reserved2) == 292);

struct InventoryEntry {
    int32_t id = 0;
    int32_t count = 0;

    bool operator==(const InventoryEntry&) const = default;
};

// Everything a save file holds besides its version.
struct SavedState {
    StateBlock block;
    std::string stage;
    PatyRecord exParty;
    std::map<std::string, VariableValue> variables; // byte order of the names
    std::map<int, InventoryEntry> inventory;
    std::vector<PatyRecord> parties;
    std::map<int, MemberRecord> roster; // by person id
    std::map<int, MemberRecord> hidden;
};

constexpr int32_t MaxMoney = 99999999;
constexpr int32_t MaxItemCount = 99;
constexpr int MaxFlagNumber = 2047;
constexpr int ExPatyIndex = -5;

// The part of the game that save files store, with flags, money and items.
class GameState {
public:
    explicit GameState(StateServices* services = nullptr);
    virtual ~GameState() = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // Reset, then the declared flags of "System/GlobalFlg.xml" when it loads.
    int Start();
    HRESULT LoadGlobalFlags();
    // Declares the flags of the root's "Flg" children (attributes no, name).
    HRESULT LoadFlagFile(std::string_view path);
    int32_t Reset();
    int32_t MarkChanged() { return ++changeCounter_; }
    int32_t ChangeCount() const { return changeCounter_.load(); }

    // Flag declarations as "System/GlobalFlg.xml" gives them: the first
    // declaration of a name wins; no of 0 or an empty name is ignored.
    void DeclareFlag(std::string_view name, int no);
    bool SetFlag(std::string_view name, bool on);
    bool TestFlag(std::string_view name) const;
    bool TestFlags(std::string_view list, bool wanted) const;
    void ClearTransientFlags();
    // The names of the flags that are on, in byte order: the declared flags
    // (every name of a shared number) and the transient ones apart.
    std::vector<std::string> DeclaredFlagsOn() const;
    std::vector<std::string> TransientFlagsOn() const;

    virtual Value GetVariable(std::string_view name);

    int GetItemCount(int id) const;
    bool AddItem(int id, int delta);
    int32_t AddMoney(int64_t delta);
    bool SetNowPos(const char* text);

    int PasonId(std::string_view pason) const;
    bool GetMember(std::string_view pason, MemberRecord& out) const;
    bool GetMemberById(int id, MemberRecord& out) const;
    bool HasMember(std::string_view pason) const;
    bool HasMemberId(int id) const;
    bool GetPaty(int index, PatyRecord& out) const;
    int FindPatyOf(const char* pason) const;
    bool GetPatyMember(int index, int slot, MemberRecord& out) const;
    bool GetLeaderOrMember(std::string_view pason, MemberRecord& out) const;
    // Roster members in no numbered party.
    int CountStockMembers() const;

    const StateBlock& Block() const { return saved_.block; }
    std::string_view NowPos() const { return FixedNameView(saved_.block.nowpos); }
    int32_t Money() const { return saved_.block.money; }
    const std::string& Stage() const { return saved_.stage; }
    const PatyRecord& ExParty() const { return saved_.exParty; }
    const std::vector<PatyRecord>& Parties() const { return saved_.parties; }
    const std::map<std::string, VariableValue>& Variables() const { return saved_.variables; }
    const std::map<int, InventoryEntry>& Inventory() const { return saved_.inventory; }
    const std::map<int, MemberRecord>& Roster() const { return saved_.roster; }
    const std::map<int, MemberRecord>& HiddenMembers() const { return saved_.hidden; }
    SaveVersion Version() const { return version_; }

    StateServices& Services() const { return *services_; }

protected:
    SavedState saved_;

private:
    bool SetBit(uint8_t* bits, int number, bool on);
    static bool TestBit(const uint8_t* bits, int number);

    SaveVersion version_;
    std::atomic<int32_t> changeCounter_{0};
    uint8_t transientFlags_[256] = {};
    NameRegistry transientNames_;
    std::map<std::string, int, std::less<>> declaredFlags_;
    StateServices* services_;
};

} // namespace vorn2
