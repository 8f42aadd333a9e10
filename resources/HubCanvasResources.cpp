/*
 * Answers the canvas's lookups by passing each one to the resource hub it holds by reference.
 * System planes come by name from the hub's rect plane set, images from its image cache, skill
 * base and icon planes from the skill table, and character definitions from the character cache.
 */
#include "resources/HubCanvasResources.h"

#include "resources/ResourceHub.h"
#include "roster/MemberGrowth.h"

namespace vorn2 {

TexRect HubCanvasResources::FindSystemPlane(std::string_view name)
{
    TexRect plane;
    hub.SystemPlanes().Find(plane, std::string(name));
    return plane;
}

TexRect HubCanvasResources::FindImage(std::string_view path)
{
    return hub.Images().Get(std::string(path));
}

bool HubCanvasResources::FindSkillPlanes(int skillId, TexRect& base, TexRect& icon)
{
    const SkillRecord* skill = hub.Skills().Get(skillId);
    // An unknown skill id leaves base and icon as they were and reports false.
    if (!skill)
        return false;
    base = hub.Skills().GetBasePlane(skill->type);
    icon = skill->icon;
    return true;
}

TexRect HubCanvasResources::FindLevelPlane(int level)
{
    return hub.Skills().GetLevelPlane(level);
}

int HubCanvasResources::MaxSkillLevel()
{
    return vorn2::MaxSkillLevel();
}

bool HubCanvasResources::FindCharaDef(const std::string& name, RefPtr<CharaDef>& definition)
{
    return hub.GetCharaDef(name, definition);
}

} // namespace vorn2
