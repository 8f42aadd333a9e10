#pragma once

// The attack kinds of data-defined attacks: each lays the values of its Ex
// definition over one effect class and, where it strikes, either hits or
// launches the definition's follow-up by name instead.

#include "effects/AttackDefs.h"
#include "effects/BlastBases.h"
#include "effects/Effect.h"
#include "effects/EffectField.h"
#include "effects/EffectManager.h"
#include "effects/OwnerBoundBlasts.h"
#include "effects/RingRains.h"
#include "effects/ShotBases.h"
#include "effects/Shots.h"
#include "effects/Spawners.h"
#include "effects/Spirals.h"

#include "battle/BattleUnit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn2 {

// What every attack object holds besides its effect: the hit values of its
// definition, the level it was given, and how deep in a chain of follow-ups
// it was spawned.
class AttackObject {
public:
    // Follow-ups can call each other (a chain stopped at an unknown kind
    // word leaves Y -> X -> Y): a follow-up this deep hits instead.
    static constexpr int MaxFollowUpDepth = 8;

    virtual ~AttackObject() = default;
    // Copies the definition's values into the object; false without one.
    virtual bool Setup(AttackDef* def) = 0;

    const SkillLevel& LevelParam() const { return levelParam; }
    float FollowUpRange() const { return followUpRange; }
    const std::string& FollowUpName() const { return followUpName; }
    bool Mag() const { return mag; }
    bool FailHit() const { return failHit; }
    int FollowUpDepth() const { return followUpDepth; }

protected:
    // Magic or physical, the sides hit and the follow-up's name and range.
    void TakeHitValues(const AttackDef& def);
    SideFilter Sides() const { return failHit ? SideFilter::AllSides : SideFilter::OtherSides; }
    HitKind Hit() const { return mag ? HitKind::Magic : HitKind::Physical; }
    // The level, whose range a follow-up without a range of its own (8 or
    // less) takes when it is positive.
    SkillLevel FollowUpLevel() const;
    // The effect one link further down the chain; null at the depth limit.
    RefPtr<Effect> MakeFollowUp(EffectManager& manager, const EffectFactory& creator) const;
    // Pieces stand as deep in the chain as the attack that made them.
    void PassDepthTo(AttackObject& piece) const { piece.followUpDepth = followUpDepth; }
    // The unit's position raised by half its height.
    static Vec3 MiddleOf(const BattleUnit& unit);
    // Gives the follow-up its level, launches and adds it.
    static bool LaunchFollowUp(EffectManager& manager, const RefPtr<Effect>& effect, const SkillLevel& level,
                               BattleUnit* owner, const Vec3& from, const Vec3& to);

    SkillLevel levelParam{};
    float followUpRange = 32.0f;
    bool mag = false;
    bool failHit = false;
    std::string followUpName;
    int followUpDepth = 0;
};

// The layer every kind lays over its effect class.
template <typename EffectBase>
class AttackKindBase : public EffectBase, public AttackObject {
public:
    explicit AttackKindBase(EffectManager& manager) : EffectBase(manager) {}

    // Model and sound come from the definition.
    bool LoadResources() override { return true; }
    bool SetParam(const SkillLevel& level) override
    {
        levelParam = level;
        return EffectBase::SetParam(level);
    }
    // Aims at the unit's nearest enemy, ground to ground; at the unit itself
    // without one.
    bool StartAt(BattleUnit* unit) override
    {
        if (!unit)
            return false;
        BattleUnit* enemy = this->Field().NearestEnemyOf(*unit);
        return this->Launch(unit, unit->Position(), enemy ? enemy->Position() : unit->Position());
    }
    void OnEnd() override {}

protected:
    // Launches the follow-up between the points; false (the caller hits)
    // without one or when it does not start.
    bool SpawnFollowUp(const Vec3& from, const Vec3& to) { return SpawnFollowUpOf(this->owner.Get(), from, to); }
    // The same with another unit as the follow-up's owner.
    bool SpawnFollowUpOf(BattleUnit* by, const Vec3& from, const Vec3& to)
    {
        if (followUpName.empty())
            return false;
        const auto* creator = dynamic_cast<const EffectFactory*>(this->manager.FindCreator(followUpName));
        if (!creator)
            return false;
        return LaunchFollowUp(this->manager, MakeFollowUp(this->manager, *creator), FollowUpLevel(), by, from,
                              to);
    }
    // The follow-up at the unit's middle, or the hit.
    void HitOrFollow(BattleUnit& unit, const Vec3& knock)
    {
        if (!SpawnFollowUp(this->pos, MiddleOf(unit)))
            this->Field().Hit(Hit(), *this->owner, unit, this->power, knock, this->shake);
    }
    void CollectInRange(std::vector<BattleUnit*>& units, float radius)
    {
        this->Field().CollectUnitsInRange(units, this->pos, radius, this->owner->SideIndexValue(), Sides());
    }
    // The pass of the kinds that reach each unit once, with one knock for all.
    void HitOrFollowEachOnce(float radius, const Vec3& knock)
    {
        if (!this->owner)
            return;
        std::vector<BattleUnit*> units;
        CollectInRange(units, radius);
        for (BattleUnit* unit : units)
            if (this->MarkHit(unit))
                HitOrFollow(*unit, knock);
    }

    // Shots: model, sound, speed, hit radius, knock along the flight, shake.
    void TakeShotValues(const AttackDef& def)
    {
        TakeLook(def);
        this->speed = def.speed;
        this->hitRadius = def.hitRange;
        this->knock = def.knock;
        this->shake = def.shake;
        TakeHitValues(def);
    }
    bool SetupAsShot(AttackDef* def)
    {
        if (!def)
            return false;
        TakeShotValues(*def);
        return true;
    }
    // Blasts: model, sound, growth, maximum radius, knock scale, shake.
    void TakeBlastValues(const AttackDef& def)
    {
        TakeLook(def);
        this->growth = def.speed;
        this->maxRadius = def.hitRange;
        TakeSweepValues(def);
    }
    // The sweep of mow: a blast's values without growth and radius.
    void TakeSweepValues(const AttackDef& def)
    {
        TakeLook(def);
        this->knockScale = def.knock;
        this->shake = def.shake;
        TakeHitValues(def);
        this->allSides = failHit;
    }
    // The end of a shot: the follow-up where it lands, or one hit on each
    // unit in the hit radius.
    void Strike()
    {
        if (!this->owner || SpawnFollowUp(this->pos, this->target))
            return;
        std::vector<BattleUnit*> units;
        CollectInRange(units, this->hitRadius);
        for (BattleUnit* unit : units)
            this->Field().Hit(Hit(), *this->owner, *unit, this->power, this->knockVec, this->shake);
    }

private:
    void TakeLook(const AttackDef& def)
    {
        this->SetModel(def.modelId);
        this->soundId = def.soundId;
    }
};

// Flies straight to the aim point and strikes there.
class SimpleAttack : public AttackKindBase<ShotEffect> {
public:
    using AttackKindBase::AttackKindBase;
    bool Setup(AttackDef* def) override { return SetupAsShot(def); }
    void OnEnd() override { Strike(); }
};

// As simple, on the arrow's arc.
class ArrowAttack : public AttackKindBase<ArrowEffect> {
public:
    using AttackKindBase::AttackKindBase;
    bool Setup(AttackDef* def) override { return SetupAsShot(def); }
    void OnEnd() override { Strike(); }
};

// The bomb's landing near the target, with the hit radius as its spread.
class BurstAttack : public AttackKindBase<BombShotEffect> {
public:
    using AttackKindBase::AttackKindBase;
    bool Setup(AttackDef* def) override;
    void OnEnd() override { Strike(); }
};

// Steers toward its target at the definition's speed.
class HomingAttack : public AttackKindBase<HomingEffect> {
public:
    using AttackKindBase::AttackKindBase;
    bool Setup(AttackDef* def) override;
    void OnEnd() override { Strike(); }
};

// A blast at the start point, each unit it reaches once.
class SpreadAttack : public AttackKindBase<BlastEffect> {
public:
    using AttackKindBase::AttackKindBase;
    bool Setup(AttackDef* def) override;
    void OnEnd() override;
};

// A field about its owner that strikes every unit inside, every interval.
class FieldAttack : public AttackKindBase<HealMistEffect> {
public:
    static constexpr double DefaultInterval = 1000.0;

    using AttackKindBase::AttackKindBase;
    bool Setup(AttackDef* def) override;
    void OnEnd() override;

    double Interval() const { return interval; }
};

// The sickle's sweep around its owner.
class MowAttack : public AttackKindBase<SickleEffect> {
public:
    using AttackKindBase::AttackKindBase;
    bool Setup(AttackDef* def) override;
    void OnEnd() override;

    float SweepOffset() const { return sweepOffset; }
    float SweepEnd() const { return sweepEnd; }
};

// Flies over the level's range toward the aim point and strikes what it
// passes; no knock-back.
class LinerAttack : public AttackKindBase<TrailShotEffect> {
public:
    using AttackKindBase::AttackKindBase;
    bool Setup(AttackDef* def) override { return SetupAsShot(def); }
    bool SetParam(const SkillLevel& level) override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    void OnEnd() override { HitOrFollowEachOnce(hitRadius, knockVec); }

    float Travel() const { return travel; }

private:
    float travel = 0.0f;
};

// Steps through the owner's party, a member a repeat: a living member with
// an enemy sends the follow-up at its nearest one. chain lets the member own
// it (its credit); memhit keeps the attack's owner.
class PartyAttack : public AttackKindBase<CBurstEffect> {
public:
    PartyAttack(EffectManager& manager, bool memberOwns);
    bool Setup(AttackDef* def) override;

    double Interval() const { return interval; }

protected:
    void TakeTurn(BattleUnit& member) override;

private:
    bool memberOwns;
};

class ChainAttack : public PartyAttack {
public:
    explicit ChainAttack(EffectManager& manager) : PartyAttack(manager, true) {}
};

class MemHitAttack : public PartyAttack {
public:
    explicit MemHitAttack(EffectManager& manager) : PartyAttack(manager, false) {}
};

// Every interval one follow-up at a random enemy in the level's range.
class RndHitAttack : public AttackKindBase<RepeatEffect> {
public:
    explicit RndHitAttack(EffectManager& manager);
    bool Setup(AttackDef* def) override;
    bool SetParam(const SkillLevel& level) override;
    bool Step() override;

    double Interval() const { return interval; }

private:
    const EffectFactory* followUpCreator = nullptr;
    int32_t pieceCount = 0;
};

// A piece of circle: the blaze spiral out from its launch point at the
// definition's speed, striking each unit once; no knock-back.
class CircleAttackShot : public AttackKindBase<BlazeShotEffect> {
public:
    using AttackKindBase::AttackKindBase;
    bool Setup(AttackDef* def) override { return SetupAsShot(def); }
    void OnEnd() override { HitOrFollowEachOnce(hitRadius, knockVec); }
};

// The level's count of spiral pieces around the owner at once.
class CircleAttack : public AttackKindBase<FCircleEffect> {
public:
    using AttackKindBase::AttackKindBase;
    bool Setup(AttackDef* def) override;
    RefPtr<BlazeShotEffect> MakePiece() override;

private:
    RefPtr<AttackDef> def;
};

// A piece of bit: circles its owner like a water bit for the level's count
// of seconds (or "time"/ms), striking each unit once a second; no knock-back.
class BitAttackShot : public AttackKindBase<WaterBitShotEffect> {
public:
    using AttackKindBase::AttackKindBase;
    bool Setup(AttackDef* def) override;
    void OnEnd() override { HitOrFollowEachOnce(hitRadius, knockVec); }
};

// Releases its pieces evenly over a second: the level's count of them, or
// the number after "count".
class BitAttack : public AttackKindBase<WaterBitEffect> {
public:
    static constexpr int32_t DefaultPieces = 3;

    using AttackKindBase::AttackKindBase;
    bool Setup(AttackDef* def) override;
    bool SetParam(const SkillLevel& level) override;
    bool Step() override;

    double Interval() const { return interval; }

private:
    RefPtr<AttackDef> def;
};

// A sweep around where it was launched, sending the follow-up at each enemy
// in the level's range the first time its direction is passed.
class AllHitAttack : public AttackKindBase<WBlowEffect> {
public:
    explicit AllHitAttack(EffectManager& manager);
    bool Setup(AttackDef* def) override;
    bool SpawnBlow(BattleUnit& enemy) override;

    float SweepOffset() const { return sweepOffset; }
    float SweepEnd() const { return sweepEnd; }

private:
    const EffectFactory* followUpCreator = nullptr;
};

// Rings of follow-ups around the owner, HitRange apart, up to the level's
// range, all at once.
class AroundAttack : public AttackKindBase<ARainEffect> {
public:
    using AttackKindBase::AttackKindBase;
    bool Setup(AttackDef* def) override;
    bool Tick() override;
    RefPtr<Effect> MakePiece() override;

private:
    const EffectFactory* followUpCreator = nullptr;
};

} // namespace vorn2
