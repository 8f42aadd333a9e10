// The effects' field over the running battle.

#include "effects/BattleEffectField.h"

#include "base/Text.h"
#include "battle/Battle.h"
#include "battle/BattleUnit.h"
#include "battle/HitResolution.h"
#include "battle/UnitWeapons.h"
#include "graphics/Display.h"
#include "graphics/PolyCache.h"
#include "graphics/PolyModel.h"
#include "platform/Random.h"
#include "sound/ActionSounds.h"

#include <cstdio>

namespace vorn2 {

bool IsPlainModelName(const std::string& name)
{
    // "fire" passes, while "a/b", "a\\b" and "" are refused; ".." is searched for anywhere, so
    // "a..b" is refused too.
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

BattleEffectField::BattleEffectField(Battle& battle, PolyCache& models, ActionSounds& sounds, Display& display)
    : battle(battle), models(models), sounds(sounds), display(display)
{
}

double BattleEffectField::Time() const { return battle.Time(); }

int BattleEffectField::Random() { return vorn2::Random(); }

void BattleEffectField::CollectUnitsInRange(std::vector<BattleUnit*>& units, const Vec3& point, float radius,
                                            int side, SideFilter filter)
{
    std::vector<RefPtr<BattleUnit>> found;
    // OtherSides sets the first flag and AllSides the second; any other filter, such as OwnSide,
    // passes both as false.
    battle.CollectUnitsInRange(found, point, radius, side, filter == SideFilter::OtherSides,
                               filter == SideFilter::AllSides);
    // Only raw pointers leave this method; the references held in found end when it returns.
    units.clear();
    units.reserve(found.size());
    for (const RefPtr<BattleUnit>& unit : found)
        units.push_back(unit.Get());
}

void BattleEffectField::CollectEnemies(std::vector<RefPtr<BattleUnit>>& units, int side)
{
    units.clear();
    // Every unit whose side index differs is taken, with no range or HP check here.
    for (const RefPtr<BattleUnit>& unit : battle.Units())
        if (unit->SideIndexValue() != side)
            units.push_back(unit);
}

BattleUnit* BattleEffectField::PickRandomEnemyInRange(const Vec3& point, float radius, int side)
{
    // The battle takes the side before the radius, the reverse of this method's order.
    return battle.PickRandomEnemyInRange(point, side, radius);
}

BattleUnit* BattleEffectField::NearestEnemyAt(const Vec3& point, int side)
{
    return battle.NearestEnemyAt(point, side);
}

// The enemy comes from the unit's own target list, not from the field's positions.
BattleUnit* BattleEffectField::NearestEnemyOf(BattleUnit& unit) { return unit.Targets().NearestEnemy(); }

float BattleEffectField::BestFacing(BattleUnit& unit, float range, float sector, float halfWidth)
{
    std::vector<RefPtr<BattleUnit>> enemies;
    // These flags are the ones CollectUnitsInRange passes for OtherSides.
    battle.CollectUnitsInRange(enemies, unit.Position(), range, unit.SideIndexValue(), true, false);
    return FindBestFacing(enemies, unit.Position(), sector, halfWidth, unit.Facing());
}

Vec3 BattleEffectField::FindBestAreaPoint(const Vec3& aim, float radius, float offset, int side, float facing)
{
    return battle.FindBestAreaPoint(aim, radius, offset, side, facing);
}

float BattleEffectField::WeaponReach(BattleUnit& unit) { return unit.Weapons().List().Current().reach; }

float BattleEffectField::HeightAt(float x, float y) { return battle.GetBattleLand().HeightAt(x, y); }

bool BattleEffectField::Hit(HitKind kind, BattleUnit& attacker, BattleUnit& target, float power, const Vec3& knock,
                            float shake)
{
    // Only Physical and Magic return the pair's result; every other kind returns true whatever
    // happens.
    HitPair pair(&attacker, &target);
    switch (kind) {
    case HitKind::Physical:
        return pair.HitPhysical(power, knock, shake);
    case HitKind::Magic:
        return pair.HitMagic(power, knock, shake);
    case HitKind::Ratio:
        pair.HitRatio(power, knock, shake);
        break;
    case HitKind::Drain:
        pair.HitDrain(power, knock, shake);
        break;
    case HitKind::HealByMagic:
        pair.HealByMagic(power);
        break;
    case HitKind::HealHp:
        pair.HealHp(power);
        break;
    case HitKind::HealMp:
        pair.HealMp(power);
        break;
    case HitKind::HealBoth:
        pair.HealBoth(power);
        break;
    case HitKind::BurnMp:
        // BurnMp acts on the target alone, so the attacker, knock and shake are not used.
        HitPair::BurnMp(target, power);
        break;
    }
    return true;
}

void BattleEffectField::AddBusy(BattleUnit& unit, int delta)
{
    // operator[] creates an empty list for a unit that holds nothing yet.
    std::vector<CounterRef>& holds = busyHolds[unit.Id()];
    // A positive delta adds that many holds; with two held, a delta of -3 pops both and then
    // stops, and the remaining -1 is ignored.
    for (; delta > 0; --delta)
        holds.push_back(unit.HoldBusy());
    for (; delta < 0 && !holds.empty(); ++delta)
        holds.pop_back();
    // Removes an empty entry, including one that a zero delta has just created.
    if (holds.empty())
        busyHolds.erase(unit.Id());
}

int32_t BattleEffectField::ModelId(const std::string& name)
{
    // Refused names are cached with id 0 as well, so each bad name is reported only once.
    const auto known = modelIds.find(name);
    if (known != modelIds.end())
        return known->second;
    int32_t id = 0;
    if (IsPlainModelName(name))
        id = models.GetId(name);
    else
        std::fprintf(stderr, "vorn2: effect model name \"%s\" refused: it must name a file inside Poly/\n",
                     QuotedForLine(name).c_str());
    modelIds.emplace(name, id);
    return id;
}

RefPtr<PolyModel> BattleEffectField::Model(int32_t id) { return models.Get(id); }

int32_t BattleEffectField::SoundId(const std::string& name)
{
    const auto known = soundIds.find(name);
    if (known != soundIds.end())
        return known->second;
    int32_t id = sounds.FindId(name);
    // Any id of 0 or less is stored as -1, and that failure is cached like a found id.
    if (id <= 0)
        id = -1;
    soundIds.emplace(name, id);
    return id;
}

void BattleEffectField::PlaySound(int32_t id, const Vec3& position) { sounds.PlayId(id, position); }

void BattleEffectField::ShakeDisplay(float strength, double milliseconds) { display.Shake(strength, milliseconds); }

} // namespace vorn2
