#pragma once

// The unit classes: UnitBase is a member with stats, skills and abilities;
// FieldUnit puts it on the field in a party and on a side; BattleUnit adds
// what makes it act (its movement; the fighting parts join it later).

#include "base/Geometry.h"
#include "base/RefCounted.h"
#include "base/Result.h"
#include "battle/UnitMove.h"
#include "roster/UnitStats.h"
#include "ui/WindowHost.h"

#include <cstdint>
#include <set>
#include <string>

namespace vorn2 {

class Battle;
class BattlePaty;
class Canvas;
class CharaDef;
class Display;
struct CharaTime;

enum StatIndex { StatHp, StatMp, StatAtc, StatDef, StatMag, StatSpd, StatMov };

class UnitBase : public WindowUnit {
public:
    // Joining computes the stats with the leader's "military" factor, then
    // loads the leader abilities (the own without another leader).
    void SetStats(const MemberRecord& record, const StatTables& tables);
    void SetStatsRelative(const MemberRecord& record, const MemberRecord& leaderRecord, float factor,
                          const StatTables& tables);

    int AddKill();
    float AddHp(float delta);
    float AddMp(float delta);
    bool HpBelow(float ratio) const { return ratio * stats.max[StatHp] >= stats.now[StatHp]; }

    float Hp() const override { return stats.now[StatHp]; }
    float Mp() const override { return stats.now[StatMp]; }
    float MaxHp() const override { return stats.max[StatHp]; }
    float MaxMp() const override { return stats.max[StatMp]; }
    int Level() const override { return stats.info.record.level; }
    int AttackSkillCount() const override { return stats.skills.Attacks().Count(); }
    SkillSetEntry AttackSkill(int n) const override { return stats.skills.Attacks().GetNth(n); }
    bool Status(StatusValues& values) const override;
    float Size() const { return size; }
    float Height() const { return height; }
    const MemberRecord& Record() const { return stats.info.record; }
    const UnitStats& Stats() const { return stats; }
    const PassiveAbility& Passive() const { return stats.abilities.passive; }
    const LeaderAbility& Leads() const { return stats.abilities.leader; }
    CharaDef* Chara() const { return chara.Get(); }

    std::string PersonName() const override;
    uint32_t ChangeCount() const override { return changeCount; }

protected:
    // The current value plus delta within [0, maximum]; NaN becomes 0.
    float AddToStat(int index, float delta);
    // The character definition of the record and the size it gives.
    void LoadChara(Battle& battle);

    UnitStats stats;
    float size = 32.0f;
    float height = 32.0f;
    RefPtr<CharaDef> chara;
    uint32_t changeCount = 0;
};

class FieldUnit : public UnitBase {
public:
    explicit FieldUnit(Battle& battle);

    int Id() const override { return id; }
    const Vec3& Position() const { return position; }
    void SetPosition(const Vec3& point) { position = point; }
    float Facing() const { return facing; }
    bool SetFacing(float angle);
    BattlePaty* Paty() const { return paty.Get(); }
    bool IsPlayer() const { return player; }
    bool IsLeader() const { return leader; }
    int SideIndexValue() const { return sideIndex; }
    int BattleType() const { return battleType; }
    bool IsRemoved() const { return removed; }
    float EscapeHp() const override { return escapeHp; }
    float Hover() const { return hover; }
    int32_t HpBarTimer() const { return hpBarTimer; }

    void SetPaty(BattlePaty* party);
    virtual HRESULT JoinPaty(BattlePaty* party, const MemberRecord& record);
    virtual bool Leave();
    // Writes a player unit's record back into the roster.
    virtual bool StoreToRoster();
    // Joins its own party again with its own record, keeping HP and MP.
    HRESULT Reload();
    bool Kill();
    bool InReach(const Vec3& point, float range) const;
    Vec3 HeadPosition(Display& display) const;
    // The screen rectangle of the unit's figure: left, top, right, bottom.
    Rect ScreenRect(Display& display) const;
    // The frame of the action state at the facing and the time in the state.
    const CharaTime* Pose() const override;
    // The figure standing on its projected ground point, scaled to the view.
    HRESULT Draw(Display& display);

    // Tests start the unit ids at 1 again.
    static void ResetIdCounterForTests();

protected:
    int id;
    RefPtr<BattlePaty> paty;
    bool player = false;
    bool leader = false;
    int sideIndex = 1;
    int battleType = 0;
    int weaponSwitchRate = 0;
    bool removed = false;
    int32_t actionState = 0;
    int32_t stateTimer = 0;
    int32_t hpBarTimer = 0;
    float escapeHp = 0.0f;
    Vec3 position;
    float facing = 0.0f;
    float hover = 0.0f;
    Battle& battle;
};

class BattleUnit : public FieldUnit {
public:
    explicit BattleUnit(Battle& battle);

    HRESULT JoinPaty(BattlePaty* party, const MemberRecord& record) override;
    bool Leave() override;
    // One battle step of 20 ms.
    void Step();
    BattleUnit* GetLeader();
    void SetPatyMode(int32_t mode) { patyMode = mode; }
    int32_t PatyMode() const { return patyMode; }

    UnitMove& Move() { return move; }
    const UnitMove& Move() const { return move; }

    bool HasSpecial() const override;
    int UsedSpecialCount() const override { return static_cast<int>(usedSpecials.size()); }
    bool IsSpecialUsed(int32_t skillId) const override { return usedSpecials.count(skillId) > 0; }

private:
    UnitMove move;
    // Attack skill ids used as specials in this battle.
    std::set<int32_t> usedSpecials;
    int32_t patyMode = 0;
};

// A removed unit is gone, except a leader whose party still has living members.
bool IsUnitGone(const FieldUnit& unit);

} // namespace vorn2
