/*
 * Wraps the machine's graphics system. Create builds it once through the factory and records the
 * desktop mode. CreateDevice fills the present parameters from that mode and tries device kinds
 * and vertex processing modes in turn. The format choosers test the preference tables against the
 * desktop format. Create must run first; before it, CreateDevice returns E_PENDING, the choosers
 * return the stored desktop format and depth gives Unknown.
 */
#include "graphics/D3DObject.h"

#include "base/Text.h"
#include "platform/window/Window.h"

namespace vorn2 {

HRESULT D3DObject::Create()
{
    // A second call returns at once without calling the factory again.
    if (direct3d)
        return S_OK;
    if (systemFactory)
        direct3d = systemFactory();
    if (!direct3d) {
        // The text is converted from UTF-8 to code page 932 before it is shown.
        ShowMessageBox(Utf8ToCp932("Direct3D の作成に失敗しました。\nDirectX 8以上が必要です"), "Vizu",
                       MessageBoxIcon::Error);
        return E_FAIL;
    }
    displayMode = direct3d->GetDisplayMode();
    return S_OK;
}

void D3DObject::SetForcedModes(bool reference, bool softwareVP)
{
    forceReference = reference;
    forceSoftwareVP = softwareVP;
}

HRESULT D3DObject::CreateDevice(std::unique_ptr<GfxDevice>* device, void* window, bool fullscreen)
{
    if (!direct3d)
        return E_PENDING;
    if (!device)
        return E_POINTER;
    // Reset on each call so fullscreen sizes from an earlier call do not carry into a windowed
    // one.
    presentParams = GfxPresentParams();
    presentParams.backBufferFormat = displayMode.format;
    presentParams.window = window;
    presentParams.autoDepthStencil = true;
    // Tested against the Hardware kind even if the device ends up as Reference.
    presentParams.depthFormat = ChooseDepthFormat();
    if (fullscreen) {
        presentParams.backBufferWidth = displayMode.width;
        presentParams.backBufferHeight = displayMode.height;
        presentParams.windowed = false;
    }
    return TryCreateDevice(presentParams, *device);
}

HRESULT D3DObject::TryCreateDevice(const GfxPresentParams& params, std::unique_ptr<GfxDevice>& device)
{
    static constexpr GfxDeviceKind Kinds[] = {GfxDeviceKind::Hardware, GfxDeviceKind::Reference};
    static constexpr GfxVertexProcessing Processing[] = {GfxVertexProcessing::Hardware, GfxVertexProcessing::Mixed,
                                                         GfxVertexProcessing::Software};
    // Hardware with hardware, mixed, then software processing, then Reference in the same order:
    // up to six attempts. Forcing reference skips the hardware kind, forcing software skips the
    // other two modes, and both together leave a single attempt.
    for (GfxDeviceKind kind : Kinds) {
        if (forceReference && kind != GfxDeviceKind::Reference)
            continue;
        for (GfxVertexProcessing processing : Processing) {
            if (forceSoftwareVP && processing != GfxVertexProcessing::Software)
                continue;
            // Success needs both an Ok status and a non-null device.
            if (direct3d->CreateDevice(kind, processing, params, device) == GfxStatus::Ok && device) {
                createdKind = kind;
                return S_OK;
            }
        }
    }
    return E_FAIL;
}

// The first table format the system accepts for this usage over the desktop format; the desktop
// format when none fits or there is no system.
GfxFormat D3DObject::ChooseFormat(GfxDeviceKind kind, GfxUsage usage)
{
    if (direct3d) {
        for (GfxFormat format : TextureFormats)
            if (direct3d->CheckFormat(kind, displayMode.format, usage, format))
                return format;
    }
    return displayMode.format;
}

GfxFormat D3DObject::ChooseTargetFormat(GfxDeviceKind kind)
{
    return ChooseFormat(kind, GfxUsage::RenderTarget);
}

GfxFormat D3DObject::ChooseTextureFormat(GfxDeviceKind kind)
{
    return ChooseFormat(kind, GfxUsage::Texture);
}

bool D3DObject::IsDepthFormatUsable(GfxFormat format)
{
    // Checked for the Hardware kind only.
    return direct3d &&
           direct3d->CheckFormat(GfxDeviceKind::Hardware, displayMode.format, GfxUsage::DepthStencil, format);
}

GfxFormat D3DObject::ChooseDepthFormat()
{
    for (GfxFormat format : DepthFormats)
        if (IsDepthFormatUsable(format))
            return format;
    return GfxFormat::Unknown;
}

GfxCaps D3DObject::GetCaps(GfxDeviceKind kind)
{
    return direct3d ? direct3d->GetCaps(kind) : GfxCaps();
}

bool D3DObject::IsTableTextureFormat(GfxFormat format)
{
    for (GfxFormat table : TextureFormats)
        if (table == format)
            return true;
    return false;
}

} // namespace vorn2
