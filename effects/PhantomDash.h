#pragma once

// The phantom dash: a translucent blue copy of its owner that appears beside
// the target, dashes through it playing the owner's own animation and
// strikes it once on the way.

#include "effects/ShotBases.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>

namespace vorn2 {

class BlinkBitEffect : public ShotEffect {
public:
    // The character slot whose action the phantom plays.
    static constexpr int DashSlot = 2;

    explicit BlinkBitEffect(EffectManager& manager);

    bool Tick() override;
    void Draw(Display& display) override;
    // The only start: from the owner to the target it strikes.
    bool StartFromTo(BattleUnit* owner, BattleUnit* target) override;
    // The strike on the target, once.
    void OnEnd() override;

    // Diffuse, ambient, specular and emissive all translucent blue.
    static const GfxMaterial& PhantomMaterial();

    int32_t ActionId() const { return actionId; }
    float DashAngle() const { return dashAngle; }
    BattleUnit* TargetUnit() const { return targetUnit.Get(); }
    float DashDelay() const { return dashDelay; }
    float DashDuration() const { return dashDuration; }
    double StartTime() const { return startTime; }

private:
    // Battle time (ms) into the dash; negative while waiting.
    double DashTime();

    int32_t actionId = 0;
    float dashAngle = 0.0f;
    RefPtr<BattleUnit> targetUnit;
    float dashDelay = 0.0f;
    float dashDuration = 0.0f;
    double startTime = 0.0;
};

} // namespace vorn2
