#pragma once

// Stand-in until the 2D canvas lands: the settings the application gives it.

#include "platform/gfx/GfxDevice.h"

#include <cstdint>

namespace vorn2 {

extern uint32_t DefaultTextColour;

// Returns the previous offset.
float SetPixelAdjust(float offset);
float PixelAdjust();

class TextureCanvas {
public:
    static void EnableColourKey(GfxFormat target);
    static GfxFormat ColourKeyFormat();
};

} // namespace vorn2
