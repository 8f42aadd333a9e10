/*
 * Keeps one graphics device and the settings needed to rebuild it. CreateDevice records the
 * present parameters, viewport and device kind. Init stores the capabilities and applies the
 * default states. The Reset methods change the present parameters and call CheckDevice, which
 * discards managed resources and calls Restore; Restore resets the device and runs Init again with
 * the kept capabilities. Methods that need a device return E_PENDING or false when there is none.
 */
#include "graphics/RenderDevice.h"

#include "base/Text.h"
#include "graphics/D3DObject.h"
#include "platform/window/Window.h"

#include <algorithm>

namespace vorn2 {

namespace {

HRESULT ToResult(GfxStatus status)
{
    return GfxResultCode(status);
}

// Clamps a negative size to zero before it becomes unsigned, so -5 gives 0 instead of a huge
// width.
uint32_t NonNegative(int value)
{
    return static_cast<uint32_t>(std::max(value, 0));
}

} // namespace

HRESULT RenderDevice::CreateDevice(D3DObject& d3d, void* window)
{
    // The old device is released before the new one is asked for.
    device.reset();
    HRESULT result = d3d.CreateDevice(&device, window, false);
    if (FAILED(result)) {
        ShowMessageBox(Utf8ToCp932("Direct3D の初期化に失敗しました"), Utf8ToCp932("メッセージ"),
                       MessageBoxIcon::Warning);
        return result;
    }
    // Kept so that later resets reuse the parameters the device was made with.
    deviceKind = d3d.CreatedKind();
    presentParams = d3d.PresentParams();
    viewport = device->GetViewport();
    return S_OK;
}

HRESULT RenderDevice::Init(const GfxCaps& deviceCaps)
{
    if (!device)
        return E_PENDING;
    caps = deviceCaps;
    // The defaults go first, and depth testing is then switched on over them.
    DeviceStates(*device).ApplyDefaults();
    device->SetRenderState(GfxRenderState::ZEnable, 1);
    return S_OK;
}

HRESULT RenderDevice::ResetWindowed(int width, int height)
{
    presentParams.backBufferWidth = NonNegative(width);
    presentParams.backBufferHeight = NonNegative(height);
    presentParams.windowed = true;
    // Forced, so managed resources are discarded and the device is reset with the new size even
    // when it is not lost. The viewport changes only after that succeeds.
    HRESULT result = CheckDevice(true);
    if (FAILED(result))
        return result;
    viewport.width = NonNegative(width);
    viewport.height = NonNegative(height);
    return ToResult(device->SetViewport(viewport));
}

HRESULT RenderDevice::ResetFullscreen(const GfxDisplayMode& mode)
{
    presentParams.backBufferWidth = mode.width;
    presentParams.backBufferHeight = mode.height;
    presentParams.backBufferFormat = mode.format;
    presentParams.windowed = false;
    HRESULT result = CheckDevice(true);
    if (FAILED(result))
        return result;
    viewport.width = mode.width;
    viewport.height = mode.height;
    return ToResult(device->SetViewport(viewport));
}

HRESULT RenderDevice::Restore()
{
    if (!device)
        return E_PENDING;
    // The back buffer takes the format the display has now.
    presentParams.backBufferFormat = device->GetDisplayMode().format;
    HRESULT result = ToResult(device->Reset(presentParams));
    if (FAILED(result))
        return result;
    // A reset device gets its states applied again from the kept capabilities.
    return Init(caps);
}

HRESULT RenderDevice::CheckDevice(bool force)
{
    if (!device)
        return E_PENDING;
    GfxDeviceState state = device->CheckState();
    // NotReset means the device can be reset now. Lost means it cannot yet, so it gives the
    // DeviceLost code and the caller tries again later. Ok gives S_OK.
    if (force || state == GfxDeviceState::NotReset) {
        DiscardResources();
        return Restore();
    }
    return state == GfxDeviceState::Lost ? ToResult(GfxStatus::DeviceLost) : S_OK;
}

bool RenderDevice::IsLost()
{
    // Having no device counts as lost.
    return !device || device->CheckState() != GfxDeviceState::Ok;
}

HRESULT RenderDevice::DiscardResources()
{
    if (!device)
        return E_PENDING;
    device->DiscardManagedResources();
    return S_OK;
}

HRESULT RenderDevice::BeginScene(bool clear)
{
    if (!device)
        return E_PENDING;
    if (clear) {
        // Clears colour to backColour, depth to 1.0 and stencil to 0.
        HRESULT result = ToResult(device->Clear(GfxClearTarget | GfxClearDepth, backColour, 1.0f, 0));
        if (FAILED(result))
            return result;
    }
    return ToResult(device->BeginScene());
}

HRESULT RenderDevice::EndScene()
{
    return device ? ToResult(device->EndScene()) : E_PENDING;
}

HRESULT RenderDevice::Present()
{
    return device ? ToResult(device->Present()) : E_PENDING;
}

bool RenderDevice::SetFog(float start, float end)
{
    if (!device)
        return false;
    device->SetRenderState(GfxRenderState::FogEnable, 1);
    // Fog takes the clear colour, so distant geometry fades into the background. Start and end are
    // linear per-vertex fog distances, passed as float bits.
    device->SetRenderState(GfxRenderState::FogColour, backColour);
    device->SetRenderState(GfxRenderState::FogStart, GfxFloatBits(start));
    device->SetRenderState(GfxRenderState::FogEnd, GfxFloatBits(end));
    device->SetRenderState(GfxRenderState::FogTableMode, GfxFogNone);
    device->SetRenderState(GfxRenderState::FogVertexMode, GfxFogLinear);
    device->SetRenderState(GfxRenderState::RangeFogEnable, 0);
    return true;
}

bool RenderDevice::SetBackColour(uint32_t colour)
{
    if (!device)
        return false;
    backColour = colour;
    // The fog colour follows, so fog and background stay the same colour.
    device->SetRenderState(GfxRenderState::FogColour, colour);
    return true;
}

HRESULT DeviceStates::ApplyDefaults()
{
    device.SetRenderState(GfxRenderState::CullMode, GfxCullNone);
    // Stage 0 alpha is the texture alpha times the vertex alpha, blended source over destination.
    EnableAlphaBlend(GfxOpModulate, 0);
    device.SetStageState(0, GfxStageState::AlphaArg1, GfxArgTexture);
    device.SetStageState(0, GfxStageState::AlphaArg2, GfxArgDiffuse);
    device.SetStageState(0, GfxStageState::ColourOp, GfxOpModulate);
    device.SetStageState(0, GfxStageState::ColourArg1, GfxArgTexture);
    device.SetStageState(0, GfxStageState::ColourArg2, GfxArgCurrent);
    device.SetStageState(0, GfxStageState::MipFilter, GfxFilterLinear);
    device.SetStageState(0, GfxStageState::MagFilter, GfxFilterLinear);
    device.SetStageState(0, GfxStageState::MinFilter, GfxFilterLinear);
    device.SetRenderState(GfxRenderState::AlphaTestEnable, 1);
    // Texels with alpha below 16 are not drawn at all.
    device.SetRenderState(GfxRenderState::AlphaRef, 16);
    device.SetRenderState(GfxRenderState::AlphaFunc, GfxCompareGreaterEqual);
    return S_OK;
}

uint32_t DeviceStates::EnableAlphaBlend(uint32_t alphaOp, uint32_t stage)
{
    // Read before the change, so the caller can pass it back to undo it.
    uint32_t previous = device.GetStageState(stage, GfxStageState::AlphaOp);
    device.SetRenderState(GfxRenderState::AlphaBlendEnable, 1);
    device.SetRenderState(GfxRenderState::SrcBlend, GfxBlendSrcAlpha);
    device.SetRenderState(GfxRenderState::DestBlend, GfxBlendInvSrcAlpha);
    device.SetStageState(stage, GfxStageState::AlphaOp, alphaOp);
    return previous;
}

} // namespace vorn2
