#pragma once

#include "base/Result.h"
#include "graphics/Texture.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>

namespace vorn2 {

// Rendering into one surface while the frame's scene is open: Begin closes
// the frame's scene, makes the surface the device's target (with a depth
// buffer of depthFormat, none for Unknown) and opens a scene on it; End
// closes that scene, puts back the earlier target and viewport, and opens
// the frame's scene again when it was open.
class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget() { End(); }
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // E_POINTER without device or surface; one eviction of managed
    // resources and one more try when the device refuses.
    HRESULT Begin(GfxDevice* device, const Surface& surface, GfxFormat depthFormat);
    // S_FALSE when idle.
    HRESULT End();

    bool IsActive() const { return device != nullptr; }
    uint32_t Width() const { return width; }
    uint32_t Height() const { return height; }

private:
    GfxDevice* device = nullptr;
    bool sceneWasOpen = false;
    TextureRef previousTarget;
    GfxViewport previousViewport;
    uint32_t width = 0;
    uint32_t height = 0;
};

} // namespace vorn2
