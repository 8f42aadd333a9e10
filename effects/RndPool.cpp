// The random effect's pool of attacks.

#include "effects/RndPool.h"

#include "effects/Effect.h"
#include "effects/EffectField.h"
#include "effects/EffectManager.h"
#include "effects/EffectRegistry.h"

#include <array>

namespace vorn2 {
namespace {

constexpr std::array CommonNames{"f", "w", "i", "b", "d", "t", "s"};
constexpr std::array RareNames{"magswd", "fenix", "comet", "roket", "ball", "bwave", "feather"};

template <size_t N>
void Gather(std::vector<const EffectFactory*>& list, EffectManager& manager, const std::array<const char*, N>& names)
{
    // Names not registered, and creators that are not EffectFactory, give a null cast and are
    // skipped.
    for (const char* name : names)
        if (const auto* factory = dynamic_cast<const EffectFactory*>(manager.FindCreator(name)))
            list.push_back(factory);
}

} // namespace

void RndPool::Fill(EffectManager& manager)
{
    // Filling happens once. If no common name is registered, the list stays empty and the next
    // call tries again.
    if (!common.empty())
        return;
    Gather(common, manager, CommonNames);
    Gather(rare, manager, RareNames);
}

void RndPool::Reset()
{
    common.clear();
    rare.clear();
}

RefPtr<Effect> RndPool::Pick(EffectManager& manager, EffectField& field) const
{
    if (common.empty())
        return nullptr;
    // Only a remainder of 0 out of 0–20 picks the rare list.
    const std::vector<const EffectFactory*>& list = field.Random() % RareOdds > 0 ? common : rare;
    if (list.empty())
        return nullptr;
    // A single-entry list takes no second random draw.
    const size_t index = list.size() < 2 ? 0 : static_cast<size_t>(field.Random()) % list.size();
    return list[index]->Create(manager);
}

} // namespace vorn2
