#pragma once

// The swing of a weapon without an effect: while the attack animation plays
// the weapon reaches out inside a band of directions, or sweeps the band at
// full reach, and hits every enemy it passes over once per swing.

#include <cstdint>
#include <set>

namespace vorn2 {

class Battle;
class BattleUnit;
struct CharaDirectionInfo;

class SweepHit {
public:
    static constexpr float KnockLength = 2.5f;
    static constexpr float Shake = 500.0f;

    SweepHit(Battle& battle, BattleUnit& unit) : battle(battle), unit(unit) {}
    virtual ~SweepHit() = default;

    // A new swing of the attack action at the facing, with the reach and
    // power of the current weapon; false without a character definition or
    // a direction of some length.
    bool Start(int32_t actionId, float facing, float reach, float power);
    // The same from the direction the character definition gave.
    bool Start(const CharaDirectionInfo& direction, float reach, float power);
    // The swing up to the animation frame; false once the last is handled.
    bool Update(int32_t frame);
    // Resolves the whole band and ends the swing.
    bool Finish();

    bool IsActive() const { return active; }
    float AngleStart() const { return angleStart; }
    float AngleEnd() const { return angleEnd; }
    int32_t Frames() const { return frames; }
    bool IsSweeping() const { return sweeping; }

private:
    // One step of the swing at progress t (0 to 1).
    void SweepStep(float t);

    Battle& battle;
    BattleUnit& unit;
    bool active = false;
    float angleStart = 0.0f;
    float angleEnd = 0.0f;
    float reach = 0.0f;
    float power = 0.0f;
    int32_t frames = 0;
    bool sweeping = false;
    std::set<int32_t> hitIds;
    float frameScale = 1.0f;
};

} // namespace vorn2
