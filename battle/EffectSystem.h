#pragma once

// The face of the effects that the battle drives: the effect manager lives
// above the battle and is handed to it by the application.

#include "base/Geometry.h"
#include "base/RefCounted.h"
#include "battle/DamageNumbers.h"

#include <string>

namespace vorn2 {

class Battle;
class Display;
class FieldUnit;

// One running effect; the effect kinds derive from it.
class Effect : public RefCounted {
public:
    // False once the effect has ended and is to be dropped.
    virtual bool Tick(Battle& battle) = 0;
    virtual void Draw(Display& display) = 0;
};

// Makes the effects of one registered name.
class EffectCreator : public RefCounted {
public:
    virtual RefPtr<Effect> Create(Battle& battle) = 0;
};

class EffectSystem {
public:
    virtual ~EffectSystem() = default;

    virtual void RegisterAll() = 0;
    virtual RefPtr<EffectCreator> FindCreator(const std::string& name) = 0;
    virtual void Add(const RefPtr<Effect>& effect) = 0;
    virtual void Tick(Battle& battle) = 0;
    virtual void Draw(Display& display) = 0;
    virtual void Clear() = 0;
    virtual void SpawnErase(FieldUnit& unit) = 0;
    virtual void SpawnLightbits(const Vec3& point, int count) = 0;
    virtual void SpawnSelfBomb(FieldUnit& unit, float power, float radius) = 0;
    // The rising numbers and the timed icons ("levup") over units.
    virtual DamageNumbers& Numbers() = 0;
    virtual IconOverlayList& Icons() = 0;
};

// The effects while none are registered: no effect runs and nothing is
// drawn; numbers and icons are kept and age, so hits still show in dumps.
class NullEffectSystem : public EffectSystem {
public:
    void RegisterAll() override {}
    RefPtr<EffectCreator> FindCreator(const std::string&) override { return nullptr; }
    void Add(const RefPtr<Effect>&) override {}
    void Tick(Battle&) override
    {
        numbers.Tick();
        icons.Tick();
    }
    void Draw(Display&) override {}
    void Clear() override
    {
        numbers.Clear();
        icons.Clear();
    }
    void SpawnErase(FieldUnit&) override {}
    void SpawnLightbits(const Vec3&, int) override {}
    void SpawnSelfBomb(FieldUnit&, float, float) override {}
    DamageNumbers& Numbers() override { return numbers; }
    IconOverlayList& Icons() override { return icons; }

private:
    DamageNumbers numbers;
    IconOverlayList icons;
};

} // namespace vorn2
