/*
 * Switches the device to a surface and back. Begin saves the current target and viewport and
 * closes the frame's scene. It then sets the new target and opens a scene on it, retrying each
 * step once after evicting managed resources. If a step fails, it undoes what it did.
 */
#include "graphics/RenderTarget.h"

namespace vorn2 {

namespace {

// Any failure, not only a memory shortage, gets one eviction and one retry. The second status is
// returned.
GfxStatus TryTwice(GfxDevice& device, GfxStatus (*step)(GfxDevice&, const Surface&, GfxFormat),
                   const Surface& surface, GfxFormat depthFormat)
{
    GfxStatus status = step(device, surface, depthFormat);
    if (status != GfxStatus::Ok) {
        device.DiscardManagedResources();
        status = step(device, surface, depthFormat);
    }
    return status;
}

GfxStatus SetTarget(GfxDevice& device, const Surface& surface, GfxFormat depthFormat)
{
    // The back buffer is selected by passing no texture.
    return device.SetRenderTarget(surface.backBuffer ? nullptr : surface.texture, depthFormat);
}

// Surface and format are unused; they are there only to fit TryTwice.
GfxStatus OpenScene(GfxDevice& device, const Surface&, GfxFormat)
{
    return device.BeginScene();
}

} // namespace

HRESULT RenderTarget::Begin(GfxDevice* newDevice, const Surface& surface, GfxFormat depthFormat)
{
    if (!newDevice || !surface.IsValid())
        return E_POINTER;
    // Ends any earlier use first, so its saved target is put back before a new one is saved.
    End();
    GfxDevice& d = *newDevice;
    previousTarget = d.GetRenderTarget();
    previousViewport = d.GetViewport();
    // A successful EndScene shows that a scene was open. It is reopened at End, or here on
    // failure.
    sceneWasOpen = d.EndScene() == GfxStatus::Ok;

    GfxStatus status = TryTwice(d, SetTarget, surface, depthFormat);
    if (status == GfxStatus::Ok) {
        status = TryTwice(d, OpenScene, surface, depthFormat);
        if (status != GfxStatus::Ok)
            d.SetRenderTarget(previousTarget, GfxFormat::Unknown);
    }
    if (status != GfxStatus::Ok) {
        d.SetViewport(previousViewport);
        if (sceneWasOpen)
            d.BeginScene();
        previousTarget.reset();
        sceneWasOpen = false;
        return GfxResultCode(status);
    }
    // The size comes from the viewport the device has after the switch.
    GfxViewport whole = d.GetViewport();
    width = whole.width;
    height = whole.height;
    device = newDevice;
    return S_OK;
}

HRESULT RenderTarget::End()
{
    if (!device)
        return S_FALSE;
    GfxDevice& d = *device;
    d.EndScene();
    d.SetRenderTarget(previousTarget, GfxFormat::Unknown);
    d.SetViewport(previousViewport);
    if (sceneWasOpen)
        d.BeginScene();
    device = nullptr;
    sceneWasOpen = false;
    previousTarget.reset();
    width = height = 0;
    return S_OK;
}

} // namespace vorn2
