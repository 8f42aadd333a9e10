#pragma once

// The plain projectiles: the arcing arrows (the rain pieces, the drain shots
// and the bouncing hop among them), the knife, the ray and the fire blow.

#include "effects/ShotBases.h"

namespace vorn2 {

// Rises and falls along an arc, landing exactly on its aim, and hits the
// other sides there with a shake that grows with its power.
class ArrowEffect : public ShotEffect {
public:
    explicit ArrowEffect(EffectManager& manager);

    bool LoadResources() override;
    bool Tick() override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    void OnEnd() override;

protected:
    // Hits the units around the landing point once; the number of hits that
    // landed.
    int HitAround(HitKind hitKind, SideFilter filter);
};

// A piece of the arrow rain: half as fast, shaking longer.
class RainArrowEffect : public ArrowEffect {
public:
    explicit RainArrowEffect(EffectManager& manager);
};

// The dark arrow of the drain rain.
class DShotEffect : public RainArrowEffect {
public:
    explicit DShotEffect(EffectManager& manager);

    bool LoadResources() override;
};

// A slow dark shot whose magic hits every side where it lands.
class DrainShotEffect : public DShotEffect {
public:
    explicit DrainShotEffect(EffectManager& manager);

    void OnEnd() override;
};

// A slow arrow that, once its landing has hit someone, bounces on to
// another enemy within 64, never back to one it has just hit.
class HopEffect : public ArrowEffect {
public:
    static constexpr float BounceRange = 64.0f;

    explicit HopEffect(EffectManager& manager);

    void OnEnd() override;
};

class KnifeEffect : public ShotEffect {
public:
    explicit KnifeEffect(EffectManager& manager);

    bool LoadResources() override;
};

class RayEffect : public ShotEffect {
public:
    explicit RayEffect(EffectManager& manager);

    bool LoadResources() override;
};

// Knocks back hard along its flight.
class BlowEffect : public ShotEffect {
public:
    static constexpr float BlowKnock = 8.0f;

    explicit BlowEffect(EffectManager& manager);

    bool LoadResources() override;
    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
};

} // namespace vorn2
