#pragma once

#include "events/TriggerCommand.h"

namespace vorn2 {

class WorldMap;

// <House name="..." rnd="n">: while the marker stands at the house and the
// arrival roll is below rnd (200 when missing), the children run as a
// Choice on every check; a Choice that answered true uses the roll up. It
// never finishes by itself: only the next mode change ends it.
class HouseCommand : public TriggerCommand {
public:
    explicit HouseCommand(WorldMap& worldMap) : worldMap(worldMap) {}

    const char* Name() const override { return "House"; }

protected:
    RefPtr<TriggerInstance> CreateInstance() override;

private:
    WorldMap& worldMap;
};

} // namespace vorn2
