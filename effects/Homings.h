#pragma once

// The steered missiles: the light bit, the magic sword, the rocket that
// blows up where it ends and the phoenix that burns through every enemy on
// its way.

#include "effects/ShotBases.h"

namespace vorn2 {

class LightbitEffect : public HomingEffect {
public:
    explicit LightbitEffect(EffectManager& manager);

    bool LoadResources() override;
};

class MagSwdEffect : public HomingEffect {
public:
    explicit MagSwdEffect(EffectManager& manager);

    bool LoadResources() override;
};

// Ends in a self-destruct blast, at its target or where its speed runs out.
class RoketEffect : public HomingEffect {
public:
    explicit RoketEffect(EffectManager& manager);

    void OnEnd() override;
    bool LoadResources() override;
};

// Hits every enemy it passes, each at most once a second, and flies on to a
// new target when it reaches one.
class FenixEffect : public HomingEffect {
public:
    explicit FenixEffect(EffectManager& manager);

    bool Tick() override;
    // The hit pass along the flight.
    void OnEnd() override;
    bool OnReachTarget() override;
    // Scaled by the hit radius, so the model shows its reach.
    bool BuildMatrix() override;
    bool LoadResources() override;

private:
    // Battle time (ms) at which the phoenix forgets whom it has hit.
    double nextHitReset = 0.0;
};

} // namespace vorn2
