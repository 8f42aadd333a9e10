#pragma once

// The registry's one explicit table of built-in effect names and the
// creators that make their effects.

#include "base/RefCounted.h"
#include "battle/EffectSystem.h"

#include <span>
#include <string>
#include <utility>

namespace vorn2 {

class Effect;
class EffectManager;

// A creator the manager can ask for a new effect.
class EffectFactory : public EffectCreator {
public:
    explicit EffectFactory(std::string name) : name(std::move(name)) {}

    // A new effect of the name, its resources loaded; the caller holds it.
    virtual RefPtr<Effect> Create(EffectManager& manager) const = 0;
    const std::string& Name() const { return name; }

private:
    std::string name;
};

using MakeEffect = RefPtr<Effect> (*)(EffectManager& manager);

struct BuiltInEffect {
    const char* name;
    MakeEffect make;
};

// The built-in names in registration order; names are matched exactly.
std::span<const BuiltInEffect> BuiltInEffects();

// Makes the effects of one built-in name.
class BuiltInFactory : public EffectFactory {
public:
    BuiltInFactory(std::string name, MakeEffect make) : EffectFactory(std::move(name)), make(make) {}
    RefPtr<Effect> Create(EffectManager& manager) const override;

private:
    MakeEffect make;
};

} // namespace vorn2
