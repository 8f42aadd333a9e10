// Data tables: one XML text read as an item file, a type-name file, a job
// file, a person file and a skill file. Each reader refuses it or fills its
// table, and what it filled can be asked for: icons, templates, levels.

#include "data/ItemTable.h"
#include "data/JobTable.h"
#include "data/PasonTable.h"
#include "data/SkillTable.h"
#include "resources/HubPictures.h"
#include "tests/fuzz/FuzzHub.h"

using namespace vorn2;

namespace {

constexpr const char* InputPath = "Data/Fuzz.xml";

void ReadItems(PictureSource& pictures)
{
    ItemTable items;
    if (FAILED(items.LoadTypeNames("Data/TypeName.xml")) || FAILED(items.LoadItems(pictures, InputPath)))
        return;
    for (const auto& [id, record] : items.Items()) {
        items.GetIcon(id);
        fuzz::Check(ItemTable::AutoPrice(record) >= 0, "an item priced below nothing");
        items.CategoryOf(items.Get(id).type);
    }
    ItemTable typeNames;
    typeNames.LoadTypeNames(InputPath);
}

void ReadJobsAndPersons()
{
    JobTable jobs;
    if (SUCCEEDED(jobs.LoadFile(InputPath))) {
        for (const auto& [name, job] : jobs.Jobs())
            fuzz::Check(&jobs.Find(name) == &job, "a job not found by its own name");
    }
    PasonTable pasons;
    if (SUCCEEDED(pasons.LoadFile(InputPath))) {
        for (const auto& [id, pason] : pasons.Pasons())
            fuzz::Check(pasons.PasonId(pason.name) == id, "a person not found by its own name");
        for (int id : pasons.Employable())
            fuzz::Check(pasons.Pasons().count(id) == 1, "an employable person the table lacks");
    }
}

void ReadSkills(PictureSource& pictures)
{
    SkillTable skills;
    if (FAILED(skills.LoadFile(pictures, InputPath)))
        return;
    skills.GetIconRect();
    for (const auto& [id, skill] : skills.Skills()) {
        fuzz::Check(skills.Get(id) == &skill, "a skill not found by its own id");
        for (const auto& [level, values] : skill.levels)
            skills.GetLevel(id, level);
    }
}

struct World {
    fuzz::HubGame hub;
    HubPictures pictures{hub.hub, hub.device.get()};
};

} // namespace

VORN2_FUZZ_SET_UP_BEFORE_INPUTS(World)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = fuzz::SharedWorld<World>();
    world.hub.game.Write(InputPath, data, size);

    ReadItems(world.pictures);
    ReadJobsAndPersons();
    ReadSkills(world.pictures);
    world.hub.Forget();
    return 0;
}
