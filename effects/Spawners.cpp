// The repeating spawners.

#include "effects/Spawners.h"

#include "battle/BattleSides.h"
#include "battle/BattleUnit.h"
#include "effects/Blasts.h"
#include "effects/EffectManager.h"

namespace vorn2 {
namespace {

template <typename T>
RefPtr<Effect> Make(EffectManager& manager)
{
    return RefPtr<Effect>(new T(manager));
}

// interval (ms), piece name, piece
constexpr SpawnPiece NoahPiece{200.0, "noahsplash", Make<NoahSplashEffect>};
constexpr SpawnPiece PunishPiece{100.0, "bwave", Make<BWaveEffect>};
constexpr SpawnPiece SoulBurstPiece{300.0, "burst", Make<BurstEffect>};
constexpr SpawnPiece CBurstPiece{200.0, "burst", Make<BurstEffect>};
constexpr SpawnPiece CFlarePiece{200.0, "b_flare", Make<BFlareEffect>};

} // namespace

SpawnerEffect::SpawnerEffect(EffectManager& manager, const SpawnPiece& piece) : RepeatEffect(manager), piece(piece)
{
    interval = piece.interval;
    elapsed = piece.interval;
}

RefPtr<Effect> SpawnerEffect::NewPiece()
{
    RefPtr<Effect> effect = piece.make(manager);
    effect->SetNames(piece.name, "");
    effect->LoadResources();
    effect->SetParam(param);
    return effect;
}

bool BarrageEffect::Step() { return FireAtRandomEnemy(NewPiece(), param.range); }

bool OwnerCentredEffect::Step()
{
    const RefPtr<Effect> effect = NewPiece();
    if (!effect->StartAt(owner.Get()))
        return false;
    manager.Add(effect);
    return RepeatEffect::Step();
}

NoahEffect::NoahEffect(EffectManager& manager) : OwnerCentredEffect(manager, NoahPiece) {}
PunishEffect::PunishEffect(EffectManager& manager) : OwnerCentredEffect(manager, PunishPiece) {}
SoulBurstEffect::SoulBurstEffect(EffectManager& manager) : OwnerCentredEffect(manager, SoulBurstPiece) {}

PartyChainEffect::~PartyChainEffect() = default;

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

} // namespace vorn2
