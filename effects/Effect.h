#pragma once

// The root of every effect an attack or skill puts on the field: its fields
// (power, shake, owner, position, aim, life, model), the start operations
// and the rule that an effect hits each unit at most once.

#include "base/Geometry.h"
#include "base/RefCounted.h"
#include "data/SkillTable.h"
#include "effects/EffectField.h"

#include <cstdint>
#include <set>
#include <string>

namespace vorn2 {

class BattleUnit;
class Display;
class EffectManager;
class PolyModel;

class Effect : public RefCounted {
public:
    explicit Effect(EffectManager& manager);
    ~Effect() override;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // One battle step; false once the effect has ended and is to be dropped.
    virtual bool Tick();
    virtual void Draw(Display& display);
    virtual bool LoadResources();
    virtual bool SetParam(const SkillLevel& level);
    virtual bool StartAt(BattleUnit* unit);
    // From the middle of one unit to the middle of the other.
    virtual bool StartFromTo(BattleUnit* from, BattleUnit* to);
    virtual bool Launch(BattleUnit* owner, const Vec3& from, const Vec3& to);
    virtual void OnEnd();
    // The current radius of effects that grow; 0 for the others.
    virtual float Radius() const { return 0.0f; }

    // What the effect is: its registry name, or the name of the spawn.
    const std::string& Name() const { return name; }
    // The registry name it was made under; empty for spawned helpers.
    const std::string& Kind() const { return kind; }
    void SetNames(const std::string& what, const std::string& registryName)
    {
        name = what;
        kind = registryName;
    }
    float Power() const { return power; }
    float Shake() const { return shake; }
    BattleUnit* Owner() const { return owner.Get(); }
    const Vec3& Position() const { return pos; }
    const Vec3& Target() const { return target; }
    int32_t Life() const { return life; }
    PolyModel* Model() const { return model.Get(); }
    bool IsFlatModel() const { return flatModel; }
    bool HoldsOwnerBusy() const { return busyHold; }
    const std::set<int32_t>& HitUnits() const { return hitUnits; }
    // True the first time the unit is marked; false without a unit.
    bool MarkHit(const BattleUnit* unit);

protected:
    // The life of a movement of perStep over the distance: the integer part
    // of distance / perStep steps, and the last one. A movement too slow to
    // count lasts the longest life there is.
    static int32_t StepsToCover(float distance, float perStep);
    // False for an id of 0 or less or one without a model.
    bool SetModel(int32_t id);
    int32_t ModelIdByName(const std::string& name);
    int32_t SoundIdByName(const std::string& name);
    void PlaySoundAt(int32_t id, const Vec3& position);
    // Holds the unit as owner, dropping a previous one and the busy hold
    // taken on it.
    void TakeOwner(BattleUnit* unit);
    // Raises the owner's busy count by one while the effect lives.
    void HoldOwnerBusy();
    void DropBusyHold();
    void DrawModel(Display& display, const Matrix& world);
    EffectField& Field();

    float power = 1.0f;
    float shake = 500.0f;
    std::set<int32_t> hitUnits;
    RefPtr<BattleUnit> owner;
    Vec3 pos;
    Vec3 target;
    int32_t life = 0;
    RefPtr<PolyModel> model;
    bool flatModel = true;
    bool busyHold = false;
    EffectManager& manager;
    std::string name;
    std::string kind;
};

} // namespace vorn2
