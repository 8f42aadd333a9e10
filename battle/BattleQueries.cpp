// The battle's spatial questions over its units and parties.

#include "battle/BattleQueries.h"

#include "battle/BattleUnit.h"
#include "platform/Random.h"

#include <cmath>

namespace vorn2 {

namespace {

// The starting best squared distance; its square root is 32768, the same as NothingFound, so a
// unit only counts as found when it is nearer than that.
constexpr float NoBest = 1073741824.0f; // 2^30
// Equals the id TacticsId gives to "help", so NearestLeader can skip the parties using that
// tactics.
constexpr int32_t HelpTactics = 3;
// Candidate 0 plus five left/right pairs.
constexpr int AreaCandidates = 11;

// A unit with HP of exactly 0 counts as dead.
bool Lives(const FieldUnit& unit)
{
    return unit.Hp() > 0.0f;
}

// anySide overrides otherSides. For example, with side 1 and neither flag set, only units of side
// 1 pass.
bool SideMatches(int unitSide, int side, bool otherSides, bool anySide)
{
    if (anySide)
        return true;
    return otherSides ? unitSide != side : unitSide == side;
}

// Random is called only when there are two or more candidates, so zero or one candidate leaves the
// random sequence untouched.
BattleUnit* PickOne(const std::vector<BattleUnit*>& candidates)
{
    const size_t n = candidates.size();
    if (n == 0)
        return nullptr;
    if (n == 1)
        return candidates.front();
    return candidates[static_cast<size_t>(Random()) % n];
}

// The nearest-search rule: a candidate must be strictly nearer to win.
class NearestSearch {
public:
    // Uses a strict comparison, so on an equal distance the unit offered first keeps the win; that
    // is list order for units and ascending id for parties.
    void Offer(BattleUnit* unit, float distanceSq)
    {
        if (distanceSq < best) {
            best = distanceSq;
            found = unit;
        }
    }
    // The distance is written only when the caller passes a pointer. The square root is taken once
    // here rather than for every offer.
    BattleUnit* Result(float* distance) const
    {
        if (distance)
            *distance = found ? std::sqrt(best) : BattleQuery::NothingFound;
        return found;
    }

private:
    float best = NoBest;
    BattleUnit* found = nullptr;
};

// Angles are in half-turns (0 to 2). Testing angle - 2 catches spans that were shifted below 0:
// with low -0.1 and high 0.1, an angle of 1.95 gives -0.05 and lies inside.
bool InSpan(float angle, float low, float high)
{
    return (low <= angle && angle <= high) || (low <= angle - 2.0f && angle - 2.0f <= high);
}

} // namespace

// Appends to the list without clearing it; the return value counts only the units added by this
// call.
int BattleQuery::CollectUnitsInRange(std::vector<RefPtr<BattleUnit>>& list, const Vec3& point, float reach, int side,
                                     bool otherSides, bool anySide) const
{
    int count = 0;
    for (const RefPtr<BattleUnit>& unit : units) {
        if (Lives(*unit) && SideMatches(unit->SideIndexValue(), side, otherSides, anySide) &&
            unit->InReach(point, reach)) {
            list.push_back(unit);
            ++count;
        }
    }
    return count;
}

int BattleQuery::CountUnitsInRange(const Vec3& point, float reach, int side, bool otherSides, bool anySide) const
{
    int count = 0;
    for (const RefPtr<BattleUnit>& unit : units) {
        if (Lives(*unit) && SideMatches(unit->SideIndexValue(), side, otherSides, anySide) &&
            unit->InReach(point, reach))
            ++count;
    }
    return count;
}

// Takes no side flags: every living unit in reach counts as either same or other, so the two
// totals add up to all living units in reach.
int BattleQuery::CountSidesInRange(const Vec3& point, float reach, int side, int* sameSide) const
{
    int others = 0;
    int same = 0;
    for (const RefPtr<BattleUnit>& unit : units) {
        if (!Lives(*unit) || !unit->InReach(point, reach))
            continue;
        if (unit->SideIndexValue() == side)
            ++same;
        else
            ++others;
    }
    if (sameSide)
        *sameSide = same;
    return others;
}

BattleUnit* BattleQuery::NearestEnemyAt(const Vec3& point, int side, float* distance) const
{
    NearestSearch search;
    for (const RefPtr<BattleUnit>& unit : units) {
        if (Lives(*unit) && unit->SideIndexValue() != side)
            search.Offer(unit.Get(), point.DistanceSq(unit->Position()));
    }
    return search.Result(distance);
}

BattleUnit* BattleQuery::NearestEnemy(const FieldUnit& unit, float* distance) const
{
    return NearestEnemyAt(unit.Position(), unit.SideIndexValue(), distance);
}

BattleUnit* BattleQuery::NearestVisibleEnemyAt(const Vec3& point, int side, float* distance) const
{
    NearestSearch search;
    for (const RefPtr<BattleUnit>& unit : units) {
        if (Lives(*unit) && unit->SideIndexValue() != side && !unit->Move().IsHidden())
            search.Offer(unit.Get(), point.DistanceSq(unit->Position()));
    }
    return search.Result(distance);
}

BattleUnit* BattleQuery::NearestVisibleEnemy(const FieldUnit& unit, float* distance) const
{
    return NearestVisibleEnemyAt(unit.Position(), unit.SideIndexValue(), distance);
}

// The checks run from cheapest to dearest. The excluded party is matched by id, and a party whose
// leader is missing or dead is never offered.
BattleUnit* BattleQuery::NearestLeader(const Vec3& point, int side, int mode, float* distance,
                                       const BattlePaty* excluded, bool skipHelpers) const
{
    NearestSearch search;
    for (const auto& [id, paty] : patys) {
        if (paty->SideIndexValue() != side || (excluded && excluded->Id() == id))
            continue;
        if (mode != -1 && paty->Mode() != mode)
            continue;
        BattleUnit* leader = paty->Leader();
        if (!leader || !Lives(*leader))
            continue;
        if (skipHelpers && paty->Tactics() == HelpTactics)
            continue;
        search.Offer(leader, point.DistanceSq(leader->Position()));
    }
    return search.Result(distance);
}

// Excludes the unit's own party, accepts any mode, skips helper parties and reports no distance.
BattleUnit* BattleQuery::NearestLeaderToHelp(const BattleUnit& unit) const
{
    return NearestLeader(unit.Position(), unit.SideIndexValue(), -1, nullptr, unit.Paty(), true);
}

BattleUnit* BattleQuery::NearestLeaderInMode(const BattleUnit& unit, int mode, float* distance) const
{
    return NearestLeader(unit.Position(), unit.SideIndexValue(), mode, distance, unit.Paty(), false);
}

int BattleQuery::CountActivePatys(int side) const
{
    int count = 0;
    for (const auto& [id, paty] : patys) {
        const BattleUnit* leader = paty->Leader();
        if (paty->SideIndexValue() == side && leader && Lives(*leader))
            ++count;
    }
    return count;
}

// The first hittable enemy clears any reach-only candidates gathered so far, and later reach-only
// enemies are ignored. For example, with A reachable, B hittable and C reachable in list order,
// the pick is among B alone.
BattleUnit* BattleQuery::PickTarget(const BattleUnit& unit, const WeaponReach& weapon) const
{
    std::vector<BattleUnit*> gathered;
    bool hittableSeen = false;
    for (const RefPtr<BattleUnit>& candidate : units) {
        if (!Lives(*candidate) || candidate->SideIndexValue() == unit.SideIndexValue())
            continue;
        if (weapon.InRange(*candidate)) {
            if (!hittableSeen)
                gathered.clear();
            hittableSeen = true;
            gathered.push_back(candidate.Get());
        } else if (!hittableSeen && weapon.CanReach(*candidate)) {
            gathered.push_back(candidate.Get());
        }
    }
    return PickOne(gathered);
}

BattleUnit* BattleQuery::PickRandomEnemyInRange(const Vec3& point, int side, float reach) const
{
    std::vector<BattleUnit*> candidates;
    for (const RefPtr<BattleUnit>& unit : units) {
        if (Lives(*unit) && unit->SideIndexValue() != side && unit->InReach(point, reach))
            candidates.push_back(unit.Get());
    }
    return PickOne(candidates);
}

Vec3 BattleQuery::FindBestAreaPoint(const Vec3& point, float reach, float distance, int side, float facing) const
{
    // A zero or negative distance returns the point itself without counting anything.
    if (distance <= 0.0f)
        return point;
    Vec3 best;
    int bestAllies = 0;
    int bestTargets = 0;
    for (int i = 0; i < AreaCandidates; ++i) {
        // Candidate 0 straight ahead, then pairs at -k/6 and +k/6 half-turns.
        const int k = (i + 1) / 2;
        // For example, i = 3 gives k = 2 and a turn of -1/3 half-turn, and i = 4 gives +1/3. The
        // widest pair (k = 5) sits 5/6 half-turn to each side.
        const float turn = i == 0 ? 0.0f : (i % 2 == 1 ? -1.0f : 1.0f) * static_cast<float>(k) / 6.0f;
        Vec3 dir{0.0f, -1.0f, 0.0f};
        dir.RotateXY(facing + turn);
        const Vec3 candidate = point + dir * distance;
        int allies = 0;
        const int targets = CountSidesInRange(candidate, reach, side, &allies);
        // Candidate 0 is always taken first. A later one wins only with fewer allies, or with
        // equal allies and more targets, so ties keep the earlier, straighter direction.
        if (i == 0 || allies < bestAllies || (allies == bestAllies && targets > bestTargets)) {
            best = candidate;
            bestAllies = allies;
            bestTargets = targets;
        }
    }
    return best;
}

// Only living party leaders of side are considered.
float BattleQuery::LineSideBalance(const Vec3& a, const Vec3& b, int side) const
{
    int n = 0;
    int first = 0;
    int second = 0;
    for (const RefPtr<BattleUnit>& unit : units) {
        const BattlePaty* paty = unit->Paty();
        if (!paty || paty->Leader() != unit.Get() || !Lives(*unit) || unit->SideIndexValue() != side)
            continue;
        ++n;
        const Vec3& s = unit->Position();
        // A leader standing exactly at a still counts in n but falls on neither side, which pulls
        // the result toward 0.
        if (s.x == a.x && s.y == a.y && s.z == a.z)
            continue;
        // The sign of the cross product of (b - a) and (s - a): a negative value counts as first.
        // Leaders exactly on the line count as second. For example, with n = 4, first = 3 and
        // second = 0 (one leader at a), the result is 0.75.
        if ((s.y - a.y) * (b.x - a.x) < (s.x - a.x) * (b.y - a.y))
            ++first;
        else
            ++second;
    }
    return n >= 3 ? static_cast<float>(first - second) / static_cast<float>(n) : 0.0f;
}

float FindBestFacing(const std::vector<RefPtr<BattleUnit>>& units, const Vec3& point, float width, float halfWidth,
                     float start)
{
    // Also returns start for a NaN width, since the comparison then fails.
    if (!(width > 0.0f))
        return start;
    // Sector count is 2 / width rounded to nearest. For example, width 0.3 gives 6.67 + 0.5,
    // truncated to 7 sectors with centres start, start + 0.3, and so on.
    const int n = static_cast<int>(2.0f / width + 0.5f);
    if (n <= 0)
        return start;
    // A halfWidth of 0 or less makes each span width on either side of its centre. Spans wider
    // than half the sector spacing overlap, so one unit can count in several sectors.
    const float h = halfWidth > 0.0f ? halfWidth : width;
    std::vector<int> counts(static_cast<size_t>(n), 0);
    std::vector<float> centres(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        float centre = start + width * static_cast<float>(j);
        // Wraps at most once.
        if (centre >= 2.0f)
            centre -= 2.0f;
        centres[static_cast<size_t>(j)] = centre;
    }
    for (const RefPtr<BattleUnit>& unit : units) {
        // Every unit in the list is counted, whatever its HP or side.
        const float angle = point.AngleTo(unit->Position());
        for (int j = 0; j < n; ++j) {
            float low = centres[static_cast<size_t>(j)] - h;
            float high = centres[static_cast<size_t>(j)] + h;
            // A span that crosses 2 is moved down by a full turn; InSpan then still matches angles
            // near 2.
            if (high > 2.0f) {
                low -= 2.0f;
                high -= 2.0f;
            }
            if (InSpan(angle, low, high))
                ++counts[static_cast<size_t>(j)];
        }
    }
    int best = 0;
    // Only a strictly greater count moves the choice, so the lowest sector wins a tie.
    for (int j = 1; j < n; ++j) {
        if (counts[static_cast<size_t>(j)] > counts[static_cast<size_t>(best)])
            best = j;
    }
    return centres[static_cast<size_t>(best)];
}

} // namespace vorn2
