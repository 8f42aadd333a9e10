#pragma once

// The effects' field in the running game: the battle's units, queries and
// hit resolution, the model cache, the sound effects and the display.

#include "effects/EffectField.h"

#include <map>
#include <string>
#include <vector>

namespace vorn2 {

class ActionSounds;
class Battle;
class Display;
class PolyCache;

// A model name that stays inside the model folder: not empty, without path
// separators or "..".
bool IsPlainModelName(const std::string& name);

class BattleEffectField : public EffectField {
public:
    BattleEffectField(Battle& battle, PolyCache& models, ActionSounds& sounds, Display& display);

    double Time() const override;
    int Random() override;
    void CollectUnitsInRange(std::vector<BattleUnit*>& units, const Vec3& point, float radius, int side,
                             SideFilter filter) override;
    void CollectEnemies(std::vector<RefPtr<BattleUnit>>& units, int side) override;
    BattleUnit* PickRandomEnemyInRange(const Vec3& point, float radius, int side) override;
    BattleUnit* NearestEnemyAt(const Vec3& point, int side) override;
    BattleUnit* NearestEnemyOf(BattleUnit& unit) override;
    float BestFacing(BattleUnit& unit, float range, float sector, float halfWidth) override;
    Vec3 FindBestAreaPoint(const Vec3& aim, float radius, float offset, int side, float facing) override;
    float WeaponReach(BattleUnit& unit) override;
    float HeightAt(float x, float y) override;
    bool Hit(HitKind kind, BattleUnit& attacker, BattleUnit& target, float power, const Vec3& knock,
             float shake) override;
    void AddBusy(BattleUnit& unit, int delta) override;
    int32_t ModelId(const std::string& name) override;
    RefPtr<PolyModel> Model(int32_t id) override;
    int32_t SoundId(const std::string& name) override;
    void PlaySound(int32_t id, const Vec3& position) override;
    void ShakeDisplay(float strength, double milliseconds) override;

private:
    Battle& battle;
    PolyCache& models;
    ActionSounds& sounds;
    Display& display;
    std::map<std::string, int32_t> modelIds;
    std::map<std::string, int32_t> soundIds;
    // The holds effects keep on their owners' busy counts, by unit id.
    std::map<int, std::vector<CounterRef>> busyHolds;
};

} // namespace vorn2
