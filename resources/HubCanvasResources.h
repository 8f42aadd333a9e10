#pragma once

#include "graphics/Canvas.h"

namespace vorn2 {

class ResourceHub;

// What the canvas draws by name or id, answered from the resource hub: the
// system planes, the image cache, the skill table and the character cache.
class HubCanvasResources : public CanvasResources {
public:
    explicit HubCanvasResources(ResourceHub& hub) : hub(hub) {}

    TexRect FindSystemPlane(std::string_view name) override;
    TexRect FindImage(std::string_view path) override;
    bool FindSkillPlanes(int skillId, TexRect& base, TexRect& icon) override;
    TexRect FindLevelPlane(int level) override;
    // The skill cap of the member growth rules.
    int MaxSkillLevel() override;
    bool FindCharaDef(const std::string& name, RefPtr<CharaDef>& definition) override;

private:
    ResourceHub& hub;
};

} // namespace vorn2
