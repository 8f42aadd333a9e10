#pragma once

// Who is on the battlefield: the sides with their counts and money, the
// parties with their morale, tactics and formation, and the registry of
// units and parties that the battle builds on.

#include "base/Geometry.h"
#include "base/RefCounted.h"
#include "base/Result.h"
#include "battle/BattleResult.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

class Battle;
class BattleUnit;
class XmlNode;
struct MemberRecord;

// 0 the player and friends, 1 enemies (also every unrecognised name), 2 neutrals.
int SideIndex(std::string_view name);
// The Money children of the Battle element: the value of one defeated unit by side index.
bool LoadSideMoney(const XmlNode& battleElement);
int32_t SideMoney(int sideIndex);
// "attack" 1, "flying" 2, "help" 3, "walking" -1, anything else 0.
int32_t TacticsId(std::string_view text);

struct Side {
    std::string name;
    int32_t index = 1;
    int32_t alive = 0;
    int32_t joined = 0;
    int32_t defeated = 0;
    int32_t earned = 0;
    int32_t value = 0;

    int32_t AddMembers(int32_t n);
    // The level is not used; the money is summed in 64 bits and kept in the money range.
    int32_t OnDefeat(int32_t level, float rate);
};

// Brave changes on a kill ("up", "down") and when a leader falls ("dleader").
struct BraveRates {
    float up = 2.0f;
    float down = -5.0f;
    float leaderDown = -100.0f;
};
BraveRates& Brave();
void SetBraveRates(float up, float down);

class BattlePaty : public RefCounted {
public:
    explicit BattlePaty(Battle& battle);
    ~BattlePaty() override;

    // From an event Paty element: inline members or a saved party ("no").
    HRESULT Load(const XmlNode& element);
    HRESULT LoadGameDataPaty(int n, float x, float y, float dir);
    bool ReadBattleAttributes(const XmlNode& element);
    // The party's centre and facing (half-turns).
    Vec3 ReadPosition(const XmlNode& element, int sideIndex, float& dir);
    BattleUnit* AddMember(const MemberRecord& record, float x, float y);
    void PlaceMembers(float x, float y, float dir);
    Vec2 GetOffset(int unitId) const;
    BattleUnit* GetMember(int index) const;
    void RecountAlive();
    void OnMemberDefeated(BattleUnit* unit);
    float AddBrave(float delta);
    float SetBrave(float value);
    bool SetTactics(int32_t tactics);
    bool SetMode(int32_t mode);
    bool IsDefeated() const;
    bool Dissolve();
    bool Withdraw();
    bool AllMembersPlaced() const;

    int32_t Id() const { return id; }
    int32_t Mode() const { return mode; }
    int32_t Tactics() const { return tactics; }
    float BraveValue() const { return brave; }
    float EscapeRatio() const { return escapeRatio; }
    float MoneyRate() const { return moneyRate; }
    float Radius() const { return radius; }
    int32_t Alive() const { return alive; }
    int32_t SideIndexValue() const { return sideIndex; }
    const std::string& SideName() const { return sideName; }
    bool IsUser() const { return sideName == "user"; }
    BattleUnit* Leader() const { return leader.Get(); }
    const std::vector<RefPtr<BattleUnit>>& Members() const { return members; }

    // Tests start the party ids at 1 again.
    static void ResetIdCounterForTests();

private:
    // Drops the members added so far, uncounting them from the battle.
    void DropMembers();

    int32_t id;
    int32_t mode = 0;
    int32_t tactics = 0;
    float brave = 0.0f;
    float escapeRatio = 0.0f;
    float largestSize = 24.0f;
    float radius;
    int32_t alive = 0;
    float moneyRate = 1.0f;
    std::string sideName;
    int32_t sideIndex = 1;
    RefPtr<BattleUnit> leader;
    std::vector<RefPtr<BattleUnit>> members;
    std::map<int, Vec2> offsets;
    Battle& battle;
};

// The registry of sides, units and parties and the player's current unit.
// Walks over units and parties go over snapshots and stop when the clear
// counter moves, so a clear or an insertion during a walk is safe.
class BattleUnits : public SideEarnings {
public:
    BattleUnits();
    ~BattleUnits() override;
    BattleUnits(const BattleUnits&) = delete;
    BattleUnits& operator=(const BattleUnits&) = delete;

    virtual void Clear();
    virtual RefPtr<BattlePaty> AddPaty(const XmlNode& element) = 0;
    virtual bool SetCurrent(BattleUnit* unit);

    Side& GetSide(const std::string& name);
    const std::map<std::string, Side>& Sides() const { return sides; }
    int64_t SumEarned(int32_t sideIndex) const override;
    BattlePaty* RegisterPaty(const RefPtr<BattlePaty>& paty);
    RefPtr<BattleUnit> CreateUnit(BattlePaty& paty, const MemberRecord& record);
    // Takes a unit of a party that could not be built out of the list again.
    void RemoveUnit(BattleUnit* unit);
    BattlePaty* FindPaty(int id) const;
    BattleUnit* FindUnitByName(std::string_view name) const;
    int CollectUnitsByName(std::vector<RefPtr<BattleUnit>>& list, std::string_view name) const;
    BattleUnit* FindUnitById(int id) const;
    int GetUnitId(const BattleUnit* unit) const;
    int RemoveDefeatedPatys(bool all);

    BattleUnit* Current() const { return current.Get(); }
    const std::vector<RefPtr<BattleUnit>>& Units() const { return units; }
    const std::map<int, RefPtr<BattlePaty>>& Patys() const { return patys; }
    // Moves on every clear; walks stop when it differs from their start.
    uint32_t ClearCount() const { return clearCount; }

protected:
    virtual void AnnouncePlayerPaty(int patyId) = 0;
    virtual RefPtr<BattleUnit> MakeUnit() = 0;

    std::map<std::string, Side> sides;
    std::vector<RefPtr<BattleUnit>> units;
    std::map<int, RefPtr<BattlePaty>> patys;
    RefPtr<BattleUnit> current;
    uint32_t clearCount = 0;
};

// Person names compare on their first 16 bytes.
bool PersonNameMatches(std::string_view personName, std::string_view name);

} // namespace vorn2
