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

    Value GetVariable(std::string_view name) override;
    bool ApplyOperator(std::string_view name, std::string_view op, std::string_view operand);

    bool Pay(int32_t amount);
    bool SetStage(const char* text);
    int UpdateMaxCombo(int n);
    bool AddBattleTime(double t);
    bool SetMaxMember(int n);
    bool SetMaxPaty(int n);
    bool IsLocked(std::string_view name) const;

    bool StorePaty(int index, const PatyRecord& paty);
    bool StoreMember(const MemberRecord& record);

    const GameSettings& Settings() const { return settings_; }

    // Writes the whole game to a temporary file beside path, then renames it
    // into place, so a failed save leaves the previous file as it was.
    HRESULT Save(std::string_view path);
    // Reads the whole file first; the running game is replaced only when all
    // of it was read, so a failed load changes nothing.
    HRESULT Load(std::string_view path);
    HRESULT ReadHeader(std::string_view path, SaveVersion* version = nullptr);

    // The save version whose parties have eight slots and no count.
    static constexpr SaveVersion Version10{1, 0, 0};

protected:
    GameSettings settings_;
    std::set<std::string, std::less<>> locked_;
    std::map<std::string, VariableValue, std::less<>> temporaries_;
};

} // namespace vorn2
