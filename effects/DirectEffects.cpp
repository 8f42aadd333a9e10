// The area-status and direct effects.

#include "effects/DirectEffects.h"

#include "battle/BattleUnit.h"
#include "effects/EffectManager.h"

#include <vector>

namespace vorn2 {
namespace {

constexpr float GenocideShake = 1500.0f;

// A heal of the unit by its own maxima.
void HealSelf(EffectField& field, HitKind kind, BattleUnit& unit, float rate)
{
    // The unit is both source and target, with no knock or shake, so the heal scales with its own
    // maxima.
    field.Hit(kind, unit, unit, rate, Vec3{}, 0.0f);
}

} // namespace

bool HRecoverEffect::ApplyToUnit(BattleUnit& unit)
{
    HealSelf(Field(), HitKind::HealHp, unit, param.pow);
    return true;
}

bool MRecoverEffect::ApplyToUnit(BattleUnit& unit)
{
    HealSelf(Field(), HitKind::HealMp, unit, param.pow);
    return true;
}

bool FRecoverEffect::ApplyToUnit(BattleUnit& unit)
{
    HealSelf(Field(), HitKind::HealBoth, unit, param.pow);
    return true;
}

// Looked up once here; OnEnd plays it even when there is no owner.
MDownEffect::MDownEffect(EffectManager& manager) : AreaStatusEffect(manager) { soundId = SoundIdByName("down"); }

void MDownEffect::OnEnd()
{
    PlaySoundAt(soundId, pos);
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    // Unlike the owner's-side pass of the base, this picks the other sides within param.range of
    // the point.
    Field().CollectUnitsInRange(units, pos, param.range, owner->SideIndexValue(), SideFilter::OtherSides);
    for (BattleUnit* unit : units)
        ApplyToUnit(*unit);
}

bool MDownEffect::ApplyToUnit(BattleUnit& unit)
{
    // Skipped without an owner, or when pow is zero or less.
    if (owner && param.pow > 0.0f)
        Field().Hit(HitKind::BurnMp, *owner, unit, param.pow, Vec3{}, 0.0f);
    return true;
}

GenocideEffect::GenocideEffect(EffectManager& manager) : Effect(manager) { shake = GenocideShake; }

bool GenocideEffect::Launch(BattleUnit* unit, const Vec3&, const Vec3&)
{
    TakeOwner(unit);
    return true;
}

bool GenocideEffect::Tick()
{
    OnEnd();
    return false;
}

void GenocideEffect::OnEnd()
{
    if (!owner)
        return;
    // With power 1 and the 1500 shake this is 2 x 1500 x 0.5 = 1500.
    const float hitShake = (power + 1.0f) * shake * 0.5f;
    // Held: a hit that ends the battle clears its unit list.
    std::vector<RefPtr<BattleUnit>> enemies;
    Field().CollectEnemies(enemies, owner->SideIndexValue());
    // A change in the manager's clear count marks a battle-ending hit, and the loop stops before
    // the next enemy.
    const uint32_t clearsBefore = manager.ClearCount();
    for (const RefPtr<BattleUnit>& enemy : enemies) {
        if (manager.ClearCount() != clearsBefore)
            return;
        // Enemies already dead, including those killed earlier in this pass, are skipped.
        if (enemy->Hp() > 0.0f)
            Field().Hit(HitKind::Physical, *owner, *enemy, power, Vec3{}, hitShake);
    }
}

bool RndEffect::LoadResources()
{
    manager.RandomPool().Fill(manager);
    return true;
}

bool RndEffect::SetParam(const SkillLevel& level)
{
    param = level;
    return true;
}

bool RndEffect::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    // The stored level is handed on, and the picked effect is added only if it launches; an empty
    // pick fails the launch.
    const RefPtr<Effect> picked = manager.RandomPool().Pick(manager, Field());
    if (!picked)
        return false;
    picked->SetParam(param);
    if (!picked->Launch(unit, from, to))
        return false;
    manager.Add(picked);
    return true;
}

// Ends on its first step; the picked attack does the work.
bool RndEffect::Tick() { return false; }

} // namespace vorn2
