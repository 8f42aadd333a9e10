#pragma once

#include "platform/gfx/GfxDevice.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A graphics backend without hardware: it keeps every state it is given so
// that tests read it back through the same interface, records the calls and
// draws of the current frame, and fails on request. It rasterises nothing:
// reading a target gives the colour it was last cleared to.
namespace vorn2 {

// One draw as the device saw it.
struct NullGfxDraw {
    GfxPrimitive primitive = GfxPrimitive::TriangleList;
    GfxVertexLayout layout = GfxVertexLayout::PosNormalUv;
    uint32_t primitiveCount = 0;
    std::vector<uint8_t> vertices; // the vertices the draw reached, in its layout
    std::vector<uint16_t> indices; // indexed draws: the indices used
    std::shared_ptr<GfxTexture> texture; // stage 0
    std::shared_ptr<GfxTexture> target;  // null: the back buffer
    GfxMatrix world;
    GfxMatrix view;
    GfxMatrix projection;
    GfxMaterial material;
    uint32_t renderStates[static_cast<int>(GfxRenderState::Count)] = {};
    uint32_t stageStates[static_cast<int>(GfxStageState::Count)] = {}; // stage 0

    uint32_t RenderState(GfxRenderState state) const { return renderStates[static_cast<int>(state)]; }
    uint32_t StageState(GfxStageState state) const { return stageStates[static_cast<int>(state)]; }
};

struct NullGfxClear {
    uint32_t flags = 0;
    uint32_t argb = 0;
    float z = 0.0f;
    uint32_t stencil = 0;
    std::shared_ptr<GfxTexture> target;
};

class NullGfxDevice : public GfxDevice {
public:
    NullGfxDevice(const GfxPresentParams& params, const GfxDisplayMode& mode, const GfxCaps& caps);
    ~NullGfxDevice() override;

    // Calls in order, by name with the first argument where it tells them
    // apart: "Clear", "BeginScene", "EndScene", "Present", "Reset",
    // "DiscardManagedResources", "SetViewport", "SetTransform World",
    // "MultiplyTransform World", "SetRenderState Lighting" (state names as
    // in GfxRenderState), "SetStageState 0 AlphaOp", "SetLight 0",
    // "EnableLight 0", "SetMaterial", "SetTexture 0", "SetRenderTarget",
    // "CreateTexture", "CreateVertexBuffer", "CreateIndexBuffer",
    // "DrawPrimitive", "DrawIndexedPrimitive", "DrawPrimitiveUp", "ReadPixels".
    //
    // The records hold one frame, so that a device presenting for ever keeps
    // a bounded record: the first Clear or BeginScene after a Present drops
    // everything recorded before it. After a frame they show that frame.
    std::vector<std::string> Calls() const;
    void ClearRecords();
    const std::vector<NullGfxDraw>& Draws() const { return draws; }
    const std::vector<NullGfxClear>& Clears() const { return clears; }
    bool InScene() const { return inScene; }
    int PresentCount() const { return presents; }

    // Behaviour on request.
    void SetDeviceState(GfxDeviceState state) { deviceState = state; }
    void FailResets(int count, GfxStatus status);
    void FailTextureCreations(int count, GfxStatus status);
    void FailBufferCreations(int count, GfxStatus status);
    void SetDisplayMode(const GfxDisplayMode& mode) { displayMode = mode; }

    GfxDeviceState CheckState() override;
    GfxStatus Reset(const GfxPresentParams& params) override;
    void DiscardManagedResources() override;
    GfxDisplayMode GetDisplayMode() override { return displayMode; }
    GfxCaps GetCaps() override { return caps; }
    GfxPresentParams GetPresentParams() override { return presentParams; }

    GfxStatus Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
    GfxStatus BeginScene() override;
    GfxStatus EndScene() override;
    GfxStatus Present() override;

    GfxViewport GetViewport() override { return viewport; }
    GfxStatus SetViewport(const GfxViewport& value) override;

    void SetTransform(GfxTransform kind, const GfxMatrix& matrix) override;
    GfxMatrix GetTransform(GfxTransform kind) override;
    void MultiplyTransform(GfxTransform kind, const GfxMatrix& matrix) override;

    void SetRenderState(GfxRenderState state, uint32_t value) override;
    uint32_t GetRenderState(GfxRenderState state) override;
    void SetStageState(uint32_t stage, GfxStageState state, uint32_t value) override;
    uint32_t GetStageState(uint32_t stage, GfxStageState state) override;

    GfxStatus SetLight(uint32_t index, const GfxLight& light) override;
    bool GetLight(uint32_t index, GfxLight& light) override;
    GfxStatus EnableLight(uint32_t index, bool enable) override;
    bool IsLightEnabled(uint32_t index) override;
    void SetMaterial(const GfxMaterial& value) override;
    GfxMaterial GetMaterial() override { return material; }

    GfxStatus CreateTexture(uint32_t width, uint32_t height, GfxFormat format, GfxUsage usage,
                            std::shared_ptr<GfxTexture>& texture) override;
    GfxStatus CreateVertexBuffer(GfxVertexLayout layout, uint32_t vertexCount,
                                 std::shared_ptr<GfxVertexBuffer>& buffer) override;
    GfxStatus CreateIndexBuffer(uint32_t indexCount, std::shared_ptr<GfxIndexBuffer>& buffer) override;

    void SetTexture(uint32_t stage, const std::shared_ptr<GfxTexture>& texture) override;
    std::shared_ptr<GfxTexture> GetTexture(uint32_t stage) override;
    GfxStatus SetRenderTarget(const std::shared_ptr<GfxTexture>& target, GfxFormat depthFormat) override;
    std::shared_ptr<GfxTexture> GetRenderTarget() override { return renderTarget; }
    GfxFormat GetRenderTargetDepthFormat() const { return renderTargetDepth; }

    GfxStatus DrawPrimitive(GfxPrimitive primitive, const GfxVertexBuffer& vertices, uint32_t startVertex,
                            uint32_t primitiveCount) override;
    GfxStatus DrawIndexedPrimitive(GfxPrimitive primitive, const GfxVertexBuffer& vertices,
                                   const GfxIndexBuffer& indices, uint32_t minIndex, uint32_t vertexCount,
                                   uint32_t startIndex, uint32_t primitiveCount) override;
    GfxStatus DrawPrimitiveUp(GfxPrimitive primitive, GfxVertexLayout layout, const void* vertices,
                              uint32_t primitiveCount) override;

    GfxStatus ReadPixels(const std::shared_ptr<GfxTexture>& target, GfxImage& image) override;

private:
    void Record(std::string call);
    void ApplyDefaults();
    bool TakeFailure(std::pair<int, GfxStatus>& failure, GfxStatus& status);
    NullGfxDraw MakeDraw(GfxPrimitive primitive, GfxVertexLayout layout, uint32_t primitiveCount) const;
    void ResizeViewportToTarget();
    // Called where a frame may begin; only the main thread gets there.
    void StartFrameRecords();

    mutable std::mutex recordLock; // creation may come from loader threads
    std::vector<std::string> calls;
    std::vector<NullGfxDraw> draws;
    std::vector<NullGfxClear> clears;
    bool frameEnded = false; // presented since the records began
    uint32_t backBufferColour = 0;

    GfxPresentParams presentParams;
    GfxDisplayMode displayMode;
    GfxCaps caps;
    GfxDeviceState deviceState = GfxDeviceState::Ok;
    GfxViewport viewport;
    bool inScene = false;
    int presents = 0;
    std::pair<int, GfxStatus> resetFailures{0, GfxStatus::Ok};
    std::pair<int, GfxStatus> textureFailures{0, GfxStatus::Ok};
    std::pair<int, GfxStatus> bufferFailures{0, GfxStatus::Ok};

    GfxMatrix transforms[static_cast<int>(GfxTransform::Count)];
    uint32_t renderStates[static_cast<int>(GfxRenderState::Count)] = {};
    uint32_t stageStates[GfxTextureStages][static_cast<int>(GfxStageState::Count)] = {};
    GfxLight lights[GfxMaxLights];
    bool lightSet[GfxMaxLights] = {};
    bool lightEnabled[GfxMaxLights] = {};
    GfxMaterial material;
    std::shared_ptr<GfxTexture> textures[GfxTextureStages];
    std::shared_ptr<GfxTexture> renderTarget;
    GfxFormat renderTargetDepth = GfxFormat::Unknown;
};

// The machine as tests want it. By default: a 1280 x 1024 Xrgb8888 desktop;
// both device kinds accept Argb8888, Argb4444, Argb1555 and Xrgb8888 as
// textures and render targets, and Depth16, Depth24X8, Depth24Stencil8 and
// Depth32 as depth buffers; every device kind and processing pair can be created.
class NullGfxSystem : public GfxSystem {
public:
    struct Attempt {
        GfxDeviceKind kind;
        GfxVertexProcessing processing;
        GfxPresentParams params;
    };

    NullGfxSystem();

    void SetDisplayMode(const GfxDisplayMode& mode) { displayMode = mode; }
    void SetSupportedFormats(GfxDeviceKind kind, GfxUsage usage, std::vector<GfxFormat> formats);
    void SetCaps(GfxDeviceKind kind, const GfxCaps& caps);
    // Only these pairs can be created; the others fail.
    void SetCreatablePairs(std::vector<std::pair<GfxDeviceKind, GfxVertexProcessing>> pairs);

    const std::vector<Attempt>& Attempts() const { return attempts; }
    // The last device created; owned by whoever received it.
    NullGfxDevice* LastDevice() const { return lastDevice; }

    GfxDisplayMode GetDisplayMode() override { return displayMode; }
    bool CheckFormat(GfxDeviceKind kind, GfxFormat displayFormat, GfxUsage usage, GfxFormat format) override;
    GfxCaps GetCaps(GfxDeviceKind kind) override;
    GfxStatus CreateDevice(GfxDeviceKind kind, GfxVertexProcessing processing, const GfxPresentParams& params,
                           std::unique_ptr<GfxDevice>& device) override;

private:
    GfxDisplayMode displayMode;
    std::map<std::pair<GfxDeviceKind, GfxUsage>, std::vector<GfxFormat>> formats;
    std::map<GfxDeviceKind, GfxCaps> caps;
    std::vector<std::pair<GfxDeviceKind, GfxVertexProcessing>> creatable;
    std::vector<Attempt> attempts;
    NullGfxDevice* lastDevice = nullptr;
};

} // namespace vorn2
