// The root effect: starts, the one-hit-per-unit set, models and sounds.

#include "effects/Effect.h"

#include "base/Value.h"
#include "battle/BattleUnit.h"
#include "effects/EffectManager.h"
#include "graphics/Display.h"
#include "graphics/PolyModel.h"
#include "graphics/StateGuards.h"

#include <cmath>

namespace vorn2 {
namespace {

// A model whose top and bottom lie this close is flat.
constexpr float FlatExtent = 0.01f;

Vec3 UnitMiddle(const BattleUnit& unit)
{
    Vec3 middle = unit.Position();
    middle.z += unit.Height() * 0.5f;
    return middle;
}

} // namespace

Effect::Effect(EffectManager& manager) : manager(manager) {}

// Gives back any busy hold still taken, so the owner's count is restored whenever the effect goes.
Effect::~Effect() { DropBusyHold(); }

bool Effect::Tick()
{
    // A life of 3 gives true, true, then OnEnd and false; a life of 0 or less ends on the first
    // step.
    --life;
    if (life > 0)
        return true;
    OnEnd();
    return false;
}

int32_t Effect::StepsToCover(float distance, float perStep)
{
    // A distance of 20 at 6 a step gives trunc(3.33) + 1 = 4; an exact 18 also gives 4.
    return CountFromReal(std::trunc(distance / perStep) + 1.0);
}

void Effect::Draw(Display&) {}

bool Effect::LoadResources() { return true; }

bool Effect::SetParam(const SkillLevel& level)
{
    // A pow of zero or less keeps the current power, which is 1 by default.
    if (level.pow > 0.0f)
        power = level.pow;
    return true;
}

bool Effect::StartAt(BattleUnit* unit)
{
    if (!unit)
        return false;
    // Both points are the unit's position at its base, not the middle used by StartFromTo.
    return Launch(unit, unit->Position(), unit->Position());
}

bool Effect::StartFromTo(BattleUnit* from, BattleUnit* to)
{
    if (!from || !to)
        return false;
    return Launch(from, UnitMiddle(*from), UnitMiddle(*to));
}

bool Effect::Launch(BattleUnit*, const Vec3&, const Vec3&) { return false; }

void Effect::OnEnd() {}

bool Effect::MarkHit(const BattleUnit* unit)
{
    if (!unit)
        return false;
    // Keyed by Id, so one unit is recognised across every hit pass.
    return hitUnits.insert(unit->Id()).second;
}

bool Effect::SetModel(int32_t id)
{
    if (id <= 0)
        return false;
    model = Field().Model(id);
    if (!model)
        return false;
    const float extent = model->Top() - model->Bottom();
    // Flat when top and bottom are within 0.01 either way; flat models draw without the material
    // and state setup.
    flatModel = extent > -FlatExtent && extent < FlatExtent;
    return true;
}

int32_t Effect::ModelIdByName(const std::string& name) { return Field().ModelId(name); }

int32_t Effect::SoundIdByName(const std::string& name) { return Field().SoundId(name); }

void Effect::PlaySoundAt(int32_t id, const Vec3& position)
{
    if (id > 0)
        Field().PlaySound(id, position);
}

void Effect::TakeOwner(BattleUnit* unit)
{
    // The hold goes through the owner it was taken on, before that one is let go.
    DropBusyHold();
    owner = unit;
}

void Effect::HoldOwnerBusy()
{
    // Dropping first keeps a repeated call from adding a second count.
    DropBusyHold();
    if (!owner)
        return;
    Field().AddBusy(*owner, 1);
    busyHold = true;
}

void Effect::DropBusyHold()
{
    if (busyHold && owner)
        Field().AddBusy(*owner, -1);
    // Cleared even without an owner, so a later TakeOwner cannot release a hold on the new unit.
    busyHold = false;
}

void Effect::DrawModel(Display& display, const Matrix& world)
{
    GfxDevice* device = display.Device();
    if (!model || !device)
        return;
    if (flatModel) {
        model->DrawWithMatrix(*device, world);
        return;
    }
    // Solid models get the display's material, depth testing, counterclockwise culling and
    // normalised normals, each set through a guard held until the draw returns.
    MaterialGuard material(*device);
    device->SetMaterial(display.Material());
    RenderStateGuard depth(*device, GfxRenderState::ZEnable);
    depth.Set(1);
    RenderStateGuard cull(*device, GfxRenderState::CullMode);
    cull.Set(GfxCullCounterClockwise);
    RenderStateGuard normalize(*device, GfxRenderState::NormalizeNormals);
    normalize.Set(1);
    model->DrawWithMatrix(*device, world);
}

EffectField& Effect::Field() { return manager.Field(); }

} // namespace vorn2
