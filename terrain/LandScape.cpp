#include "terrain/LandScape.h"

#include "graphics/Display.h"

namespace vorn2 {

Vec3 LandScape::Pick(const Display& display, int x, int y) const
{
    return display.PickAtHeight(static_cast<float>(x), static_cast<float>(y), 0.0f);
}

} // namespace vorn2
