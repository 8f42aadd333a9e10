// Behaviour programs: any bytes in Logic/ are refused or compiled, and a
// compiled program runs its steps and fires its triggers on a unit without
// harm; scripts in it stop at a short time limit.

#include "battle/logic/LogicCache.h"
#include "tests/battle/LogicFakeUnit.h"
#include "tests/fuzz/FuzzSupport.h"

#include <chrono>

using namespace vorn2;

namespace {

struct World {
    fuzz::ScratchGame game{false};

    World() { ScriptHost::SetTimeLimit(std::chrono::milliseconds(20)); }
};

} // namespace

VORN2_FUZZ_SET_UP_BEFORE_INPUTS(World)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = fuzz::SharedWorld<World>();
    world.game.Write("Logic/fuzz.xml", data, size);
    LogicCache cache;
    const Logic* program = cache.Get("fuzz");
    if (!program)
        return 0;
    fuzz::Check(program->HasProgram() && program->Version().IsSupported(), "a loaded program without a root or of a refused version");
    test::LogicFakeUnit unit;
    unit.program.CopyProgram(*program);
    unit.gauge = LogicUnit::GaugeFull;
    unit.engaged = true;
    unit.hasEnemy = true;
    for (int step = 0; step < 3; ++step) {
        unit.hp = 100.0f - 40.0f * static_cast<float>(step);
        unit.program.Run(unit);
    }
    for (int slot = 0; slot <= LogicTriggerCount + 1; ++slot)
        unit.program.Fire(slot, unit);
    fuzz::Check(cache.Get("fuzz") == program, "a cached program was read again");
    return 0;
}
