#pragma once

// A battle over a table world, drawn on the null display, whose land reaches
// its models through fake land services: what the flat-land fixtures share.

#include "battle/Battle.h"
#include "battle/FakeBattleHost.h"
#include "data/SkillTable.h"
#include "terrain/TerrainTestSupport.h"

namespace vorn2::test {

template <class Host = WorldBattleHost>
struct FlatBattleWorld {
    TableWorld world;
    SkillTable skills;
    Host host{world, skills};
    tests::NullDisplay display;
    tests::FakeLandServices land{display.null};
    Battle battle{host};
};

} // namespace vorn2::test
