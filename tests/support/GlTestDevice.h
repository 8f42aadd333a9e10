#pragma once

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/gl/GlGfx.h"
#include "platform/window/Window.h"

#include <memory>
#include <string>

namespace vorn2::tests {

// A fixed-size window with an OpenGL device for drawing tests; needs a
// display. Members go in reverse order: the device before its window.
struct GlTestDevice {
    // Empty on success, else why the window or the device could not be made.
    std::string OpenGl(uint32_t width, uint32_t height, bool depth)
    {
        WindowSettings settings;
        settings.title = "gl test";
        settings.clientWidth = static_cast<int>(width);
        settings.clientHeight = static_cast<int>(height);
        settings.resizable = false;
        settings.minimumWidth = settings.minimumHeight = 0;
        std::string error;
        window = Window::Create(settings, error);
        if (!window)
            return "no window: " + error;
        system = CreateGlGfxSystem();
        if (!system)
            return "no GL system";
        GfxPresentParams params;
        params.window = window->NativeHandle();
        if (depth) {
            params.autoDepthStencil = true;
            params.depthFormat = GfxFormat::Depth24X8;
        }
        if (system->CreateDevice(GfxDeviceKind::Hardware, GfxVertexProcessing::Hardware, params, device) !=
            GfxStatus::Ok)
            return "no GL device";
        return {};
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<GfxSystem> system;
    std::unique_ptr<GfxDevice> device;
};

} // namespace vorn2::tests
