#pragma once

#include "platform/gfx/GfxDevice.h"

#include <memory>

namespace vorn2 {

// Scoped changes of one device state: the guard reads the value where it is
// made, Set changes it, and the destructor puts the read value back.

class RenderStateGuard {
public:
    RenderStateGuard(GfxDevice& device, GfxRenderState state)
        : device(device), state(state), saved(device.GetRenderState(state))
    {
    }
    ~RenderStateGuard() { device.SetRenderState(state, saved); }
    RenderStateGuard(const RenderStateGuard&) = delete;
    RenderStateGuard& operator=(const RenderStateGuard&) = delete;

    void Set(uint32_t value) { device.SetRenderState(state, value); }

private:
    GfxDevice& device;
    GfxRenderState state;
    uint32_t saved;
};

class TextureStageGuard {
public:
    TextureStageGuard(GfxDevice& device, uint32_t stage, GfxStageState type)
        : device(device), stage(stage), type(type), saved(device.GetStageState(stage, type))
    {
    }
    ~TextureStageGuard() { device.SetStageState(stage, type, saved); }
    TextureStageGuard(const TextureStageGuard&) = delete;
    TextureStageGuard& operator=(const TextureStageGuard&) = delete;

    void Set(uint32_t value) { device.SetStageState(stage, type, value); }

private:
    GfxDevice& device;
    uint32_t stage;
    GfxStageState type;
    uint32_t saved;
};

class MaterialGuard {
public:
    explicit MaterialGuard(GfxDevice& device) : device(device), saved(device.GetMaterial()) {}
    ~MaterialGuard() { device.SetMaterial(saved); }
    MaterialGuard(const MaterialGuard&) = delete;
    MaterialGuard& operator=(const MaterialGuard&) = delete;

private:
    GfxDevice& device;
    GfxMaterial saved;
};

// Restores the second state first, then the first.
class StageStatePairGuard {
public:
    StageStatePairGuard(GfxDevice& device, uint32_t stage1, GfxStageState type1, uint32_t stage2,
                        GfxStageState type2)
        : first(device, stage1, type1), second(device, stage2, type2)
    {
    }

    TextureStageGuard first;
    TextureStageGuard second;
};

// Restores the render state first, then the material.
class MaterialStateGuard {
public:
    MaterialStateGuard(GfxDevice& device, GfxRenderState state) : material(device), state(device, state) {}

    MaterialGuard material;
    RenderStateGuard state;
};

// The texture of one stage, put back when the scope ends.
class StageTextureGuard {
public:
    StageTextureGuard(GfxDevice& device, uint32_t stage)
        : device(device), stage(stage), saved(device.GetTexture(stage))
    {
    }
    ~StageTextureGuard() { device.SetTexture(stage, saved); }
    StageTextureGuard(const StageTextureGuard&) = delete;
    StageTextureGuard& operator=(const StageTextureGuard&) = delete;

private:
    GfxDevice& device;
    uint32_t stage;
    std::shared_ptr<GfxTexture> saved;
};

} // namespace vorn2
