/*
 * Provides a battle for effect tests without a running game: a host that answers every query with
 * a fixed empty value, units placed by hand with a chosen side, position and HP, and a field that
 * answers unit queries by walking its own unit list. Every hit is appended to a record before the
 * optional onHit hook runs, random draws come from a scripted queue, and sounds, shakes, busy
 * counts and area-point requests are kept for later checks. The public fields are the knobs:
 * setting them before an effect runs decides what the field answers.
 */
#pragma once

// A battle without a game for effects: units placed by hand, and a field that
// records every hit, answers the queries over those units and draws a
// scripted random stream. Free of the test framework, so fuzz targets share it.

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/BattleUnit.h"
#include "data/SkillTable.h"
#include "effects/EffectField.h"
#include "graphics/CharaDef.h"
#include "state/GameData.h"
#include "state/StateServices.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorn2::test {

class EffectBattleHost : public BattleHost {
public:
    double Now() override { return 0.0; }
    void UpdateTriggers() override {}
    GameData& Game() override { return game; }
    StateServices& Services() override { return services; }
    const SkillTable& Skills() override { return skills; }
    bool FindCharaDef(const std::string&, RefPtr<CharaDef>&) override { return false; }
    bool HasBlockingWindow() override { return false; }
    void SendToPatyHp(int) override {}
    bool ShowUnitStatus(WindowUnit&) override { return false; }
    void PlaySound(std::string_view) override {}

    StateServices services;
    // Constructed with a pointer to services, which is declared first and so is built before game.
    GameData game{&services};
    SkillTable skills;
};

// A unit standing where the test puts it, with the HP and side it is given.
class PlacedUnit : public BattleUnit {
public:
    // Both current and maximum HP take the given value, so the unit starts at full health.
    PlacedUnit(Battle& battle, int side, const Vec3& at, float hp = 100.0f) : BattleUnit(battle)
    {
        sideIndex = side;
        position = at;
        stats.now[StatHp] = stats.max[StatHp] = hp;
    }
    // Changes only the current HP; the maximum keeps its value.
    void SetHp(float hp) { stats.now[StatHp] = hp; }
    void SetHeight(float value) { height = value; }
    // A size of 0 makes the reach test the bare radius.
    void SetSize(float value) { size = value; }
    void SetChara(const RefPtr<CharaDef>& definition) { chara = definition; }
};

struct RecordedHit {
    HitKind kind;
    int attacker;
    int target;
    float power;
    Vec3 knock;
    float shake;
};

class FakeEffectField : public EffectField {
public:
    double Time() const override { return time; }
    // Hands out the scripted draws in order, then 0 once the queue is empty.
    int Random() override
    {
        if (randoms.empty())
            return 0;
        const int value = randoms.front();
        randoms.pop_front();
        return value;
    }
    // Dead units (HP 0 or less) are always skipped; OtherSides drops the given side, OwnSide keeps
    // only it, and any other filter keeps both before the reach test.
    void CollectUnitsInRange(std::vector<BattleUnit*>& found, const Vec3& point, float radius, int side,
                             SideFilter filter) override
    {
        found.clear();
        for (BattleUnit* unit : units) {
            const bool sameSide = unit->SideIndexValue() == side;
            if (unit->Hp() <= 0.0f || (filter == SideFilter::OtherSides && sameSide) ||
                (filter == SideFilter::OwnSide && !sameSide))
                continue;
            if (unit->InReach(point, radius))
                found.push_back(unit);
        }
    }
    // Unlike the range query, this keeps dead units; each raw pointer is wrapped in a RefPtr.
    void CollectEnemies(std::vector<RefPtr<BattleUnit>>& found, int side) override
    {
        found.clear();
        for (BattleUnit* unit : units)
            if (unit->SideIndexValue() != side)
                found.push_back(RefPtr<BattleUnit>(unit));
    }
    // Returns the first match in unit-list order, so the pick is never random here.
    BattleUnit* PickRandomEnemyInRange(const Vec3& point, float radius, int side) override
    {
        std::vector<BattleUnit*> found;
        CollectUnitsInRange(found, point, radius, side, SideFilter::OtherSides);
        return found.empty() ? nullptr : found.front();
    }
    // Compares squared distances; on a tie the earlier unit in the list stays.
    BattleUnit* NearestEnemyAt(const Vec3& point, int side) override
    {
        BattleUnit* nearest = nullptr;
        for (BattleUnit* unit : units)
            if (unit->Hp() > 0.0f && unit->SideIndexValue() != side &&
                (!nearest || unit->Position().DistanceSq(point) < nearest->Position().DistanceSq(point)))
                nearest = unit;
        return nearest;
    }
    BattleUnit* NearestEnemyOf(BattleUnit& unit) override
    {
        return NearestEnemyAt(unit.Position(), unit.SideIndexValue());
    }
    float BestFacing(BattleUnit&, float, float, float) override { return bestFacing; }
    // Records every offset asked for; returns the aim as given unless landAtOffset moves it the
    // full offset along +y.
    Vec3 FindBestAreaPoint(const Vec3& aim, float, float offset, int, float) override
    {
        areaOffsets.push_back(offset);
        return landAtOffset ? aim + Vec3{0.0f, offset, 0.0f} : aim;
    }
    float WeaponReach(BattleUnit&) override { return weaponReach; }
    float HeightAt(float x, float y) override { return ground ? ground(x, y) : 0.0f; }
    // Recorded even when the target evades.
    bool Hit(HitKind kind, BattleUnit& attacker, BattleUnit& target, float power, const Vec3& knock,
             float shake) override
    {
        // Recorded before onHit runs, so a hook that clears the battle still leaves this hit in
        // the record; the hit lands unless the target's id is in evaders.
        hits.push_back({kind, attacker.Id(), target.Id(), power, knock, shake});
        if (onHit)
            onHit();
        return !evaders.contains(target.Id());
    }
    // Deltas add up per unit id; a unit never touched has no entry.
    void AddBusy(BattleUnit& unit, int delta) override { busy[unit.Id()] += delta; }
    int32_t ModelId(const std::string&) override { return 0; }
    RefPtr<PolyModel> Model(int32_t) override { return nullptr; }
    // Unknown names answer -1.
    int32_t SoundId(const std::string& name) override
    {
        const auto known = soundIds.find(name);
        return known == soundIds.end() ? -1 : known->second;
    }
    void PlaySound(int32_t id, const Vec3&) override { playedSounds.push_back(id); }
    // Only the latest shake is kept.
    void ShakeDisplay(float strength, double milliseconds) override
    {
        shakeStrength = strength;
        shakeMs = milliseconds;
    }

    int HitsOn(int unitId) const
    {
        int count = 0;
        for (const RecordedHit& hit : hits)
            count += hit.target == unitId ? 1 : 0;
        return count;
    }

    double time = 0.0;
    std::deque<int> randoms;
    std::vector<BattleUnit*> units;
    std::vector<RecordedHit> hits;
    // Runs after every recorded hit, when set.
    std::function<void()> onHit;
    std::set<int> evaders; // ids of units that evade every hit
    std::function<float(float, float)> ground; // flat at 0 when unset
    std::map<int, int> busy;
    std::vector<float> areaOffsets;
    bool landAtOffset = false; // the best area point lies the full offset away, along +y
    // Sounds the field knows by name, and the ids played.
    std::map<std::string, int32_t> soundIds;
    std::vector<int32_t> playedSounds;
    float bestFacing = 0.0f;
    float weaponReach = 0.0f;
    float shakeStrength = 0.0f;
    double shakeMs = 0.0;
};

} // namespace vorn2::test
