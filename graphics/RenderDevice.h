#pragma once

#include "base/Result.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <memory>

namespace vorn2 {

class D3DObject;

// The device and what it takes to bring its state back after a reset: the
// present parameters, the viewport, the capabilities and the clear and
// ambient colours. Base of View and Display.
class RenderDevice {
public:
    RenderDevice() = default;
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;
    virtual ~RenderDevice() = default;

    // Replaces any old device with a windowed one; a message box on failure.
    HRESULT CreateDevice(D3DObject& d3d, void* window);

    virtual HRESULT Init(const GfxCaps& caps);
    virtual HRESULT ResetWindowed(int width, int height);
    virtual HRESULT ResetFullscreen(const GfxDisplayMode& mode);
    // Resets the device with the kept parameters and applies the states again.
    virtual HRESULT Restore();

    // Restores the device when forced or when it waits for a reset; a device
    // that is still lost gives a negative result.
    HRESULT CheckDevice(bool force);
    bool IsLost();
    HRESULT DiscardResources();
    HRESULT BeginScene(bool clear);
    HRESULT EndScene();
    HRESULT Present();
    bool SetFog(float start, float end);
    bool SetBackColour(uint32_t colour);

    GfxDevice* Device() const { return device.get(); }
    GfxDeviceKind DeviceKind() const { return deviceKind; }
    const GfxViewport& Viewport() const { return viewport; }
    const GfxPresentParams& PresentParams() const { return presentParams; }
    uint32_t BackColour() const { return backColour; }
    uint32_t AmbientColour() const { return ambientColour; }

protected:
    GfxPresentParams presentParams;
    GfxViewport viewport{0, 0, 0, 0, 0.0f, 0.0f};
    GfxCaps caps;
    uint32_t backColour = 0xFFFFFFFF;
    uint32_t ambientColour = 0xFF404040;
    std::unique_ptr<GfxDevice> device;
    GfxDeviceKind deviceKind = GfxDeviceKind::Hardware;
};

// Sets groups of device states; holds the device while it lives.
class DeviceStates {
public:
    explicit DeviceStates(GfxDevice& device) : device(device) {}

    // Culling off, alpha blending, texture modulated by the vertex colour,
    // linear filtering, and texels with alpha below 16 left out.
    HRESULT ApplyDefaults();
    // Returns the stage's alpha operation before the call.
    uint32_t EnableAlphaBlend(uint32_t alphaOp, uint32_t stage);

private:
    GfxDevice& device;
};

} // namespace vorn2
