// The player's switches on the running battle.

#include "battle/BattleControl.h"

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "graphics/Display.h"
#include "graphics/StateGuards.h"
#include "platform/MouseEvent.h"
#include "state/GameData.h"
#include "terrain/LandServices.h"
#include "terrain/PathFinder.h"

namespace vorn2 {

namespace {

// Ground-plane squared distances of the command clicks.
constexpr float SameClickSq = 25.0f;
// The mouse must move more than 3 ground units (3² = 9) before the preview is planned again.
constexpr float PreviewMoveSq = 9.0f;
// With keepApart, preview points closer than 16 units (16² = 256) to a shown one are refused.
constexpr float PreviewApartSq = 256.0f;
// Path points within 2 units (2² = 4) of the route's last point are dropped when the path is
// joined on.
constexpr float JoinPointSq = 4.0f;
// Milliseconds of host time between preview refreshes.
constexpr double PreviewInterval = 200.0;
constexpr float DefaultRouteRadius = 32.0f;
// The party radius is widened by 10% for routing, e.g. a radius of 40 gives 44.
constexpr float PartyClearance = 1.1f;

} // namespace

bool BattleControl::Reset()
{
    // Releasing both holds takes them off the pause counter, so a reset does not leave the battle
    // paused by stop or command mode.
    commandMode = false;
    fast = false;
    commandHold.Release();
    stopHold.Release();
    result.Reset(battle.Host().Game().Settings().monlev);
    lastPreviewTime = 0.0;
    previewPoint = Vec3();
    route.clear();
    preview.clear();
    enabled = true;
    blackout = false;
    return true;
}

bool BattleControl::ToggleStop()
{
    // Stop and command mode keep separate holds on the pause counter that IsPaused reads, so
    // either one keeps the battle paused.
    if (stopHold.IsAttached())
        stopHold.Release();
    else
        stopHold.Attach(battle.PauseCounter());
    return stopHold.IsAttached();
}

bool BattleControl::ToggleCommandMode()
{
    if (commandMode) {
        commandHold.Release();
        commandMode = false;
        route.clear();
        preview.clear();
        return false;
    }
    BattleUnit* unit = battle.Current();
    if (!unit)
        return false;
    BattlePaty* paty = unit->Paty();
    // With patyMove on, the order always goes to the leader; with it off, the unit keeps the order
    // only if its party is in mode 3.
    if (patyMove || !paty || paty->Mode() != 3)
        unit = unit->GetLeader();
    // Set before SetCurrent, which leaves command mode for another unit.
    battle.BattleUnits::SetCurrent(unit);
    commandHold.Attach(battle.PauseCounter());
    commandMode = true;
    route.clear();
    preview.clear();
    return true;
}

bool BattleControl::OnMouse(Display&, MouseEvent& event)
{
    BattleUnit* unit = battle.Current();
    if (!commandMode || !unit)
        return false;
    // A right double click cancels the order and drops the route.
    if (event.type == MouseEventType::RightDblClk) {
        battle.Host().PlaySound("cancel");
        ToggleCommandMode();
        return true;
    }
    if (event.type != MouseEventType::LeftDown && event.type != MouseEventType::LeftDblClk)
        return false;
    battle.Host().PlaySound("click");
    // atEnd is taken before PlanRoute moves the route's end, so a second click near the old end
    // sends the unit.
    const bool atEnd = !route.empty() && event.ground.DistanceSqXY(route.back()) <= SameClickSq;
    // A click within 5 units of the route's start adds no points.
    if (event.ground.DistanceSqXY(RouteStart()) > SameClickSq) {
        PlanRoute(event.ground, route);
        // It ran from the old end; the mouse's next move plans it from the new one.
        preview.clear();
    }
    // FollowRoute gets the route before ToggleCommandMode clears it and releases the pause.
    if (event.type == MouseEventType::LeftDblClk || atEnd) {
        unit->Move().FollowRoute(route, true);
        ToggleCommandMode();
    }
    return true;
}

Vec3 BattleControl::RouteStart() const
{
    if (!route.empty())
        return route.back();
    const BattleUnit* unit = battle.Current();
    // Without a current unit the start is the origin.
    return unit ? unit->Position() : Vec3();
}

float BattleControl::RouteRadius(const Vec3& from, const Vec3& to, bool unitOnly) const
{
    const BattleUnit* unit = battle.Current();
    if (!unit)
        return DefaultRouteRadius;
    // The party's widened radius is used only when it fits at both ends; otherwise the unit's own
    // size is used.
    if (unitOnly || !unit->Paty())
        return unit->Size();
    const float radius = unit->Paty()->Radius() * PartyClearance;
    const LandScape& land = battle.GetBattleLand();
    if (land.IsPassable(from, radius, Battle::EdgeRadius) && land.IsPassable(to, radius, Battle::EdgeRadius))
        return radius;
    return unit->Size();
}

bool BattleControl::PlanRoute(const Vec3& target, std::vector<Vec3>& list) const
{
    const Vec3 from = RouteStart();
    // A target within 5 units of the start adds nothing and counts as found.
    if (target.DistanceSqXY(from) <= SameClickSq)
        return true;
    std::vector<Vec3> path;
    // The wider radius is tried first; if it fails, its partial path is thrown away and the
    // unit-sized radius is tried.
    bool found = PathFinder(battle.GetBattleLand(), RouteRadius(from, target, false)).FindPath(path, target, from);
    if (!found) {
        path.clear();
        found = PathFinder(battle.GetBattleLand(), RouteRadius(from, target, true)).FindPath(path, target, from);
    }
    auto first = path.begin();
    if (!list.empty()) {
        while (first != path.end() && first->DistanceSqXY(list.back()) <= JoinPointSq)
            ++first;
    }
    list.insert(list.end(), first, path.end());
    return found;
}

bool BattleControl::AddPreviewPoint(const Vec3& point, bool keepApart)
{
    if (keepApart) {
        // The check compares every shown point, so its cost grows with the preview's length.
        for (const Vec3& shown : preview) {
            if (shown.DistanceSqXY(point) <= PreviewApartSq)
                return false;
        }
    }
    preview.push_back(point);
    return true;
}

HRESULT BattleControl::Draw(Display& display, const MouseEvent& mouse)
{
    if (!enabled)
        return 1;
    if (battle.Current())
        RefreshPreview(mouse.ground);
    HRESULT result = DrawCursor(display, mouse.ground);
    if (FAILED(result))
        return result;
    if (commandMode && battle.Current())
        DrawRouteStrip(display);
    return S_OK;
}

void BattleControl::RefreshPreview(const Vec3& ground)
{
    const double now = battle.Host().Now();
    // lastPreviewTime is set even when the mouse has not moved, so the next check waits a full
    // interval.
    if (now - lastPreviewTime < PreviewInterval)
        return;
    lastPreviewTime = now;
    if (ground.DistanceSqXY(previewPoint) <= PreviewMoveSq)
        return;
    previewPoint = ground;
    std::vector<Vec3> planned;
    // If planning fails, the old preview stays shown.
    if (!PlanRoute(ground, planned))
        return;
    preview.clear();
    for (const Vec3& point : planned)
        AddPreviewPoint(point, false);
}

HRESULT BattleControl::DrawCursor(Display& display, const Vec3& ground)
{
    if (!cursorLoaded) {
        // The flag is set before loading, so a missing model is looked up only once; after that
        // Draw returns E_FAIL every frame.
        cursorLoaded = true;
        cursor = battle.GetBattleLand().Services().GetModel("cursor");
    }
    GfxDevice* device = display.Device();
    if (!cursor || !device)
        return E_FAIL;
    const float spacing = BattleSettings().formation;
    // Where the formation spacing does not fit, the cursor is simply not drawn and the call still
    // succeeds.
    if (!battle.GetBattleLand().IsPassable(ground, spacing, Battle::EdgeRadius))
        return S_OK;
    // The depth test stays off only for the guard's scope.
    RenderStateGuard depth(*device, GfxRenderState::ZEnable);
    depth.Set(0);
    // Host time in milliseconds times 0.001 turns the cursor by one unit each second.
    const float turn = static_cast<float>(battle.Host().Now() * 0.001);
    return cursor->Draw(*device, ground, turn, 1.0f);
}

void BattleControl::DrawRouteStrip(Display& display)
{
    GfxDevice* device = display.Device();
    if (!device)
        return;
    if (!lineLoaded) {
        lineLoaded = true;
        line.LoadSystemPlane("line");
    }
    // Lying on the ground, the strip would sink into the land's slopes: drawn over it, as the cursor is.
    MaterialStateGuard states(*device, GfxRenderState::ZEnable);
    device->SetMaterial(display.BillboardMaterial());
    states.state.Set(0);
    // The route that will be walked, then the preview on from its end to the mouse.
    Vec3 from = battle.Current()->Position();
    for (const std::vector<Vec3>* points : {&route, &preview}) {
        for (const Vec3& point : *points) {
            line.DrawBetween(device, from, point);
            from = point;
        }
    }
}

} // namespace vorn2
