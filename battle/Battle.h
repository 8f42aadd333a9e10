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

private:
    BattleLand land;
};

} // namespace vorn2
