/*
 * Computes matrix products and the starting values that render and texture-stage states take on a
 * new or reset device. GfxMultiply does a plain 4x4 product; with row vectors, p * first * second
 * applies first before second. Both default functions map each listed state to its start value and
 * answer 0 for every other state.
 */
#include "platform/gfx/GfxDevice.h"

namespace vorn2 {

GfxMatrix GfxMultiply(const GfxMatrix& first, const GfxMatrix& second)
{
    GfxMatrix result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += first.m[row][k] * second.m[k][column];
            result.m[row][column] = sum;
        }
    }
    return result;
}

uint32_t GfxDefaultRenderState(GfxRenderState state, bool autoDepthStencil)
{
    switch (state) {
    // Depth testing starts on only when the device has its own depth buffer.
    case GfxRenderState::ZEnable: return autoDepthStencil ? 1 : 0;
    case GfxRenderState::ZWriteEnable: return 1;
    case GfxRenderState::ZFunc: return GfxCompareLessEqual;
    case GfxRenderState::CullMode: return GfxCullCounterClockwise;
    case GfxRenderState::ShadeMode: return GfxShadeGouraud;
    case GfxRenderState::Lighting: return 1;
    case GfxRenderState::SrcBlend: return GfxBlendOne;
    case GfxRenderState::DestBlend: return GfxBlendZero;
    case GfxRenderState::AlphaFunc: return GfxCompareAlways;
    // FogEnd is a float state, so 1.0f is passed as its bits.
    case GfxRenderState::FogEnd: return GfxFloatBits(1.0f);
    default: return 0;
    }
}

uint32_t GfxDefaultStageState(uint32_t stage, GfxStageState state)
{
    switch (state) {
    // Stage 0 multiplies its texture by the incoming colour and takes alpha from the texture
    // alone; every later stage starts disabled.
    case GfxStageState::ColourOp: return stage == 0 ? GfxOpModulate : GfxOpDisable;
    case GfxStageState::AlphaOp: return stage == 0 ? GfxOpSelectArg1 : GfxOpDisable;
    case GfxStageState::ColourArg1:
    case GfxStageState::AlphaArg1: return GfxArgTexture;
    case GfxStageState::ColourArg2:
    case GfxStageState::AlphaArg2: return GfxArgCurrent;
    case GfxStageState::AddressU:
    case GfxStageState::AddressV: return GfxAddressWrap;
    case GfxStageState::MagFilter:
    case GfxStageState::MinFilter: return GfxFilterPoint;
    default: return 0;
    }
}

} // namespace vorn2
