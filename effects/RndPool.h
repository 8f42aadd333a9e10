#pragma once

// The attacks the random effect chooses from: creators of one manager's
// registry, in a common and a rare list.

#include "base/RefCounted.h"

#include <vector>

namespace vorn2 {

class Effect;
class EffectFactory;
class EffectManager;
class EffectField;

class RndPool {
public:
    // One pick in this many comes from the rare list.
    static constexpr int RareOdds = 21;

    // Looks the names of both lists up in the manager's registry, once;
    // names nobody registered are left out.
    void Fill(EffectManager& manager);
    // Forgets the creators (the registry is being filled again).
    void Reset();
    // A new effect of a random creator, its resources loaded: the common
    // list 20 times in 21. Null while the chosen list is empty.
    RefPtr<Effect> Pick(EffectManager& manager, EffectField& field) const;

    size_t CommonCount() const { return common.size(); }
    size_t RareCount() const { return rare.size(); }

private:
    std::vector<const EffectFactory*> common;
    std::vector<const EffectFactory*> rare;
};

} // namespace vorn2
