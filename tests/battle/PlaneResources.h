#pragma once

// Canvas lookups that know only the system planes a test gives them.

#include "graphics/Canvas.h"
#include "graphics/CharaDef.h"

#include <map>
#include <string>
#include <string_view>

namespace vorn2::test {

// System planes only; every other lookup finds nothing.
class PlaneResources : public CanvasResources {
public:
    TexRect FindSystemPlane(std::string_view name) override
    {
        auto found = planes.find(std::string(name));
        return found == planes.end() ? TexRect() : found->second;
    }
    TexRect FindImage(std::string_view) override { return TexRect(); }
    bool FindSkillPlanes(int, TexRect&, TexRect&) override { return false; }
    TexRect FindLevelPlane(int) override { return TexRect(); }
    int MaxSkillLevel() override { return 0; }
    bool FindCharaDef(const std::string&, RefPtr<CharaDef>& definition) override
    {
        definition.Reset();
        return false;
    }

    std::map<std::string, TexRect> planes;
};

} // namespace vorn2::test
