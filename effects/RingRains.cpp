// The arrow rain, the drain rain and the lightning storm.

#include "effects/RingRains.h"

#include "battle/BattleUnit.h"
#include "effects/AreaShots.h"
#include "effects/EffectManager.h"
#include "effects/Shots.h"

#include <numbers>

namespace vorn2 {
namespace {

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

// The lightning's rings up to the range, at least one, never more than
// one use could fill: a ring holds six points at least.
int32_t LightningRings(float range)
{
    // A range of 200 gives 200 / 44 ≈ 4.5, so 4 rings. A range of 30 gives 0.68, which returns 0.
    const float rings = range / ARainEffect::DefaultSpacing;
    if (rings >= static_cast<float>(ARainEffect::MaxPiecesPerUse))
        return ARainEffect::MaxPiecesPerUse;
    return rings >= 1.0f ? static_cast<int32_t>(rings) : 0;
}

} // namespace

bool ARainEffect::Tick()
{
    // Returning false ends the rain after its single tick, once every ring has been spawned.
    FillRings(param.range);
    return false;
}

RefPtr<Effect> ARainEffect::MakePiece() { return RefPtr<Effect>(new RainArrowEffect(manager)); }

bool ARainEffect::FillRings(float maxRadius)
{
    // The negated comparison also rejects a NaN spacing. A spacing larger than the radius would
    // have no ring to fill.
    if (!owner || !(ringSpacing >= 1.0f) || ringSpacing > maxRadius)
        return false;
    float radius = ringSpacing;
    // The do-while always spawns the first ring. It stops at the radius or as soon as the shared
    // budget of 512 tries is spent.
    do {
        SpawnRing(radius, ringSpacing);
        radius += ringSpacing;
    } while (radius <= maxRadius && PieceBudgetLeft());
    return true;
}

int32_t ARainEffect::SpawnRing(float radius, float spacing)
{
    if (!owner || !(spacing >= 1.0f))
        return 0;
    // The count is the circumference over the spacing. At radius 44 and spacing 44 that is 276.5 /
    // 44 ≈ 6.3, so the ring gets 6 pieces.
    const float points = radius * TwoPi / spacing;
    if (!(points >= 1.0f))
        return 0;
    const int32_t count = points >= static_cast<float>(MaxPiecesPerUse) ? MaxPiecesPerUse
                                                                         : static_cast<int32_t>(points);
    Vec3 centre = owner->Position();
    centre.z += owner->Height() * 0.5f;
    Vec3 offset{0.0f, -radius, 0.0f};
    // Turning by 2/count half-turns after each piece spaces the pieces evenly over one full turn.
    const float turn = 2.0f / static_cast<float>(count);
    for (int32_t i = 0; i < count && PieceBudgetLeft(); ++i) {
        // A try counts against the budget even when the piece fails to launch.
        ++piecesTried;
        SpawnPieceAt(centre, centre + offset);
        offset.RotateXY(turn);
    }
    // The full count is returned even when the budget cut the loop short.
    return count;
}

bool ARainEffect::SpawnPieceAt(const Vec3& from, const Vec3& to)
{
    if (!owner)
        return false;
    Vec3 end = to;
    end.z = Field().HeightAt(end.x, end.y) + owner->Height() * 0.5f;
    const RefPtr<Effect> piece = MakePiece();
    if (!piece)
        return false;
    piece->LoadResources();
    piece->SetParam(param);
    if (!piece->Launch(owner.Get(), from, end))
        return false;
    return manager.Add(piece);
}

RefPtr<Effect> DRainEffect::MakePiece()
{
    RefPtr<Effect> piece(new DShotEffect(manager));
    piece->SetNames("dshot", "");
    return piece;
}

LightningEffect::LightningEffect(EffectManager& manager) : ARainEffect(manager)
{
    interval = RingInterval;
    elapsed = RingInterval;
}

bool LightningEffect::Tick() { return RepeatEffect::Tick(); }

bool LightningEffect::SetParam(const SkillLevel& level)
{
    RepeatEffect::SetParam(level);
    // Each ring uses one repeat. Ranges under 44 give none.
    remaining = LightningRings(level.range);
    keepsOwnerBusy = true;
    return true;
}

bool LightningEffect::Step()
{
    // The rings fall at radii 44, 88, 132 and so on, one per step.
    ringRadius += DefaultSpacing;
    SpawnRing(ringRadius, DefaultSpacing);
    // A storm whose pieces are all spent has nothing left to strike.
    if (!PieceBudgetLeft())
        return false;
    return RepeatEffect::Step();
}

RefPtr<Effect> LightningEffect::MakePiece()
{
    RefPtr<Effect> bolt(new ThunderEffect(manager));
    bolt->SetNames("t", "");
    return bolt;
}

} // namespace vorn2
