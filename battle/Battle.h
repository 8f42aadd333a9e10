#pragma once

// Stand-in until the battle lands: only what the application calls.

#include "base/Result.h"
#include "base/StandInTrace.h"
#include "graphics/Display.h"
#include "terrain/BattleLand.h"
#include "xml/XmlNode.h"

#include <string>

namespace vorn2 {

class Display;
struct MouseEvent;

class Battle {
public:
    bool LoadConfig(const XmlNode&)
    {
        TraceStandIn("Battle::LoadConfig");
        return true;
    }
    HRESULT Init(Display& display)
    {
        TraceStandIn("Battle::Init");
        return land.Init(display.Device());
    }
    void Update() { TraceStandIn("Battle::Update"); }
    void Draw(Display&, MouseEvent&) { TraceStandIn("Battle::Draw"); }
    void Clear() { TraceStandIn("Battle::Clear"); }
    void SetMode(int mode) { TraceStandIn("Battle::SetMode " + std::to_string(mode)); }
    bool OnKey(int key, bool)
    {
        TraceStandIn("Battle::OnKey " + std::to_string(key));
        return false;
    }
    BattleLand& GetBattleLand() { return land; }
    // While set the battle draws a black screen; Clear drops it.
    bool SetBlackout()
    {
        TraceStandIn("Battle::SetBlackout");
        return true;
    }
    // A fixed marker drawn with the system plane at the point; no icon
    // overlays exist without a battle.
    bool AddMarker(const std::string& plane, const Vec3&)
    {
        TraceStandIn("Battle::AddMarker " + plane);
        return false;
    }

private:
    BattleLand land;
};

} // namespace vorn2
