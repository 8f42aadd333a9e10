// The attack object table: any bytes as System/AttackObj.xml are refused or
// read into costs and Ex chains, registered as attack kinds, and every
// data-defined attack is created, started at a unit beside an enemy and
// stepped a while without harm.

#include "effects/AttackDefs.h"
#include "effects/EffectManager.h"
#include "tests/effects/EffectFakes.h"
#include "tests/fuzz/FuzzSupport.h"

#include <set>
#include <string>

using namespace vorn2;

namespace {

constexpr const char* InputPath = "System/AttackObj.xml";
// Enough to reach the ends of short attacks and the follow-ups they spawn.
constexpr int StepsPerAttack = 60;
constexpr size_t MaxAttacksTried = 16;

struct World {
    fuzz::ScratchGame game{false};
    test::EffectBattleHost host;
    Battle battle{host};
    test::FakeEffectField field;
    RefPtr<test::PlacedUnit> owner{new test::PlacedUnit(battle, 0, Vec3{0.0f, 0.0f, 0.0f})};
    RefPtr<test::PlacedUnit> enemy{new test::PlacedUnit(battle, 1, Vec3{40.0f, 0.0f, 0.0f})};

    World()
    {
        field.units = {owner.Get(), enemy.Get()};
        field.soundIds["fire"] = 1;
    }

    // Hits and busy counts of the last input do not carry over.
    void Reset()
    {
        field.hits.clear();
        field.busy.clear();
        field.playedSounds.clear();
        field.areaOffsets.clear();
        owner->SetHp(100.0f);
        enemy->SetHp(100.0f);
    }
};

// Every definition read has a name, and its chain stays within the nesting
// limit with each follow-up named apart from its parent.
void CheckChains(const AttackObjTable& table)
{
    for (const RefPtr<AttackDef>& def : table.Defs()) {
        fuzz::Check(!def->name.empty(), "a definition without a name was kept");
        int links = 0;
        for (const AttackDef* link = def.Get(); link; link = link->Next()) {
            fuzz::Check(++links <= AttackDef::MaxNesting, "a chain past the nesting limit");
            fuzz::Check(!link->Next() || link->Next()->name != link->name, "a follow-up named like its parent");
        }
    }
}

// The data-defined names, in the order the table holds them.
std::vector<std::string> DefinedNames(const AttackObjTable& table)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const RefPtr<AttackDef>& def : table.Defs())
        for (const AttackDef* link = def.Get(); link; link = link->Next())
            if (seen.insert(link->name).second)
                names.push_back(link->name);
    return names;
}

void RunAttack(World& world, EffectManager& manager, const std::string& name)
{
    const RefPtr<Effect> attack = manager.Create(name);
    if (!attack)
        return;
    attack->SetParam(SkillLevel{1.0f, 64.0f, 3});
    if (!attack->StartAt(world.owner.Get()))
        return;
    manager.Add(attack);
    for (int step = 0; step < StepsPerAttack && !manager.Live().empty(); ++step)
        manager.Step();
}

} // namespace

VORN2_FUZZ_SET_UP_BEFORE_INPUTS(World)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = fuzz::SharedWorld<World>();
    world.game.Write(InputPath, data, size);
    world.Reset();

    EffectManager manager(world.field, InputPath);
    manager.RegisterAll();
    const AttackObjTable& table = manager.AttackObjects();
    CheckChains(table);
    for (const auto& [name, cost] : table.Costs())
        fuzz::Check(!name.empty(), "a cost stored for no name");

    const std::vector<std::string> names = DefinedNames(table);
    for (size_t i = 0; i < names.size() && i < MaxAttacksTried; ++i) {
        RunAttack(world, manager, names[i]);
        manager.Clear();
        for (const auto& [unit, busy] : world.field.busy)
            fuzz::Check(busy == 0, "an owner left busy after its effects were cleared");
    }
    return 0;
}
