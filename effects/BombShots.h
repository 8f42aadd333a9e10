#pragma once

// The thrown bombs: the spinning bomb and ball, the wave that bursts when it
// comes near, and the dark bomb that scatters drain shots where it lands.

#include "effects/ShotBases.h"

namespace vorn2 {

// Lands near its target and leaves a heat blast that hits every side.
class BombEffect : public BombShotEffect {
public:
    explicit BombEffect(EffectManager& manager);

    bool LoadResources() override;
    // Spins about z by the battle time, whatever the flight direction.
    bool BuildMatrix() override;
    RefPtr<Effect> MakeChild() override;
};

// Flies straight at its target and leaves a flare with its own power.
class BallEffect : public BombEffect {
public:
    explicit BallEffect(EffectManager& manager);

    bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to) override;
    RefPtr<Effect> MakeChild() override;
};

// Bursts into a rolling water blast as soon as it is within its spread of
// the aim point.
class WaveEffect : public BombShotEffect {
public:
    explicit WaveEffect(EffectManager& manager);

    bool Tick() override;
    bool LoadResources() override;
    RefPtr<Effect> MakeChild() override;
};

// Hits every side with magic where it lands and throws six drain shots
// around the point.
class DarkEffect : public BombShotEffect {
public:
    explicit DarkEffect(EffectManager& manager);

    void OnEnd() override;
    bool LoadResources() override;
};

} // namespace vorn2
