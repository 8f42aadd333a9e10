#pragma once

// Stand-in until the world map lands: only what the application calls.

#include "base/Result.h"
#include "base/StandInTrace.h"
#include "graphics/Display.h"
#include "terrain/LandScape.h"
#include "xml/XmlNode.h"

#include <string>

namespace vorn2 {

class Display;

class WorldMap {
public:
    bool LoadConfig(const XmlNode&)
    {
        TraceStandIn("WorldMap::LoadConfig");
        return true;
    }
    HRESULT Load(Display& display)
    {
        TraceStandIn("WorldMap::Load");
        return land.Init(display.Device());
    }
    void Tick() { TraceStandIn("WorldMap::Tick"); }
    void Draw(Display&) { TraceStandIn("WorldMap::Draw"); }
    void Reset() { TraceStandIn("WorldMap::Reset"); }
    bool OnModeChange(int mode)
    {
        TraceStandIn("WorldMap::OnModeChange " + std::to_string(mode));
        return mode == 0;
    }
    bool IsRollBelow(int) const { return false; }
    LandScape& GetLand() { return land; }

private:
    LandScape land;
};

} // namespace vorn2
