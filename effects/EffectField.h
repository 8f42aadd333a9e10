#pragma once

// What the effects need of the battle around them: the units in reach, the
// hit resolution, the owner's busy count, the random stream, models, sounds
// and the display shake. The battle implements it; tests fake it.

#include "base/Geometry.h"
#include "base/RefCounted.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn2 {

class BattleUnit;
class PolyModel;

// How an effect's hit is resolved (the hit resolution of the battle). The
// heals give shares of the attacker's maxima to the target; BurnMp takes a
// share of the target's maximum MP.
enum class HitKind : int32_t { Physical, Magic, Ratio, Drain, HealByMagic, HealHp, HealMp, HealBoth, BurnMp };

// Which units a pass collects, seen from the owner's side.
enum class SideFilter : int32_t { AllSides, OtherSides, OwnSide };

class EffectField {
public:
    virtual ~EffectField() = default;

    // Battle time in ms.
    virtual double Time() const = 0;
    // The next number of the battle's random stream, 0 to 32767.
    virtual int Random() = 0;

    // The living units whose reach covers the point with the radius, in the
    // order of the battle's unit list, filtered by side.
    virtual void CollectUnitsInRange(std::vector<BattleUnit*>& units, const Vec3& point, float radius, int side,
                                     SideFilter filter) = 0;
    // Every unit of another side in the battle's unit list, living or not,
    // held so that a hit which clears the battle leaves them valid.
    virtual void CollectEnemies(std::vector<RefPtr<BattleUnit>>& units, int side) = 0;
    // A random living unit of another side within the radius; null without one.
    virtual BattleUnit* PickRandomEnemyInRange(const Vec3& point, float radius, int side) = 0;
    // The nearest living unit of another side; null without one.
    virtual BattleUnit* NearestEnemyAt(const Vec3& point, int side) = 0;
    // The unit's own nearest enemy (its target cache); null without one.
    virtual BattleUnit* NearestEnemyOf(BattleUnit& unit) = 0;
    // The facing (half-turns) that covers the most enemies within the range.
    virtual float BestFacing(BattleUnit& unit, float range, float sector, float halfWidth) = 0;
    // Where an area attack of the radius aimed at the point does most, at
    // most offset away from it.
    virtual Vec3 FindBestAreaPoint(const Vec3& aim, float radius, float offset, int side, float facing) = 0;
    // The reach of the unit's current weapon.
    virtual float WeaponReach(BattleUnit& unit) = 0;
    // The height of the battle land's ground at the point.
    virtual float HeightAt(float x, float y) = 0;

    // One hit, heal or drain of the attacker on the target; false when a
    // physical or magic hit did not land (evaded, or the target was down).
    virtual bool Hit(HitKind kind, BattleUnit& attacker, BattleUnit& target, float power, const Vec3& knock,
                     float shake) = 0;
    // Raises or lowers the unit's busy count.
    virtual void AddBusy(BattleUnit& unit, int delta) = 0;

    // The model cache's id of the name; 0 for a name the cache refuses.
    virtual int32_t ModelId(const std::string& name) = 0;
    // The model of the id, loaded on a miss; null without one.
    virtual RefPtr<PolyModel> Model(int32_t id) = 0;
    // -1 for a sound nobody defined.
    virtual int32_t SoundId(const std::string& name) = 0;
    virtual void PlaySound(int32_t id, const Vec3& position) = 0;
    virtual void ShakeDisplay(float strength, double milliseconds) = 0;
};

} // namespace vorn2
