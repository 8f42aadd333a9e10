// The phantom dash.

#include "effects/PhantomDash.h"

#include "battle/Battle.h"
#include "battle/BattleUnit.h"
#include "graphics/CharaDef.h"
#include "graphics/Display.h"
#include "graphics/StateGuards.h"
#include "graphics/View.h"

#include <algorithm>

namespace vorn2 {
namespace {

// An alpha of 0.75 makes the phantom see-through. The same colour fills all four slots of the
// material, so light does not change its look.
constexpr GfxColour PhantomBlue{0.25f, 0.25f, 1.0f, 0.75f};
constexpr GfxMaterial PhantomLook{PhantomBlue, PhantomBlue, PhantomBlue, PhantomBlue, 0.0f};

// A far target is struck later: 5 ms a unit beyond the first 70.
constexpr float DelayPerUnit = 5.0f;
constexpr float DelayHeadStart = 350.0f;
// Just short of a full turn, so the side is always inside [0, 2).
constexpr float SideRange = 1.999f;
constexpr float RandomMax = 32767.0f;
// The phantom crosses twice its distance from the target: to the far side.
constexpr float DashCrossing = -2.0f;
// This is the length of the knock the strike gives, along the dash direction.
constexpr float StrikeKnock = 3.0f;

} // namespace

BlinkBitEffect::BlinkBitEffect(EffectManager& manager) : ShotEffect(manager) {}

const GfxMaterial& BlinkBitEffect::PhantomMaterial() { return PhantomLook; }

// The owner and the target are stored before the character checks. A start that fails for want of
// a character or an animation still has them set.
bool BlinkBitEffect::StartFromTo(BattleUnit* from, BattleUnit* to)
{
    if (!from || !to)
        return false;
    targetUnit = to;
    TakeOwner(from);
    const CharaDef* chara = from->Chara();
    if (!chara)
        return false;
    // A random value of 32767 gives the largest side, 1.999. The angle is in the half-turns
    // RotateXY takes, so the phantom may stand anywhere around the target.
    dashAngle = static_cast<float>(Field().Random()) * SideRange / RandomMax;
    pos = target = to->Position();
    // At 100 units apart the delay is 100 × 5 − 350 = 150 ms. At 60 units it is 300 − 350, which
    // is clamped to 0.
    dashDelay = std::max(0.0f, pos.Distance(from->Position()) * DelayPerUnit - DelayHeadStart);
    startTime = Field().Time();
    actionId = chara->SlotAction(DashSlot);
    // The dash lasts exactly as long as the owner's animation for this action and side. A length
    // of zero would make the velocity below divide by zero, so the start fails instead.
    dashDuration = static_cast<float>(chara->GetDirectionInfo(actionId, dashAngle).length);
    if (dashDuration <= 0.0f)
        return false;
    Vec3 side{0.0f, chara->Size(), 0.0f};
    side.RotateXY(dashAngle);
    pos = pos + side;
    // Each step moves side × step / duration × −2. For example, with 20 ms steps and a 400 ms
    // animation, 20 steps of −0.1 × side carry the phantom from one side of the target to the
    // mirrored point.
    velocity = side * (static_cast<float>(Battle::StepMilliseconds) / dashDuration * DashCrossing);
    return true;
}

double BlinkBitEffect::DashTime() { return Field().Time() - startTime - dashDelay; }

bool BlinkBitEffect::Tick()
{
    const double t = DashTime();
    // Shifting both the position and the reference point by the target's movement keeps the
    // phantom's offset from the target.
    if (t < 0.0) {
        // Waiting beside the target: keep to it as it moves.
        if (targetUnit) {
            pos = pos + (targetUnit->Position() - target);
            target = targetUnit->Position();
        }
        return true;
    }
    pos = pos + velocity;
    if (t >= dashDuration)
        return false;
    // At half the duration the phantom has crossed the target's centre. Clearing targetUnit makes
    // this strike happen once and ends the tracking.
    if (targetUnit && t >= dashDuration * 0.5) {
        OnEnd();
        targetUnit = nullptr;
    }
    return true;
}

void BlinkBitEffect::OnEnd()
{
    if (!owner || !targetUnit)
        return;
    knockVec = velocity;
    knockVec.SetLength(StrikeKnock);
    Field().Hit(HitKind::Physical, *owner, *targetUnit, power, knockVec, shake);
}

void BlinkBitEffect::Draw(Display& display)
{
    const double t = DashTime();
    GfxDevice* device = display.Device();
    // Nothing is drawn while the phantom waits, after the dash, or once the owner has fallen.
    if (t < 0.0 || t >= dashDuration || !owner || owner->Hp() <= 0.0f || !owner->Chara() || !device)
        return;
    const Matrix transform = WorldViewProjection(*device);
    MaterialGuard material(*device);
    device->SetMaterial(PhantomLook);
    // The frame is picked by milliseconds into the dash, so the animation and the movement end
    // together.
    const CharaTime& frame = owner->Chara()->GetFrame(actionId, dashAngle, static_cast<uint32_t>(t));
    owner->DrawSprite(display, frame, pos, transform);
}

} // namespace vorn2
