// The repeating spawners.

#include "effects/Spawners.h"

#include "battle/BattleSides.h"
#include "battle/BattleUnit.h"
#include "effects/AreaShots.h"
#include "effects/Blasts.h"
#include "effects/BombShots.h"
#include "effects/EffectManager.h"
#include "effects/Homings.h"
#include "effects/PhantomDash.h"
#include "effects/Shots.h"
#include "effects/TrailShots.h"

#include <vector>

namespace vorn2 {
namespace {

// Each SpawnPiece entry points at one instantiation of this, so every piece kind is built through
// the same function shape.
template <typename T>
RefPtr<Effect> Make(EffectManager& manager)
{
    return RefPtr<Effect>(new T(manager));
}

// interval (ms), piece name, piece
constexpr SpawnPiece ADustPiece{200.0, "feather", Make<FeatherEffect>};
constexpr SpawnPiece DBlowPiece{100.0, "d", Make<DarkEffect>};
constexpr SpawnPiece FlameBirdPiece{200.0, "fenix", Make<FenixEffect>};
constexpr SpawnPiece MeteorPiece{200.0, "comet", Make<CometEffect>};
constexpr SpawnPiece RndBallPiece{100.0, "ball", Make<BallEffect>};
constexpr SpawnPiece RuncherPiece{300.0, "roket", Make<RoketEffect>};
constexpr SpawnPiece SlbPiece{100.0, "s", Make<LightbitEffect>};
constexpr SpawnPiece SDancePiece{300.0, "magswd", Make<MagSwdEffect>};
constexpr SpawnPiece NoahPiece{200.0, "noahsplash", Make<NoahSplashEffect>};
constexpr SpawnPiece PunishPiece{100.0, "bwave", Make<BWaveEffect>};
constexpr SpawnPiece SoulBurstPiece{300.0, "burst", Make<BurstEffect>};
constexpr SpawnPiece WThrustPiece{1000.0 / 3.0, "wind", Make<WindEffect>};
constexpr SpawnPiece BlinkPiece{300.0, "blinkbit", Make<BlinkBitEffect>};
constexpr SpawnPiece CBurstPiece{200.0, "burst", Make<BurstEffect>};
constexpr SpawnPiece CFlarePiece{200.0, "b_flare", Make<BFlareEffect>};
// The sweep keeps its own pace.
constexpr SpawnPiece WBlowPiece{0.0, "blow", Make<BlowEffect>};

} // namespace

// piece is held by reference, so the SpawnPiece passed in must outlive the spawner; the constants
// above have static storage.
SpawnerEffect::SpawnerEffect(EffectManager& manager, const SpawnPiece& piece) : RepeatEffect(manager), piece(piece)
{
    interval = piece.interval;
    // Starting elapsed at a full interval makes the first step due at once rather than one
    // interval after the launch.
    elapsed = piece.interval;
}

// Names are set before the resources load and the level after; the piece comes back unstarted, for
// each caller to start its own way.
RefPtr<Effect> SpawnerEffect::NewPiece()
{
    RefPtr<Effect> effect = piece.make(manager);
    effect->SetNames(piece.name, "");
    effect->LoadResources();
    effect->SetParam(param);
    return effect;
}

// FireAtRandomEnemy's result is the step's result, so it also decides whether the barrage repeats.
bool BarrageEffect::Step() { return FireAtRandomEnemy(NewPiece(), param.range); }

// A piece that cannot start at the owner ends the spawner, since a false step stops the repeat;
// otherwise the base step decides.
bool OwnerCentredEffect::Step()
{
    const RefPtr<Effect> effect = NewPiece();
    if (!effect->StartAt(owner.Get()))
        return false;
    manager.Add(effect);
    return RepeatEffect::Step();
}

ADustEffect::ADustEffect(EffectManager& manager) : BarrageEffect(manager, ADustPiece) {}
DBlowEffect::DBlowEffect(EffectManager& manager) : BarrageEffect(manager, DBlowPiece) {}
FlameBirdEffect::FlameBirdEffect(EffectManager& manager) : BarrageEffect(manager, FlameBirdPiece) {}
MeteorEffect::MeteorEffect(EffectManager& manager) : BarrageEffect(manager, MeteorPiece) {}
RndBallEffect::RndBallEffect(EffectManager& manager) : BarrageEffect(manager, RndBallPiece) {}
RuncherEffect::RuncherEffect(EffectManager& manager) : BarrageEffect(manager, RuncherPiece) {}
SlbEffect::SlbEffect(EffectManager& manager) : BarrageEffect(manager, SlbPiece) {}
SDanceEffect::SDanceEffect(EffectManager& manager) : BarrageEffect(manager, SDancePiece) {}

NoahEffect::NoahEffect(EffectManager& manager) : OwnerCentredEffect(manager, NoahPiece) {}
PunishEffect::PunishEffect(EffectManager& manager) : OwnerCentredEffect(manager, PunishPiece) {}
SoulBurstEffect::SoulBurstEffect(EffectManager& manager) : OwnerCentredEffect(manager, SoulBurstPiece) {}

WThrustEffect::WThrustEffect(EffectManager& manager) : OwnerCentredEffect(manager, WThrustPiece) {}

BlinkEffect::BlinkEffect(EffectManager& manager) : SpawnerEffect(manager, BlinkPiece) {}

// Enemies are gathered around pos, where the blink was started, not where the owner stands now;
// each gets a phantom from the owner, and one that fails to start is simply dropped.
bool BlinkEffect::Step()
{
    if (owner) {
        std::vector<BattleUnit*> enemies;
        Field().CollectUnitsInRange(enemies, pos, param.range, owner->SideIndexValue(), SideFilter::OtherSides);
        for (BattleUnit* enemy : enemies) {
            const RefPtr<Effect> phantom = NewPiece();
            if (phantom->StartFromTo(owner.Get(), enemy))
                manager.Add(phantom);
        }
    }
    return RepeatEffect::Step();
}

PartyChainEffect::~PartyChainEffect() = default;

// The start and aim points are ignored; the chain needs only the owner's party, and a unit without
// one fails the launch.
bool PartyChainEffect::Launch(BattleUnit* unit, const Vec3&, const Vec3&)
{
    if (!unit)
        return false;
    TakeOwner(unit);
    party = unit->Paty();
    return static_cast<bool>(party);
}

bool PartyChainEffect::Step()
{
    if (!party)
        return false;
    // memberIndex advances even past a missing or dead member, which uses up a step with no blast:
    // with four members and the second dead, members 0, 2 and 3 are blasted and the fourth step
    // returns false.
    BattleUnit* member = party->GetMember(memberIndex);
    ++memberIndex;
    if (member && member->Hp() > 0.0f)
        TakeTurn(*member);
    return static_cast<size_t>(memberIndex) < party->Members().size();
}

void PartyChainEffect::TakeTurn(BattleUnit& member)
{
    const RefPtr<Effect> blast = NewPiece();
    if (blast->StartAt(&member))
        manager.Add(blast);
}

CBurstEffect::CBurstEffect(EffectManager& manager) : PartyChainEffect(manager, CBurstPiece) {}
CFlareEffect::CFlareEffect(EffectManager& manager) : PartyChainEffect(manager, CFlarePiece) {}

WBlowEffect::WBlowEffect(EffectManager& manager) : SpawnerEffect(manager, WBlowPiece) {}

// keepsOwnerBusy is set before the base launch runs. The sweep starts at the owner's facing plus
// sweepOffset, by default -1 half-turn, which is half a turn behind it.
bool WBlowEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    keepsOwnerBusy = true;
    if (!SpawnerEffect::Launch(unit, from, to))
        return false;
    sweepStart = owner->Facing() + sweepOffset;
    return true;
}

bool WBlowEffect::Tick()
{
    if (!owner || owner->Hp() <= 0.0f)
        return false;
    // SweepRate is 0.06 half-turns a tick, so with sweepEnd at 2 the sweep returns false on its
    // 34th tick, when swept reaches 2.04.
    swept += SweepRate;
    if (followsOwner)
        pos = owner->Position();
    std::vector<BattleUnit*> enemies;
    Field().CollectUnitsInRange(enemies, pos, param.range, owner->SideIndexValue(), SideFilter::OtherSides);
    if (!enemies.empty()) {
        // An enemy is caught once its direction from pos lies within the arc swept so far; MarkHit
        // keeps each enemy to one blow a sweep.
        const AngleArc passed(sweepStart, sweepStart + swept);
        for (BattleUnit* enemy : enemies)
            if (passed.Contains(pos.AngleTo(enemy->Position())) && MarkHit(enemy))
                SpawnBlow(*enemy);
    }
    return swept < sweepEnd;
}

// The base step runs once for each blow added rather than on a timer; its result is ignored, since
// Tick alone decides when the sweep ends.
bool WBlowEffect::SpawnBlow(BattleUnit& enemy)
{
    const RefPtr<Effect> blow = NewPiece();
    if (!blow->StartFromTo(owner.Get(), &enemy))
        return false;
    manager.Add(blow);
    RepeatEffect::Step();
    return true;
}

} // namespace vorn2
