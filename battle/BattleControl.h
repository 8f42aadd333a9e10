#pragma once

// The player's hand on a running battle: fast and stop, blackout, and the
// command mode in which the battle stands still while an order is given.

#include "base/Geometry.h"
#include "base/RefCounted.h"
#include "battle/BattleResult.h"
#include "graphics/PolyModel.h"
#include "graphics/Quad.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vorn2 {

class Battle;
class Display;
struct MouseEvent;

class BattleControl {
public:
    explicit BattleControl(Battle& battle) : battle(battle) {}

    bool Reset();
    void SetEnabled(bool on) { enabled = on; }
    bool ToggleStop();
    // Refused (false, nothing changes) when entering without a current unit.
    bool ToggleCommandMode();
    bool ToggleFast() { return fast = !fast; }

    bool IsEnabled() const { return enabled; }
    bool IsCommandMode() const { return commandMode; }
    bool IsFast() const { return fast; }
    bool IsStopped() const { return stopHold.IsAttached(); }
    bool IsBlackout() const { return blackout; }
    void SetBlackout(bool on) { blackout = on; }
    bool PatyMove() const { return patyMove; }
    BattleResult& Result() { return result; }
    const BattleResult& Result() const { return result; }
    void SetPatyMove(bool on) { patyMove = on; }

    // Command mode: clicks on the ground draw a route for the current unit;
    // clicking its end again (or a double click) sends the unit along it.
    bool OnMouse(Display& display, MouseEvent& event);
    // Refreshes the preview, draws the cursor and the route strip; 1 while
    // disabled, E_FAIL without the "cursor" model.
    HRESULT Draw(Display& display, const MouseEvent& mouse);
    Vec3 RouteStart() const;
    float RouteRadius(const Vec3& from, const Vec3& to, bool unitOnly) const;
    // Appends a path from the route's start to the target; false when the
    // path finder fails (its partial route is appended all the same).
    bool PlanRoute(const Vec3& target, std::vector<Vec3>& list) const;
    bool AddPreviewPoint(const Vec3& point, bool keepApart);
    const std::vector<Vec3>& Route() const { return route; }
    const std::vector<Vec3>& Preview() const { return preview; }

private:
    void RefreshPreview(const Vec3& ground);
    HRESULT DrawCursor(Display& display, const Vec3& ground);
    void DrawRouteStrip(Display& display);

    Battle& battle;
    bool commandMode = false;
    bool fast = false;
    CounterRef commandHold;
    CounterRef stopHold;
    BattleResult result;
    bool enabled = true;
    bool blackout = false;
    bool patyMove = true;
    double lastPreviewTime = 0.0;
    Vec3 previewPoint;
    std::vector<Vec3> route;
    std::vector<Vec3> preview;
    RefPtr<PolyModel> cursor;
    bool cursorLoaded = false;
    Quad line;
    bool lineLoaded = false;
};

} // namespace vorn2
