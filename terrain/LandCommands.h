#pragma once

namespace vorn2 {

class BattleLand;
class Display;
class EventEngine;
class LandScape;

// What the event commands Land and Poly act on.
class LandCommandTargets {
public:
    virtual ~LandCommandTargets() = default;
    virtual BattleLand& CommandBattleLand() = 0;
    // The world map's land in mode 0, the battle's otherwise.
    virtual LandScape& CommandActiveLand() = 0;
    virtual Display& CommandDisplay() = 0;
};

// Land: loads or creates the battle land and points the camera at it.
// Poly: places or removes objects on the active land. The slash group
// "landedit" drives the battle land's editor: edit, paint, hight, save,
// load, chip and rndhight.
void RegisterLandCommands(EventEngine& engine, LandCommandTargets& targets);

} // namespace vorn2
