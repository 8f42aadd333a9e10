#pragma once

#include "base/Result.h"
#include "platform/gfx/GfxDevice.h"

#include <functional>
#include <memory>

namespace vorn2 {

using GfxSystemFactory = std::function<std::unique_ptr<GfxSystem>()>;

// The graphics system of the machine: the desktop mode, the choice of
// texture, render-target and depth formats from fixed preference lists, and
// device creation with a fixed order of fallbacks.
class D3DObject {
public:
    // Formats in order of preference.
    static constexpr GfxFormat TextureFormats[] = {GfxFormat::Argb8888, GfxFormat::Argb4444, GfxFormat::Argb1555,
                                                   GfxFormat::Argb8332};
    static constexpr GfxFormat DepthFormats[] = {GfxFormat::Depth16,         GfxFormat::Depth15Stencil1,
                                                 GfxFormat::Depth32,         GfxFormat::Depth24Stencil8,
                                                 GfxFormat::Depth24X4Stencil4, GfxFormat::Depth24X8};

    virtual ~D3DObject() = default;

    // Where Create gets the system from (the GL backend, or a null one in tests).
    void SetFactory(GfxSystemFactory factory) { systemFactory = std::move(factory); }

    // 0 at once when the system exists; otherwise makes it (a message box and
    // E_FAIL when it cannot) and reads the desktop mode.
    virtual HRESULT Create();
    void SetForcedModes(bool forceReference, bool forceSoftwareVP);

    // E_PENDING before Create, E_POINTER without an out pointer.
    HRESULT CreateDevice(std::unique_ptr<GfxDevice>* device, void* window, bool fullscreen);
    // The kinds and vertex processing modes in fallback order, limited by the
    // forced modes; 0 for the first that works, else E_FAIL.
    HRESULT TryCreateDevice(const GfxPresentParams& params, std::unique_ptr<GfxDevice>& device);

    GfxFormat ChooseTargetFormat(GfxDeviceKind kind);
    GfxFormat ChooseTextureFormat(GfxDeviceKind kind);
    bool IsDepthFormatUsable(GfxFormat format);
    // Unknown when none of the depth formats can be used.
    GfxFormat ChooseDepthFormat();
    // All zero before Create.
    GfxCaps GetCaps(GfxDeviceKind kind);
    static bool IsTableTextureFormat(GfxFormat format);

    const GfxDisplayMode& DisplayMode() const { return displayMode; }
    const GfxPresentParams& PresentParams() const { return presentParams; }
    // The kind of the last device created.
    GfxDeviceKind CreatedKind() const { return createdKind; }
    GfxSystem* System() const { return direct3d.get(); }

private:
    GfxFormat ChooseFormat(GfxDeviceKind kind, GfxUsage usage);

    GfxSystemFactory systemFactory;
    std::unique_ptr<GfxSystem> direct3d;
    GfxDisplayMode displayMode;
    GfxPresentParams presentParams;
    bool forceSoftwareVP = false;
    bool forceReference = false;
    GfxDeviceKind createdKind = GfxDeviceKind::Hardware;
};

} // namespace vorn2
