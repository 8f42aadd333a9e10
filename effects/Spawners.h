#pragma once

// The repeating spawners: barrages at random enemies, blasts centred on the
// owner, phantoms at every enemy in range, a blast on each member of the
// owner's party in turn, and the sweep that sends a blow to each enemy it
// passes around the owner.

#include "effects/BlastBases.h"
#include "effects/EffectRegistry.h"

#include <cstdint>

namespace vorn2 {

class BattlePaty;

// What a spawner makes and how often: the interval in ms, the name its
// pieces go by and how one is made.
struct SpawnPiece {
    double interval;
    const char* name;
    MakeEffect make;
};

// A repeater that makes pieces of one kind; it acts on its first step and
// then every interval.
class SpawnerEffect : public RepeatEffect {
public:
    SpawnerEffect(EffectManager& manager, const SpawnPiece& piece);

protected:
    // A new piece with the spawner's level, its resources loaded.
    RefPtr<Effect> NewPiece();

private:
    const SpawnPiece& piece;
};

// Fires a piece from where it was started at a random enemy in range.
class BarrageEffect : public SpawnerEffect {
public:
    using SpawnerEffect::SpawnerEffect;
    bool Step() override;
};

// Starts a piece at the owner where it stands now.
class OwnerCentredEffect : public SpawnerEffect {
public:
    using SpawnerEffect::SpawnerEffect;
    bool Step() override;
};

class ADustEffect : public BarrageEffect {
public:
    explicit ADustEffect(EffectManager& manager);
};

class DBlowEffect : public BarrageEffect {
public:
    explicit DBlowEffect(EffectManager& manager);
};

class FlameBirdEffect : public BarrageEffect {
public:
    explicit FlameBirdEffect(EffectManager& manager);
};

class MeteorEffect : public BarrageEffect {
public:
    explicit MeteorEffect(EffectManager& manager);
};

class RndBallEffect : public BarrageEffect {
public:
    explicit RndBallEffect(EffectManager& manager);
};

class RuncherEffect : public BarrageEffect {
public:
    explicit RuncherEffect(EffectManager& manager);
};

class SlbEffect : public BarrageEffect {
public:
    explicit SlbEffect(EffectManager& manager);
};

class SDanceEffect : public BarrageEffect {
public:
    explicit SDanceEffect(EffectManager& manager);
};

class NoahEffect : public OwnerCentredEffect {
public:
    explicit NoahEffect(EffectManager& manager);
};

class PunishEffect : public OwnerCentredEffect {
public:
    explicit PunishEffect(EffectManager& manager);
};

class SoulBurstEffect : public OwnerCentredEffect {
public:
    explicit SoulBurstEffect(EffectManager& manager);
};

// A wind blade from the owner; the blade chooses its own direction.
class WThrustEffect : public OwnerCentredEffect {
public:
    explicit WThrustEffect(EffectManager& manager);
};

// A phantom at every enemy within range of where it was started.
class BlinkEffect : public SpawnerEffect {
public:
    explicit BlinkEffect(EffectManager& manager);
    bool Step() override;
};

// A blast on one member of the owner's party a repeat, dead ones skipped
// but counted; it never keeps the owner busy.
class PartyChainEffect : public SpawnerEffect {
public:
    using SpawnerEffect::SpawnerEffect;
    ~PartyChainEffect() override;

    // Holds the owner and its party; false without a party.
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    bool Step() override;

protected:
    // A living member's turn: the spawner's blast at it.
    virtual void TakeTurn(BattleUnit& member);

private:
    int32_t memberIndex = 0;
    RefPtr<BattlePaty> party;
};

class CBurstEffect : public PartyChainEffect {
public:
    explicit CBurstEffect(EffectManager& manager);
};

class CFlareEffect : public PartyChainEffect {
public:
    explicit CFlareEffect(EffectManager& manager);
};

// A sweep once around its owner, a little more than a full turn from half a
// turn behind its facing, sending a blow at each enemy in range the first
// time its direction is passed. It keeps its owner busy while it runs.
class WBlowEffect : public SpawnerEffect {
public:
    // Half-turns swept a step.
    static constexpr float SweepRate = 0.06f;

    explicit WBlowEffect(EffectManager& manager);

    bool Tick() override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    // Launches one blow at the enemy and adds it.
    virtual bool SpawnBlow(BattleUnit& enemy);

    float SweepStart() const { return sweepStart; }
    float Swept() const { return swept; }

protected:
    float sweepStart = 0.0f;
    float swept = 0.0f;
    float sweepOffset = -1.0f;
    float sweepEnd = 2.0f;
    // Else the sweep stays where it was launched.
    bool followsOwner = true;
};

} // namespace vorn2
