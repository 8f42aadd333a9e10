// The unit classes: stats of a member, its place on the field, its steps.

#include "battle/BattleUnit.h"

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/BattleSides.h"
#include "data/JobTable.h"
#include "data/PasonTable.h"
#include "graphics/Canvas.h"
#include "graphics/CharaDef.h"
#include "graphics/Display.h"
#include "graphics/Quad.h"
#include "graphics/SpriteQuad.h"
#include "graphics/StateGuards.h"
#include "graphics/TransformSaver.h"
#include "state/GameData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

namespace vorn2 {

namespace {

// Shared by every FieldUnit: the constructor takes fetch_add(1) + 1, so the first unit gets id 1
// and units built at the same time still get distinct ids.
std::atomic<int> unitCounter{0};

constexpr int MaxKills = 999999;
// The least maximum HP a unit joins with.
constexpr float MinMaxHp = 1.0f;

} // namespace

// --- UnitBase ----------------------------------------------------------------

void UnitBase::SetStats(const MemberRecord& record, const StatTables& tables)
{
    stats.SetStats(record, tables);
}

void UnitBase::SetStatsRelative(const MemberRecord& record, const MemberRecord& leaderRecord, float factor,
                                const StatTables& tables)
{
    stats.SetStatsRelative(record, leaderRecord, factor, tables);
}

// The count lives in the record, so it is what StoreToRoster writes back. It is capped at
// MaxKills: a unit at 999999 stays at 999999 and never overflows.
int UnitBase::AddKill()
{
    int32_t& kill = stats.info.record.kill;
    kill = std::min(kill + 1, MaxKills);
    return kill;
}

float UnitBase::AddHp(float delta)
{
    return AddToStat(StatHp, delta);
}

float UnitBase::AddMp(float delta)
{
    return AddToStat(StatMp, delta);
}

// std::clamp passes a NaN through unchanged, so the NaN check must come after it. A negative
// maximum gives a ceiling of 0. Example: now 10, max 50: delta -15 gives 0 and delta +100 gives
// 50. changeCount moves only when the stored value really changes.
float UnitBase::AddToStat(int index, float delta)
{
    float& now = stats.now[index];
    const float value = std::clamp(now + delta, 0.0f, std::max(stats.max[index], 0.0f));
    const float kept = std::isnan(value) ? 0.0f : value;
    if (kept != now)
        ++changeCount;
    now = kept;
    return now;
}

// Appends to the list without clearing it, person's entries first, then the job's. A missing
// person or job is skipped, and the return value counts only what this call added.
int UnitBase::GetDefaultWeapons(std::vector<int32_t>& list) const
{
    int count = 0;
    const std::vector<int16_t>* sources[] = {stats.info.pason ? &stats.info.pason->defwep : nullptr,
                                             stats.info.job ? &stats.info.job->defwep : nullptr};
    for (const std::vector<int16_t>* source : sources) {
        if (!source)
            continue;
        for (int16_t item : *source) {
            list.push_back(item);
            ++count;
        }
    }
    return count;
}

std::string UnitBase::PersonName() const
{
    return std::string(stats.info.record.PasonName());
}

// Always succeeds: it reads the values straight from the stats.
bool UnitBase::Status(StatusValues& values) const
{
    values = ReadStatusValues(stats);
    return true;
}

// The old definition is dropped first, so a failed lookup leaves no character at all. Size and
// height then keep their earlier values, which start at 32.
void UnitBase::LoadChara(Battle& battle)
{
    chara.Reset();
    if (battle.Host().FindCharaDef(stats.info.GetCharaName(), chara) && chara) {
        size = chara->Size();
        height = chara->Hight();
    }
}

// --- FieldUnit ---------------------------------------------------------------

FieldUnit::FieldUnit(Battle& battle) : id(unitCounter.fetch_add(1) + 1), battle(battle) {}

// Setting the counter to 0 makes the next unit built get id 1.
void FieldUnit::ResetIdCounterForTests()
{
    unitCounter = 0;
}

// std::fmod keeps the sign of the angle, so negative results are moved up by a full turn. Example:
// -0.5 gives 1.5, and 4.5 gives 0.5, in half-turns.
bool FieldUnit::SetFacing(float angle)
{
    const float reduced = std::fmod(angle, 2.0f);
    facing = reduced < 0.0f ? reduced + 2.0f : reduced;
    return true;
}

// The leader flag is set for the first member of a leaderless party or for the party's own leader;
// this method never clears it. With a null party the unit keeps its side index.
void FieldUnit::SetPaty(BattlePaty* party)
{
    paty = party;
    if (!party)
        return;
    if (!party->Leader() || party->Leader() == this)
        leader = true;
    sideIndex = party->SideIndexValue();
}

// SetPaty runs first, so the leader flag and side are in place before the stats are built. A unit
// that is its own leader passes no leader stats, so its own abilities apply.
HRESULT FieldUnit::JoinPaty(BattlePaty* party, const MemberRecord& record)
{
    SetPaty(party);
    player = party && party->IsUser();
    BattleUnit* partyLeader = party ? party->Leader() : nullptr;
    const UnitStats* leaderStats = partyLeader && partyLeader != this ? &partyLeader->Stats() : nullptr;
    stats.Join(record, leaderStats, battle.Tables());
    // Data that give no maximum HP (negative stats) would make a unit that
    // never counts, never falls and never leaves.
    if (!(stats.max[StatHp] >= MinMaxHp)) {
        // The negated test also catches a NaN maximum. Current HP is set too, so the unit starts
        // full.
        stats.max[StatHp] = MinMaxHp;
        stats.now[StatHp] = MinMaxHp;
    }
    LoadChara(battle);
    if (stats.info.job) {
        battleType = stats.info.job->battle;
        weaponSwitchRate = stats.info.job->weprnd;
    }
    // Escape HP follows the new maximum. Example: a ratio of 0.25 and max HP 200 give 50. Without
    // a party the previous value stays.
    if (party)
        escapeHp = party->EscapeRatio() * stats.max[StatHp];
    return S_OK;
}

// The record is stored before the party is dropped.
bool FieldUnit::Leave()
{
    StoreToRoster();
    SetPaty(nullptr);
    return true;
}

// Only player units write back; every other unit returns false.
bool FieldUnit::StoreToRoster()
{
    if (!player)
        return false;
    return battle.Host().Game().StoreMember(stats.info.record);
}

// The record is copied first, so the join does not read from the stats it is rebuilding. HP and MP
// are kept but capped at the new maxima: 120 HP against a new maximum of 100 gives 100.
HRESULT FieldUnit::Reload()
{
    const float hp = stats.now[StatHp];
    const float mp = stats.now[StatMp];
    const MemberRecord record = stats.info.record;
    HRESULT result = JoinPaty(paty.Get(), record);
    stats.now[StatHp] = std::min(hp, stats.max[StatHp]);
    stats.now[StatMp] = std::min(mp, stats.max[StatMp]);
    return result;
}

// A unit already at zero HP keeps its MP; only a living unit loses both.
bool FieldUnit::Kill()
{
    removed = true;
    if (stats.now[StatHp] > 0.0f) {
        stats.now[StatHp] = 0.0f;
        stats.now[StatMp] = 0.0f;
    }
    return true;
}

// A higher point lengthens the range by two thirds of the height difference, and half the unit's
// size is added. Example: range 10, point 6 higher, size 32: r = 14 and reach = 30.
bool FieldUnit::InReach(const Vec3& point, float range) const
{
    float r = range;
    if (point.z > position.z)
        r += (point.z - position.z) * 2.0f / 3.0f;
    const float reach = r + size / 2.0f;
    // A reach of nothing or less covers no point, however far it is squared.
    return reach > 0.0f && position.DistanceSq(point) <= reach * reach;
}

Vec3 FieldUnit::HeadPosition(Display& display) const
{
    return display.WorldToScreenOffset({0.0f, -height, 0.0f}, position);
}

// Taking min and max keeps left <= right and top <= bottom even if the projection flips an axis.
Rect FieldUnit::ScreenRect(Display& display) const
{
    const Vec3 a = display.WorldToScreenOffset({-size / 2.0f, -height, 0.0f}, position);
    const Vec3 b = display.WorldToScreenOffset({size / 2.0f, 0.0f, 0.0f}, position);
    return {TruncateToInt(std::min(a.x, b.x)), TruncateToInt(std::min(a.y, b.y)), TruncateToInt(std::max(a.x, b.x)),
            TruncateToInt(std::max(a.y, b.y))};
}

// The override is cleared before the checks, so a rejected pose still drops an earlier one.
bool FieldUnit::SetPose(int32_t actionId, float angle, int32_t ms)
{
    ClearPose();
    if (actionId <= 0 || !chara)
        return false;
    poseOverride = {actionId, angle, ms};
    return true;
}

BattleHost& FieldUnit::Host() const
{
    return battle.Host();
}

EffectSystem& FieldUnit::Effects() const
{
    return battle.Effects();
}

// Example: cost 20 with mag_force 0.5 costs 10; with only 8 MP it returns false and nothing is
// spent. A NaN cost is also charged as nothing. changeCount moves even on a zero charge.
bool FieldUnit::SpendMp(float cost)
{
    float paid = cost * Leads().magForce;
    // A cost below nothing (or none at all) is charged as nothing: spending
    // never gives MP.
    if (!(paid > 0.0f))
        paid = 0.0f;
    if (paid > stats.now[StatMp])
        return false;
    stats.now[StatMp] -= paid;
    ++changeCount;
    return true;
}

// Example: 3 combos with a combo setting of 0.1 give a factor of 1.3.
float FieldUnit::ComboFactor() const
{
    return static_cast<float>(comboCount) * BattleSettings().combo + 1.0f;
}

float FieldUnit::FaceToward(const FieldUnit* unit)
{
    if (unit)
        SetFacing(position.AngleTo(unit->Position()));
    return facing;
}

// Example: a ratio of 0.25 and max HP 200 mean 50 HP is overdrive and 51 is not. A resting unit,
// or one staggered out of rest, never glows.
bool FieldUnit::IsOverdrive() const
{
    const float hp = stats.now[StatHp];
    if (hp <= 0.0f || hp > Passive().overdriveRatio * stats.max[StatHp])
        return false;
    return actionState != StateRest && !(actionState == StateStagger && previousState == StateRest);
}

bool FieldUnit::PlaySlotSound(int slot)
{
    ActionSounds* sounds = battle.Host().Sounds();
    return chara && sounds && chara->PlaySlotSound(*sounds, slot, position);
}

bool FieldUnit::PlayActionSound(int32_t action)
{
    ActionSounds* sounds = battle.Host().Sounds();
    return chara && sounds && chara->PlayActionSound(*sounds, action, position);
}

bool FieldUnit::HasAction(int32_t action) const
{
    return chara && chara->HasAction(action);
}

// ClearPose marks the override as unused by setting its action to -1.
UnitPose FieldUnit::CurrentPose() const
{
    return poseOverride.action >= 0 ? poseOverride : AnimatedPose();
}

UnitPose FieldUnit::AnimatedPose() const
{
    return {chara ? chara->SlotAction(actionState) : -1, facing, stateTimer};
}

const CharaTime* FieldUnit::Pose() const
{
    if (!chara)
        return nullptr;
    const UnitPose pose = CurrentPose();
    // The time is cast to unsigned; the frame comes from the definition by reference.
    return &chara->GetFrame(pose.action, pose.facing, static_cast<uint32_t>(pose.time));
}

// --- drawing -------------------------------------------------------------------

namespace {

// An overdriven unit's frame is added to this colour: it glows yellow.
GfxMaterial OverdriveGlow()
{
    const GfxColour glow{0.3f, 0.3f, 0.0f, 1.0f};
    return GfxMaterial{glow, glow, glow, glow, 100.0f};
}

// Depth-bias steps between the parts of one frame: few parts get wide
// steps, and all of them fit in the bias range of 0..16.
uint32_t LayerStep(size_t parts)
{
    // Example: 5 parts get biases 0, 4, ... 16. With 8 parts the step is 2, so the last bias is
    // 14. From 16 parts on the step is 1.
    if (parts < 6)
        return 4;
    if (parts < 16)
        return static_cast<uint32_t>(16 / parts);
    return 1;
}

// The weapon image placed as the frame's weapon part says: mirrored by a
// negative width or height, turned by its angle about the origin, moved by its offset.
void PlaceWeaponImage(const Plane& part, GfxVertexPosUv (&corners)[4])
{
    // Subtracting x0 + x1 from every x maps the span [l, r] onto [-r, -l]. Together with swapping
    // u, this mirrors the image about x = 0. Example: [2, 10] becomes [-10, -2].
    if (part.w < 0) {
        const float shift = corners[0].x + corners[1].x;
        for (GfxVertexPosUv& corner : corners)
            corner.x -= shift;
        std::swap(corners[0].u, corners[1].u);
        std::swap(corners[2].u, corners[3].u);
    }
    if (part.h < 0) {
        const float shift = corners[0].y + corners[3].y;
        for (GfxVertexPosUv& corner : corners)
            corner.y -= shift;
        std::swap(corners[0].v, corners[2].v);
        std::swap(corners[1].v, corners[3].v);
    }
    // One wrap brings the angle into [0, 2) half-turns. Example: a = 0.5 gives c = 0 and s = 1, so
    // (x, y) becomes (-y, x) before the offset is added.
    float a = part.a;
    if (a < 0.0f)
        a += 2.0f;
    if (a >= 2.0f)
        a -= 2.0f;
    const double turn = static_cast<double>(a) * M_PI;
    const float c = static_cast<float>(std::cos(turn));
    const float s = static_cast<float>(std::sin(turn));
    for (GfxVertexPosUv& corner : corners) {
        const float x = corner.x;
        const float y = corner.y;
        corner.x = x * c - y * s + static_cast<float>(part.px);
        corner.y = y * c + x * s + static_cast<float>(part.py);
    }
}

} // namespace

// A removed unit returns 1 (S_FALSE), which is a success code that draws nothing. The shadow lies
// hover units below the figure, on the ground. Pose() cannot be null here because chara was
// checked.
HRESULT FieldUnit::Draw(Display& display, const Matrix& transform)
{
    if (!chara)
        return E_FAIL;
    if (removed)
        return 1;
    if (hover > 0.0f)
        battle.DrawShadow(display, {position.x, position.y, position.z - hover});
    return DrawPose(display, *Pose(), transform);
}

HRESULT FieldUnit::DrawPose(Display& display, const CharaTime& frame, const Matrix& transform)
{
    GfxDevice* device = display.Device();
    // The guards restore the colour operation and the material when the function returns,
    // whichever path it takes.
    if (!device || !IsOverdrive())
        return DrawSprite(display, frame, position, transform);
    TextureStageGuard colourOp(*device, 0, GfxStageState::ColourOp);
    MaterialGuard material(*device);
    colourOp.Set(GfxOpAdd);
    device->SetMaterial(OverdriveGlow());
    return DrawSprite(display, frame, position, transform);
}

HRESULT FieldUnit::DrawSprite(Display& display, const CharaTime& frame, const Vec3& at, const Matrix& transform)
{
    GfxDevice* device = display.Device();
    if (!device)
        return E_FAIL;
    const Vec3 placed = transform.TransformCoord(at);
    // The 1.5 margin past the [-1, 1] view keeps figures that stand partly inside the view. An
    // empty frame draws nothing and counts as success.
    if (frame.entries.empty() || placed.z < display.Viewport().minZ || placed.x < -1.5f || placed.x > 1.5f ||
        placed.y < -1.5f || placed.y > 1.5f)
        return S_OK;
    TransformSaver world(*device, GfxTransform::World);
    TransformSaver projected(*device, GfxTransform::Projection);
    RenderStateGuard layer(*device, GfxRenderState::DepthBias);
    // The world, projection and depth-bias guards restore the device state on every return.
    world.Set(ToGfxMatrix(display.Tilt() * Matrix::Translation(at.x, at.y, at.z) * ToMatrix(world.Saved())));
    // The depth of each pixel follows its height on the screen, as if the
    // flat figure stood upright under the tilted camera.
    const float lean = (display.Angle() - 90.0f) / 90.0f / 3.0f;
    Matrix upright;
    upright.m[1][2] = lean;
    // This offset makes the depth change zero at the unit's own screen height, so its ground point
    // keeps its depth.
    upright.m[3][2] = -lean * placed.y;
    const Matrix projection = ToMatrix(projected.Saved()) * upright;
    projected.Set(ToGfxMatrix(projection));
    const uint32_t step = LayerStep(frame.entries.size());
    HRESULT result = S_OK;
    // The loop stops at the first part that fails. Without depth-bias support, each part is
    // shifted instead by part × DepthStep in the projection.
    for (size_t part = 0; part < frame.entries.size() && SUCCEEDED(result); ++part) {
        if (display.ZBiasSupported())
            device->SetRenderState(GfxRenderState::DepthBias, static_cast<uint32_t>(part) * step);
        else
            projected.Set(ToGfxMatrix(
                projection * Matrix::Translation(0.0f, 0.0f, static_cast<float>(part) * display.DepthStep())));
        result = DrawPart(*device, frame.entries[part]);
    }
    return result;
}

HRESULT FieldUnit::DrawPart(GfxDevice& device, const PlaneEntry& entry) const
{
    GfxVertexPosUv corners[4];
    // A plain part is its own quad, drawn as a fan of two triangles. An attached part shows the
    // weapon image, and no image means nothing is drawn.
    if (!entry.attach) {
        const SpriteQuad& quad = *entry.GetQuad();
        for (int i = 0; i < 4; ++i)
            corners[i] = {quad.corners[i].x, quad.corners[i].y, quad.corners[i].z, quad.corners[i].u,
                          quad.corners[i].v};
        device.SetTexture(0, quad.texture);
        return GfxResultCode(device.DrawPrimitiveUp(GfxPrimitive::TriangleFan, GfxVertexLayout::PosUv, corners, 2));
    }
    Quad weapon;
    if (!GetWeaponImage(weapon))
        return S_OK;
    std::copy(std::begin(weapon.corners), std::end(weapon.corners), corners);
    PlaceWeaponImage(entry.plane, corners);
    // The weapon is never hidden by depth.
    RenderStateGuard depthTest(device, GfxRenderState::ZFunc);
    device.SetRenderState(GfxRenderState::ZFunc, GfxCompareAlways);
    device.SetTexture(0, weapon.texture);
    return GfxResultCode(device.DrawPrimitiveUp(GfxPrimitive::TriangleFan, GfxVertexLayout::PosUv, corners, 2));
}

// --- BattleUnit --------------------------------------------------------------

BattleUnit::BattleUnit(Battle& battle)
    : FieldUnit(battle), targets(*this, battle), weapons(*this, battle), move(*this, battle), program(id),
      ai(*this, battle)
{
}

// The program is taken only while the unit has none, so Reload and later joins keep it. The AI
// kind, speed, skill list and cached special flag are rebuilt on every join.
HRESULT BattleUnit::JoinPaty(BattlePaty* party, const MemberRecord& record)
{
    HRESULT result = FieldUnit::JoinPaty(party, record);
    if (SUCCEEDED(result) && !program.HasProgram())
        TakeProgram();
    if (party)
        ai.SetKind(party->Tactics());
    move.SetSpeed(Leads().spdForm * record.mov);
    weapons.BuildSkillList();
    hasSpecial = HasSpecial();
    return result;
}

// Kill runs before the targets are cleared and the record is stored, so the stored record has the
// unit's final state.
bool BattleUnit::Leave()
{
    Kill();
    targets.Clear();
    return FieldUnit::Leave();
}

// Fails when there is no icon or the icon has no texture; otherwise the corners and texture are
// copied.
bool BattleUnit::GetWeaponImage(Quad& image) const
{
    const SpriteQuad* icon = weapons.Icon();
    if (!icon || !icon->texture)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QuadVertex& corner = icon->corners[i];
        image.corners[i] = {corner.x, corner.y, corner.z, corner.u, corner.v};
    }
    image.texture = icon->texture;
    return true;
}

UnitPose BattleUnit::AnimatedPose() const
{
    return {weapons.AttackAction(), facing, stateTimer};
}

// A dead unit, or one with no attack skills, has no special. Otherwise the answer is true while
// any attack skill has not yet been used as a special.
bool BattleUnit::HasSpecial() const
{
    if (Hp() <= 0.0f)
        return false;
    const SkillMap& attacks = stats.skills.Attacks();
    for (int n = 0; n < attacks.Count(); ++n) {
        if (!IsSpecialUsed(attacks.GetNth(n).id))
            return true;
    }
    return false;
}

// Returns the unit itself when it has no party or the party has no leader.
BattleUnit* BattleUnit::GetLeader()
{
    BattleUnit* partyLeader = paty ? paty->Leader() : nullptr;
    return partyLeader ? partyLeader : this;
}

// A unit that is not removed is never gone. A removed leader whose party still has living members
// stays; without a party, a removed leader is gone.
bool IsUnitGone(const FieldUnit& unit)
{
    if (!unit.IsRemoved())
        return false;
    const BattlePaty* party = unit.Paty();
    return !(unit.IsLeader() && party && party->Alive() > 0);
}

} // namespace vorn2
