#pragma once

// The ring rains: rings of projectiles around their owner, launched from
// its middle to points on the ground around it. The arrow and drain rains
// fill every ring at once; the lightning storm strikes one ring after
// another, growing outward.

#include "effects/BlastBases.h"

#include <cstdint>

namespace vorn2 {

class ARainEffect : public RepeatEffect {
public:
    static constexpr float DefaultSpacing = 44.0f;
    // The rings grow with the square of the range (about 650,000 pieces at
    // 20,000): one use tries at most this many points, and stops there.
    static constexpr int32_t MaxPiecesPerUse = 512;

    using RepeatEffect::RepeatEffect;

    // Every ring at once, then the rain ends.
    bool Tick() override;
    // A new piece, not yet loaded; none places nothing at that point.
    virtual RefPtr<Effect> MakePiece();

    // Rings RingSpacing apart up to the radius; false without an owner or
    // with a spacing below 1 (which would never reach the radius).
    bool FillRings(float maxRadius);
    // Pieces about the spacing apart on the ring of the radius, the first
    // toward negative y; the number of points on the ring.
    int32_t SpawnRing(float radius, float spacing);
    // One piece from the point to the ground below the other, raised by
    // half the owner's height.
    bool SpawnPieceAt(const Vec3& from, const Vec3& to);

    float RingSpacing() const { return ringSpacing; }
    int32_t PiecesTried() const { return piecesTried; }

protected:
    bool PieceBudgetLeft() const { return piecesTried < MaxPiecesPerUse; }

    float ringSpacing = DefaultSpacing;
    int32_t piecesTried = 0;
};

class DRainEffect : public ARainEffect {
public:
    using ARainEffect::ARainEffect;

    RefPtr<Effect> MakePiece() override;
};

// One ring of thunderbolts every 200 ms, 44 further out each time, while
// the range holds rings (at least one); the caster stays busy meanwhile.
class LightningEffect : public ARainEffect {
public:
    static constexpr double RingInterval = 200.0;

    explicit LightningEffect(EffectManager& manager);

    // The repeater's tick: a ring every interval until the last.
    bool Tick() override;
    bool SetParam(const SkillLevel& level) override;
    bool Step() override;
    RefPtr<Effect> MakePiece() override;

    float RingRadius() const { return ringRadius; }

private:
    float ringRadius = 0.0f;
};

} // namespace vorn2
