// The swing of a weapon without an effect over the attack animation.

#include "battle/MeleeSweep.h"

#include "battle/Battle.h"
#include "battle/BattleUnit.h"
#include "battle/HitResolution.h"
#include "graphics/CharaDef.h"

#include <cmath>
#include <utility>
#include <vector>

namespace vorn2 {

namespace {

// The band moved by whole turns so that its upper end lies in [0, 2): a
// band past 2 (a facing near 0) then meets directions just above 0.
void NormaliseBand(float& low, float& high)
{
    float reduced = std::fmod(high, 2.0f);
    if (reduced < 0.0f)
        reduced += 2.0f;
    low -= high - reduced;
    high = reduced;
}

bool InBand(float direction, float low, float high)
{
    return (low <= direction && direction <= high) || (low <= direction - 2.0f && direction - 2.0f <= high);
}

} // namespace

bool SweepHit::Start(int32_t actionId, float facing, float weaponReach, float weaponPower)
{
    const CharaDef* chara = unit.Chara();
    if (!chara)
        return false;
    return Start(chara->GetDirectionInfo(actionId, facing), weaponReach, weaponPower);
}

bool SweepHit::Start(const CharaDirectionInfo& direction, float weaponReach, float weaponPower)
{
    frames = direction.length;
    angleStart = direction.as;
    angleEnd = direction.ae;
    sweeping = direction.flag;
    reach = weaponReach;
    power = weaponPower;
    if (frames <= 0)
        return false;
    frameScale = 1.0f / static_cast<float>(frames);
    hitIds.clear();
    active = true;
    return true;
}

bool SweepHit::Update(int32_t frame)
{
    if (!active)
        return false;
    float t = 1.0f;
    if (frame < frames)
        t = static_cast<float>(frame) * frameScale;
    else
        active = false;
    SweepStep(t);
    return active;
}

bool SweepHit::Finish()
{
    return Update(frames);
}

void SweepHit::SweepStep(float t)
{
    // A clear from inside a hit must not free the unit (and this sweep) under us.
    const RefPtr<BattleUnit> keep(&unit);
    Vec3 centre = unit.Position();
    centre.z += unit.Height() / 2.0f;
    std::vector<RefPtr<BattleUnit>> collected;
    float low = angleStart;
    float high = angleEnd;
    if (sweeping) {
        battle.CollectUnitsInRange(collected, centre, reach, unit.SideIndexValue(), true, false);
        high = angleStart + (angleEnd - angleStart) * t;
    } else {
        battle.CollectUnitsInRange(collected, centre, t * reach, unit.SideIndexValue(), true, false);
    }
    if (low > high)
        std::swap(low, high);
    NormaliseBand(low, high);

    const uint32_t clears = battle.ClearCount();
    for (const RefPtr<BattleUnit>& target : collected) {
        if (battle.ClearCount() != clears)
            return;
        if (target->Hp() <= 0.0f || hitIds.count(target->Id()) > 0)
            continue;
        if (!InBand(unit.Position().AngleTo(target->Position()), low, high))
            continue;
        hitIds.insert(target->Id());
        Vec3 knock = target->Position() - unit.Position();
        knock.SetLength(KnockLength);
        HitPair(&unit, target.Get()).HitCounterable(power, knock, Shake);
    }
}

} // namespace vorn2
