// Army formations: any bytes as Data/ArmyFormation.xml are refused or read
// into named formations and party layouts, each found again by its name, and
// every entry is placed about a centre, turned and unturned.

#include "battle/ArmyFormation.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace vorn2;

namespace {

constexpr const char* InputPath = "Data/ArmyFormation.xml";

struct World {
    fuzz::ScratchGame game{false};
};

// Each formation must sit under its own non-empty name, hold entries, and be found at that same
// address. Placing each entry at a default place and at an offset, turned place only checks that
// no entry breaks placement.
void CheckFormations(const ArmyFormation& army)
{
    for (const auto& [name, formation] : army.Formations()) {
        fuzz::Check(!name.empty() && name == formation.name, "a formation kept under another name");
        fuzz::Check(!formation.entries.empty(), "a formation without entries was kept");
        fuzz::Check(army.FindFormation(name) == &formation, "a formation not found by its own name");
        for (const FormationEntry& entry : formation.entries) {
            ArmyFormation::PlaceEntry(entry, FormationPlace{});
            ArmyFormation::PlaceEntry(entry, FormationPlace{320.0f, -240.0f, 0.75f});
        }
    }
    // Looking up the empty name must give some formation exactly when any exist, and null when
    // none do.
    fuzz::Check(army.Formations().empty() == (army.FindFormation("") == nullptr),
                "no formation found though there are some");
}

void CheckLayouts(const ArmyFormation& army)
{
    for (const auto& [name, layout] : army.Layouts()) {
        fuzz::Check(!name.empty() && name == layout.name, "a layout kept under another name");
        // A layout lookup gives a pointer to the stored layout's own offsets.
        fuzz::Check(army.FindLayout(name) == &layout.offsets, "a layout not found by its own name");
    }
}

} // namespace

VORN2_FUZZ_SET_UP_BEFORE_INPUTS(World)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = fuzz::SharedWorld<World>();
    world.game.Write(InputPath, data, size);
    ArmyFormation army;
    // A refused file must leave both formations and layouts empty.
    if (FAILED(army.LoadFile(InputPath))) {
        fuzz::Check(army.Formations().empty() && army.Layouts().empty(), "a refused file left formations");
        return 0;
    }
    CheckFormations(army);
    CheckLayouts(army);
    return 0;
}
