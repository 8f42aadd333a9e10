#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "state/MemberRules.h"

namespace vorn2 {

class GameData;
class GameState;
class ItemTable;
class PasonTable;
class StateServices;
class XmlNode;
struct ItemRecord;
struct MemberRecord;

// One row of an item list window.
struct ItemRow {
    int32_t id = 0;
    std::string name;
    std::string mtype;
    int32_t kind = 0;
    int32_t price = 0;
    bool allowed = false;

    // Fills the row from the item; allowed when the filter has no token or
    // names the item's type.
    bool Init(int32_t itemId, const std::vector<std::string>& filter, const ItemTable& items);
};

// Rows in display order: allowed rows first, higher prices first, and among
// equal prices the row added later first.
class ItemRowList {
public:
    void InsertSorted(ItemRow row);
    const std::list<ItemRow>& Rows() const { return rows_; }
    std::vector<int32_t> Ids() const;

private:
    std::list<ItemRow> rows_;
};

// The shop state and the item rules that several screens share: shop and
// hire lists, sorted item rows, hire candidates, fallback weapons, returning
// equipment and bonus points, type checks and automatic equipment choice.
// Also the member rules the game state is handed. Not saved with the game.
class ItemManager : public MemberRules {
public:

    bool LoadConfig(const XmlNode& node);
    static void ReadIdList(const XmlNode& node, const char* attribute, std::vector<int32_t>& list);

    int SetShopItems(std::string_view text);
    bool SetEmployList(std::string_view text, const PasonTable& pasons);
    bool ShopHasCategory(int kind, const ItemTable& items) const;
    ItemRowList BuildShopRows(int kind, std::string_view filter, const ItemTable& items) const;
    ItemRowList BuildStockRows(int kind, std::string_view filter, const GameState& game) const;

    // A random candidate who is not in the roster, made into a new member;
    // false when there is none or the member cannot be made.
    bool BuildEmployList(MemberRecord& member, int level, const GameData& game) const;
    bool MakeHireMember(MemberRecord& member, int pasonId, int level, StateServices& services) const;
    bool EquipDefaultWeapon(MemberRecord& member, const StateServices& services) const;

    void CreateMember(MemberRecord& member, int pasonId, std::string_view jobName, int level,
        StateServices& services) const override;
    void ApplyStatusGrowth(MemberRecord& member, std::string_view jobName, int addedLevels,
        StateServices& services) const override;
    bool CanEquip(const MemberRecord& member, int itemId, const StateServices& services) const override;
    bool UsePowItem(MemberRecord& member, ItemRef ref, StateServices& services) const override;
    int ReturnEquipment(MemberRecord& member, GameState& game) const override;
    std::map<int32_t, int32_t> ReturnedItems(const MemberRecord& member,
        const StateServices& services) const override;
    // The growth items that stand for amount points of the stat, added to
    // returned; false when there are none.
    bool AddPowItems(std::string_view stat, int32_t amount, const ItemTable& items,
        std::map<int32_t, int32_t>& returned) const;
    int ChooseEquipment(MemberRecord& member, int32_t& budget, const StateServices& services) const;

    static bool IsEquipType(int itemId, std::string_view types, const ItemTable& items);
    static bool TypeInText(std::string_view type, std::string_view text);
    static bool TypeInList(std::string_view type, const std::vector<std::string>& tokens);
    static std::vector<std::string> SplitEquipTypes(const MemberRecord& member, const StateServices& services);
    static bool IsBetterWeapon(const ItemRecord& current, const ItemRecord& candidate);
    static bool IsBetterBody(const ItemRecord& current, const ItemRecord& candidate,
        const std::vector<std::string>& tokens);

    const std::vector<int32_t>& ShopItems() const { return shopItems_; }
    const std::set<int>& EmployPersons() const { return employPersons_; }
    const std::vector<int32_t>& WeponList() const { return weponList_; }
    const std::vector<int32_t>& PowList() const { return powList_; }
    const std::string& HireJobs() const { return hireJobs_; }

private:
    std::vector<int32_t> shopItems_;
    std::set<int> employPersons_;
    std::vector<int32_t> weponList_;
    std::vector<int32_t> powList_;
    std::string hireJobs_ = "default";
};

} // namespace vorn2
