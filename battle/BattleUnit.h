#pragma once

// The unit classes: UnitBase is a member with stats, skills and abilities;
// FieldUnit puts it on the field in a party and on a side; BattleUnit adds
// what makes it act: target cache, weapons, movement, behaviour program.

#include "base/Geometry.h"
#include "base/RefCounted.h"
#include "base/Result.h"
#include "battle/TargetCache.h"
#include "battle/UnitAI.h"
#include "battle/UnitMove.h"
#include "battle/UnitWeapons.h"
#include "battle/logic/Logic.h"
#include "battle/logic/LogicUnit.h"
#include "roster/UnitStats.h"
#include "ui/WindowHost.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vorn2 {

class Battle;
class BattleHost;
class BattlePaty;
class EffectSystem;
class Canvas;
class CharaDef;
class Display;
class GfxDevice;
class Quad;
struct CharaTime;
struct PlaneEntry;

enum StatIndex { StatHp, StatMp, StatAtc, StatDef, StatMag, StatSpd, StatMov };

// Action states; each is animated by the character action of its slot.
enum UnitState : int32_t {
    StateIdle = 0,
    StateApproach = 1,
    StateAttack = 2,
    StateWalk = 3,
    StateStagger = 4,
    StateSpecial = 5,
    StateRest = 6,
    StateDown = 7,
};

// Party modes, copied into every member by its party.
enum PatyModeKind : int32_t { PatyIdle = 0, PatyMoving = 1, PatyOrdered = 2, PatyEngaged = 3 };

// What a figure shows: the frame of a character action at a facing and a
// time in milliseconds into the action.
struct UnitPose {
    int32_t action = -1;
    float facing = 0.0f;
    int32_t time = 0;
};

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
    bool MpBelow(float ratio) const { return ratio * stats.max[StatMp] >= stats.now[StatMp]; }
    // The person's default weapons, then the job's.
    int GetDefaultWeapons(std::vector<int32_t>& list) const;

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
    // The record experience and kills are written to during the battle.
    MemberRecord& EditRecord() { return stats.info.record; }
    const UnitStats& Stats() const { return stats; }
    const PassiveAbility& Passive() const { return stats.abilities.passive; }
    const LeaderAbility& Leads() const { return stats.abilities.leader; }
    CharaDef* Chara() const { return chara.Get(); }

    std::string PersonName() const override;
    uint32_t ChangeCount() const override { return changeCount; }
    void MarkChanged() { ++changeCount; }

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
    // The leader abilities' "mag_force" applies; a cost below nothing is
    // charged as nothing. False when MP falls short.
    bool SpendMp(float cost);
    float ComboFactor() const;
    int32_t ComboCount() const { return comboCount; }
    // Turns to the unit when given; the facing either way.
    float FaceToward(const FieldUnit* unit);
    bool IsOverdrive() const;
    bool PlaySlotSound(int slot);
    bool PlayActionSound(int32_t action);
    bool HasAction(int32_t action) const;
    int WeaponSwitchRate() const { return weaponSwitchRate; }
    BattleHost& Host() const;
    EffectSystem& Effects() const;
    int32_t ActionState() const { return actionState; }
    Battle& GetBattle() const { return battle; }
    int32_t PreviousState() const { return previousState; }
    int32_t StateTimer() const { return stateTimer; }
    float Gauge() const { return gauge; }
    float StaggerTime() const { return staggerTime; }
    Vec3 HeadPosition(Display& display) const;
    // The screen rectangle of the unit's figure: left, top, right, bottom.
    Rect ScreenRect(Display& display) const;
    // Draws the unit in that action at that facing and animation time. An
    // action id of 0 or less, or a unit without a character, gives the
    // drawing back to the action state: false.
    bool SetPose(int32_t actionId, float angle, int32_t ms);
    // The drawing goes back to the action state.
    void ClearPose() { poseOverride.action = -1; }
    // The pose set when there is one, else the animated pose: what the
    // figure and the unit windows show.
    UnitPose CurrentPose() const;
    // The frame of the current pose; null without a character definition.
    const CharaTime* Pose() const override;
    // The figure standing on its ground point, glowing when overdriven;
    // transform is the device's world, view and projection together.
    HRESULT Draw(Display& display, const Matrix& transform);
    // The frame at the unit's position as the unit shows it now: glowing yellow when overdriven.
    HRESULT DrawPose(Display& display, const CharaTime& frame, const Matrix& transform);
    // The frame's parts upright at the point, each a layer nearer than the
    // one before; nothing when the point lies well outside the view.
    HRESULT DrawSprite(Display& display, const CharaTime& frame, const Vec3& at, const Matrix& transform);

    // Tests start the unit ids at 1 again.
    static void ResetIdCounterForTests();

protected:
    HRESULT DrawPart(GfxDevice& device, const PlaneEntry& entry) const;
    // The action of the state's slot at the facing and the time in the state.
    virtual UnitPose AnimatedPose() const;

    int id;
    RefPtr<BattlePaty> paty;
    bool player = false;
    bool leader = false;
    int sideIndex = 1;
    int battleType = 0;
    int weaponSwitchRate = 0;
    bool removed = false;
    int32_t actionState = StateIdle;
    int32_t previousState = StateIdle;
    int32_t stateTimer = 0;
    UnitPose poseOverride;
    int32_t hpBarTimer = 0;
    float gauge = 0.0f;
    float staggerTime = 0.0f;
    int32_t comboCount = 0;
    float escapeHp = 0.0f;
    Vec3 position;
    float facing = 0.0f;
    float hover = 0.0f;
    Battle& battle;
};

class BattleUnit : public FieldUnit, public LogicUnit {
public:
    static constexpr float GaugeFull = 80000.0f;
    static constexpr int32_t HpBarTime = 20000;

    explicit BattleUnit(Battle& battle);

    HRESULT JoinPaty(BattlePaty* party, const MemberRecord& record) override;
    bool Leave() override;
    BattleUnit* GetLeader();
    int32_t GetWeaponId() const { return weapons.List().Current().itemId; }

    // One battle step of 20 ms.
    void Step();
    void UpdateState();
    // 0, or the state when it is unchanged.
    int32_t SetState(int32_t state, bool resetTimer);
    void ToIdle() override;
    void StartAttack() override;
    void StartRest() override;
    void ReadyAttack();
    void Disengage();
    // An approaching or resting unit goes idle.
    void StopApproachOrRest();
    bool CheckEngage();
    // A leader sets the mode of its whole party; false for other units.
    bool SetPatyMode(int32_t mode);
    // The party's notice of its new mode.
    void OnPatyMode(int32_t mode);
    int32_t PatyMode() const { return patyMode; }
    bool IsBusy() const override;
    bool IsInAction() const { return actionState != StateIdle && actionState != StateWalk; }
    bool IsPatyMoving() const { return patyMode == PatyMoving || patyMode == PatyOrdered; }
    bool IsEngaged() const override { return patyMode == PatyEngaged; }
    // True when the animation completed a round.
    bool AdvanceAnimation();
    // The hit resolution's damage; true when the unit died.
    bool TakeDamage(float damage, float staggerMs, const Vec3& knock);
    bool TryDie();
    bool Die();
    bool SelfDestruct() override;
    bool Heal(float hp, float mp);
    bool UseSpecial(int32_t skillId) override;
    bool FillGauge();
    void ResetCombo();
    void Retreat(BattleUnit* threat);
    void KeepAway(BattleUnit* enemy);
    void PushApart();
    void DefaultBehaviour() override;
    // Raises the busy count while an effect keeps acting for the unit.
    CounterRef HoldBusy();
    int32_t BusyCount() const { return busyCount.load(); }

    UnitMove& Move() { return move; }
    const UnitMove& Move() const { return move; }
    UnitAI& AI() { return ai; }
    const UnitAI& AI() const { return ai; }
    TargetCache& Targets() { return targets; }
    const TargetCache& Targets() const { return targets; }
    WeaponControl& Weapons() { return weapons; }
    const WeaponControl& Weapons() const { return weapons; }
    // Runs the unit's behaviour program for the trigger.
    void FireBehaviour(int32_t trigger) { program.Fire(trigger, *this); }

    // The icon the unit holds (WeaponControl::Icon).
    bool GetWeaponImage(Quad& image) const override;
    bool HasSpecial() const override;
    int UsedSpecialCount() const override { return static_cast<int>(usedSpecials.size()); }
    bool IsSpecialUsed(int32_t skillId) const override { return usedSpecials.count(skillId) > 0; }
    const std::set<int32_t>& UsedSpecials() const { return usedSpecials; }

    // The behaviour program (battle/BattleUnitLogic.cpp): taken at the first
    // join, run every step, its triggers fired by what happens to the unit.
    Logic& Program() override { return program; }
    const Logic& Program() const { return program; }
    // The name of the program taken; empty without one.
    const std::string& ProgramName() const { return programName; }
    int32_t UnitId() const override { return Id(); }
    std::string UnitPersonName() const override { return PersonName(); }
    std::string ArmyName() const override;
    double GameMilliseconds() const override;
    float HpNow() const override { return Hp(); }
    float HpMax() const override { return MaxHp(); }
    float MpNow() const override { return Mp(); }
    float MpMax() const override { return MaxMp(); }
    int32_t ActionState() const override { return actionState; }
    int32_t SpecialSkillId() const override;
    float ActionGauge() const override;
    bool NearestEnemyDistanceSq(float& distanceSq) override;
    bool CanReachNearestEnemy() override;
    int32_t AttackSkillLevel(int32_t skillId) const override;
    bool StartSpecial(int32_t skillId, int32_t level) override;
    bool SelectExtra(int32_t itemId) override;
    bool RunEventChildren(const XmlNode& element) override;
    Value Variable(std::string_view name) override;
    Value MemberProperty(std::string_view name) override;

protected:
    // The action that times the animation (the weapon's or special's own, else
    // the state's slot), so that what is drawn is what is timed.
    UnitPose AnimatedPose() const override;

private:
    void Tick();
    void Regenerate();
    void EngagedStep();
    void UpdateIdle();
    void UpdateApproach();
    void UpdateAttack();
    void UpdateWalk();
    void UpdateStagger();
    void UpdateSpecial();
    void UpdateRest();
    void UpdateDown();
    // Takes the cached program the member's person or job names.
    void TakeProgram();
    bool DecideTactics() { return ai.Decide(); }

    TargetCache targets;
    WeaponControl weapons;
    UnitMove move;
    Logic program;
    std::string programName;
    UnitAI ai;
    std::atomic<int32_t> busyCount{0};
    CounterRef specialHold;
    CounterRef attackHold;
    // Attack skill ids used as specials in this battle.
    std::set<int32_t> usedSpecials;
    bool hasSpecial = false;
    int32_t patyMode = PatyIdle;
};

// A removed unit is gone, except a leader whose party still has living members.
bool IsUnitGone(const FieldUnit& unit);

} // namespace vorn2
