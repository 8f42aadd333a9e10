#pragma once

// The effect manager: the live effects (ticked and drawn oldest first), the
// registry of effect names with their MP costs, the attack object table,
// the ready-made feedback effects and the launch paths of the weapons.

#include "battle/EffectSystem.h"
#include "effects/AttackObjTable.h"
#include "effects/Effect.h"
#include "effects/EffectField.h"
#include "effects/EffectRegistry.h"
#include "effects/RndPool.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn2 {

class EffectManager : public EffectSystem {
public:
    // Beyond these an effect is refused: a chain that hits many units
    // would otherwise grow without bound.
    static constexpr size_t MaxLiveEffects = 4096;
    static constexpr int MaxAddsPerStep = 1024;

    // The attack object table is read from the path when the battle starts.
    EffectManager(EffectField& field, std::string attackObjPath);
    ~EffectManager() override;
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    void RegisterAll() override;
    const EffectCreator* FindCreator(const std::string& name) override;
    bool LaunchEffect(const EffectCreator& creator, const SkillLevel& level, BattleUnit& unit,
                      BattleUnit& target) override;
    bool FireSpecial(const EffectCreator& creator, const SkillLevel& level, BattleUnit& unit, float shake) override;
    void Tick(Battle& battle) override;
    void Draw(Display& display) override;
    void Clear() override;
    bool SpawnErase(BattleUnit& unit) override;
    int SpawnLightbits(BattleUnit& unit, int count) override;
    bool SpawnSelfBomb(BattleUnit& unit, float power, float range) override;

    // Appends a started effect; false (nothing added) for none or beyond a cap.
    bool Add(const RefPtr<Effect>& effect);
    // One step of every live effect, reaching those added during the walk,
    // then of the numbers and icons.
    void Step();
    // A new effect of the name, its resources loaded; null for an unknown name.
    RefPtr<Effect> Create(const std::string& name);

    EffectField& Field() { return field; }
    const AttackObjTable& AttackObjects() const { return attackObjects; }
    const std::list<RefPtr<Effect>>& Live() const { return live; }
    // The random effect's attacks, creators of this manager's registry.
    RndPool& RandomPool() { return rndPool; }
    // Moves on every clear; walks over units stop when it differs from
    // their start.
    uint32_t ClearCount() const { return clearCount; }
    // The registered names in byte order.
    std::vector<std::string> Names() const;

private:
    // The Ex definitions' names, after the built-in ones.
    void RegisterAttackDefs();
    // The effect is held by the caller; started, it is added.
    bool StartAndAdd(const RefPtr<Effect>& effect, bool started);
    void ReportCap(const char* what);

    EffectField& field;
    std::string attackObjPath;
    AttackObjTable attackObjects;
    std::list<RefPtr<Effect>> live; // oldest first
    // Effects a clear dropped during a walk; released when the walk ends.
    std::list<RefPtr<Effect>> dropped;
    std::map<std::string, std::unique_ptr<EffectFactory>> creators; // byte-wise order
    RndPool rndPool;
    uint32_t clearCount = 0;
    bool walking = false;
    int addsThisStep = 0;
    bool capReported = false;
};

} // namespace vorn2
