#pragma once

#include "platform/gfx/GfxDevice.h"

#include <memory>

namespace vorn2 {

// The OpenGL graphics system. Needs SDL video to be initialised (Window does
// that); devices are created on a Window made with GL support and draw on the
// main thread only. Fails (null) when no GL 2.1 context can be made.
std::unique_ptr<GfxSystem> CreateGlGfxSystem();

} // namespace vorn2
