#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "state/GameState.h"
#include "xml/XmlNode.h"

namespace vorn2 {

struct GameSettings {
    int32_t monlev = 1;
    std::string moneyLabel;
    int32_t maxmember = 0;
    int32_t maxpaty = 0;
    int32_t maxstock = 0;
    int32_t empprice = 0;
    std::string lastVariableName;
};

// The player's game: the saved state plus the settings, the locked members,
// the temporary variables and the reserved variables seen by scripts.
class GameData : public GameState {
public:
    explicit GameData(StateServices* services = nullptr) : GameState(services) {}
    ~GameData() override;

    // Makes this game's variables the ones that "=name" attribute values of
    // event elements read (VarXmlNode); the application's game data does this.
    void InstallVariableExpansion();

    bool LoadConfig(const XmlNode& element);
    bool ApplyUserData(const XmlNode& element);
    bool ApplyGet(const XmlNode& element);
    // A Member child of UserData: "unview" hides, "review" shows, else adds.
    bool ApplyMemberElement(const XmlNode& element);

    Value GetVariable(std::string_view name) override;
    bool ApplyOperator(std::string_view name, std::string_view op, std::string_view operand);

    bool Pay(int32_t amount);
    // False for null or a text longer than MaxStageLength; the stage stays.
    bool SetStage(const char* text);
    int UpdateMaxCombo(int n);
    bool AddBattleTime(double t);
    bool SetMaxMember(int n);
    bool SetMaxPaty(int n);
    bool IsLocked(std::string_view name) const;

    bool StorePaty(int index, const PatyRecord& paty);
    bool StoreMember(const MemberRecord& record);

    // Roster and parties. A locked member may not leave a party it is in
    // unless forced; refusals show "lockmember" or "memberover".
    int FindFreePaty() const;
    bool PutMemberInPaty(const MemberRecord& record, int index, int position);
    bool MoveMemberToPaty(std::string_view pason, int index, int position);
    bool RemoveFromPaty(std::string_view pason, int index, bool force);
    bool RemoveFromPaties(std::string_view pason, bool force);
    bool AddMember(const MemberRecord& record, bool inPaty);
    bool AddMemberFromXml(const XmlNode& element);
    // Dismissing or hiding a locked member who is in a party is refused as a
    // whole unless forced, so no party names a member off the roster.
    bool RemoveMember(std::string_view pason, bool force);
    bool RemoveMemberById(int id, bool force);
    bool HideMember(std::string_view pason, bool force);
    bool ShowMember(std::string_view pason);
    // Equips or uses an inventory item on a member; the item's kind comes
    // from the item table (id 0 empties the slot of the given kind).
    bool UseItem(std::string_view pason, ItemRef ref);
    std::string GetKoRank(int rank) const;
    // Equipment back to the inventory, then a reset that keeps the inventory.
    bool ClearData();

    const GameSettings& Settings() const { return settings_; }

    // Writes the whole game to a temporary file beside path, then renames it
    // into place, so a failed save leaves the previous file as it was.
    HRESULT Save(std::string_view path);
    // Reads the whole file first; the running game is replaced only when all
    // of it was read, so a failed load changes nothing.
    HRESULT Load(std::string_view path);
    HRESULT ReadHeader(std::string_view path, SaveVersion* version = nullptr);
    // Queues the character definition of every roster member, each name
    // once, for loading in the background; true.
    bool PreloadMemberCharas();

    // The save version whose parties have eight slots and no count.
    static constexpr SaveVersion Version10{1, 0, 0};

protected:
    GameSettings settings_;
    std::set<std::string, std::less<>> locked_;
    std::map<std::string, VariableValue, std::less<>> temporaries_;
};

} // namespace vorn2
