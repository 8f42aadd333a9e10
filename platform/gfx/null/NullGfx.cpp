/*
 * Implements the hardware-free graphics backend declared in NullGfx.h. NullGfxSystem hands out
 * NullGfxDevice objects according to the formats, caps and creatable kind/processing pairs it has
 * been given, and it logs every creation attempt. Each device stores whatever state it is set to
 * and returns it from the matching getter. It also appends a named entry to its call record for
 * each call and takes a snapshot of the current state at each draw and clear. Textures and buffers
 * are plain byte vectors; the draw and clear paths reach them by casting interface references to
 * the local Null types, so those objects must come from this backend. Present marks the frame
 * ended, and the next Clear or BeginScene empties the records.
 */
#include "platform/gfx/null/NullGfx.h"

#include <algorithm>

namespace vorn2 {
namespace {

// Indexed by the integer value of GfxRenderState, so entries must follow the enum's order; the
// static_assert below only checks the count.
const char* const RenderStateNames[] = {
    "ZEnable",         "ZWriteEnable",  "ZFunc",         "CullMode",      "ShadeMode",        "Lighting",
    "Ambient",         "NormalizeNormals", "AlphaBlendEnable", "SrcBlend",  "DestBlend",        "AlphaTestEnable",
    "AlphaRef",        "AlphaFunc",     "FogEnable",     "FogColour",     "FogStart",         "FogEnd",
    "FogTableMode",    "FogVertexMode", "RangeFogEnable", "StencilEnable", "DepthBias",
};
static_assert(std::size(RenderStateNames) == static_cast<size_t>(GfxRenderState::Count));

// Indexed by the integer value of GfxStageState, giving the names used in "SetStageState <stage>
// <name>" records.
const char* const StageStateNames[] = {
    "ColourOp", "ColourArg1", "ColourArg2",   "AlphaOp",   "AlphaArg1", "AlphaArg2",
    "AddressU", "AddressV",   "BorderColour", "MagFilter", "MinFilter", "MipFilter",
};
static_assert(std::size(StageStateNames) == static_cast<size_t>(GfxStageState::Count));

// Indexed by the integer value of GfxTransform for the SetTransform and MultiplyTransform records.
const char* const TransformNames[] = {"World", "View", "Projection", "Texture0"};
static_assert(std::size(TransformNames) == static_cast<size_t>(GfxTransform::Count));

// Texture that only holds bytes. Storage is always 4 bytes per pixel, whatever the format. For a
// render target it remembers only the last clear colour, which ReadPixels repeats over the whole
// image.
class NullTexture : public GfxTexture {
public:
    // Example: 16 x 8 allocates 16 * 8 * 4 = 512 zeroed bytes. The width is widened to size_t
    // before multiplying so large sizes do not wrap in 32 bits.
    NullTexture(uint32_t width, uint32_t height, GfxFormat format, GfxUsage usage)
        : width(width), height(height), format(format), usage(usage), pixels(size_t(width) * height * 4)
    {
    }
    uint32_t Width() const override { return width; }
    uint32_t Height() const override { return height; }
    GfxFormat Format() const override { return format; }
    GfxUsage Usage() const override { return usage; }
    // What ReadPixels gives for a render target.
    uint32_t clearColour = 0;
    // Only plain textures can be locked; render targets and other usages report failure. The pitch
    // is always the tight row size, width * 4.
    bool Lock(GfxLockedRect& locked) override
    {
        if (usage != GfxUsage::Texture)
            return false;
        locked.bits = pixels.data();
        locked.pitch = width * 4;
        return true;
    }
    void Unlock() override {}
    // Copies row by row so a source pitch wider than the row is allowed. Example: width 3 with
    // pitch 16 copies 12 bytes from each 16-byte source row. A null source, a pitch below width *
    // 4, or a non-texture usage returns false with nothing copied.
    bool Fill(const uint8_t* rgba, uint32_t pitch) override
    {
        if (usage != GfxUsage::Texture || !rgba || pitch < width * 4)
            return false;
        for (uint32_t row = 0; row < height; ++row)
            std::copy_n(rgba + size_t(row) * pitch, width * 4, pixels.data() + size_t(row) * width * 4);
        return true;
    }

private:
    uint32_t width;
    uint32_t height;
    GfxFormat format;
    GfxUsage usage;
    std::vector<uint8_t> pixels;
};

// Holds count * GfxVertexStride(layout) bytes. Lock hands out that storage directly, and Data lets
// the draw calls copy vertices out of it.
class NullVertexBuffer : public GfxVertexBuffer {
public:
    NullVertexBuffer(GfxVertexLayout layout, uint32_t count)
        : layout(layout), count(count), bytes(size_t(count) * GfxVertexStride(layout))
    {
    }
    GfxVertexLayout Layout() const override { return layout; }
    uint32_t VertexCount() const override { return count; }
    void* Lock() override { return bytes.data(); }
    void Unlock() override {}
    const uint8_t* Data() const { return bytes.data(); }

private:
    GfxVertexLayout layout;
    uint32_t count;
    std::vector<uint8_t> bytes;
};

// Holds count 16-bit indices, zero-initialised. Draws read them through Data after casting the
// interface reference.
class NullIndexBuffer : public GfxIndexBuffer {
public:
    explicit NullIndexBuffer(uint32_t count) : indices(count) {}
    uint32_t IndexCount() const override { return static_cast<uint32_t>(indices.size()); }
    uint16_t* Lock() override { return indices.data(); }
    void Unlock() override {}
    const uint16_t* Data() const { return indices.data(); }

private:
    std::vector<uint16_t> indices;
};

// Tests the format's integer value against a fixed inclusive range. CreateTexture refuses any
// format inside it.
bool IsDepthFormat(GfxFormat format)
{
    return static_cast<uint32_t>(format) >= 70 && static_cast<uint32_t>(format) <= 80;
}

} // namespace

// Every state starts at the defaults that ApplyDefaults sets, the same values a successful Reset
// restores.
NullGfxDevice::NullGfxDevice(const GfxPresentParams& params, const GfxDisplayMode& mode, const GfxCaps& caps)
    : presentParams(params), displayMode(mode), caps(caps)
{
    ApplyDefaults();
}

NullGfxDevice::~NullGfxDevice() = default;

// Returns the device to its initial state. Transforms become default matrices. Render states take
// GfxDefaultRenderState, whose result depends on whether the present parameters ask for an auto
// depth-stencil. All textures, lights, the material and the render target are dropped. Call
// records, the present count and the back-buffer clear colour are left unchanged.
void NullGfxDevice::ApplyDefaults()
{
    for (auto& transform : transforms)
        transform = GfxMatrix();
    for (int state = 0; state < static_cast<int>(GfxRenderState::Count); ++state)
        renderStates[state] = GfxDefaultRenderState(static_cast<GfxRenderState>(state), presentParams.autoDepthStencil);
    for (uint32_t stage = 0; stage < GfxTextureStages; ++stage) {
        for (int state = 0; state < static_cast<int>(GfxStageState::Count); ++state)
            stageStates[stage][state] = GfxDefaultStageState(stage, static_cast<GfxStageState>(state));
        textures[stage].reset();
    }
    for (uint32_t index = 0; index < GfxMaxLights; ++index) {
        lights[index] = GfxLight();
        lightSet[index] = false;
        lightEnabled[index] = false;
    }
    material = GfxMaterial();
    renderTarget.reset();
    renderTargetDepth = GfxFormat::Unknown;
    // A zero back-buffer size means 640 x 480 here. ResizeViewportToTarget and ReadPixels use the
    // same fallback.
    uint32_t width = presentParams.backBufferWidth ? presentParams.backBufferWidth : 640;
    uint32_t height = presentParams.backBufferHeight ? presentParams.backBufferHeight : 480;
    viewport = GfxViewport{0, 0, width, height, 0.0f, 1.0f};
    inScene = false;
}

// Takes recordLock itself, so callers must not already hold it: std::mutex is not recursive.
void NullGfxDevice::Record(std::string call)
{
    std::lock_guard lock(recordLock);
    calls.push_back(std::move(call));
}

std::vector<std::string> NullGfxDevice::Calls() const
{
    std::lock_guard lock(recordLock);
    return calls;
}

// Drops the previous frame's records only once Present has set frameEnded. Callers record their
// own call after this, so the new frame's list starts with that call. The present count survives.
void NullGfxDevice::StartFrameRecords()
{
    if (!frameEnded)
        return;
    frameEnded = false;
    std::lock_guard lock(recordLock);
    calls.clear();
    draws.clear();
    clears.clear();
}

// Unlike StartFrameRecords, also zeroes the present count and forgets that a frame ended.
void NullGfxDevice::ClearRecords()
{
    std::lock_guard lock(recordLock);
    calls.clear();
    draws.clear();
    clears.clear();
    presents = 0;
    frameEnded = false;
}

// The next count Reset calls return status before doing anything else. Zero or a negative count
// disables the failure.
void NullGfxDevice::FailResets(int count, GfxStatus status)
{
    resetFailures = {count, status};
}

void NullGfxDevice::FailTextureCreations(int count, GfxStatus status)
{
    std::lock_guard lock(recordLock);
    textureFailures = {count, status};
}

void NullGfxDevice::FailBufferCreations(int count, GfxStatus status)
{
    std::lock_guard lock(recordLock);
    bufferFailures = {count, status};
}

// Consumes one injected failure. Example: {2, Failed} makes two calls return Failed and leaves {0,
// Failed}, after which calls proceed normally.
bool NullGfxDevice::TakeFailure(std::pair<int, GfxStatus>& failure, GfxStatus& status)
{
    if (failure.first <= 0)
        return false;
    --failure.first;
    status = failure.second;
    return true;
}

GfxDeviceState NullGfxDevice::CheckState()
{
    return deviceState;
}

// The call is recorded even when it fails. Injected failures win over the lost state. Any state
// other than Lost is replaced by Ok once the new parameters and defaults are applied.
GfxStatus NullGfxDevice::Reset(const GfxPresentParams& params)
{
    Record("Reset");
    GfxStatus status;
    if (TakeFailure(resetFailures, status))
        return status;
    if (deviceState == GfxDeviceState::Lost)
        return GfxStatus::DeviceLost;
    presentParams = params;
    ApplyDefaults();
    deviceState = GfxDeviceState::Ok;
    return GfxStatus::Ok;
}

void NullGfxDevice::DiscardManagedResources()
{
    Record("DiscardManagedResources");
}

GfxStatus NullGfxDevice::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil)
{
    StartFrameRecords();
    Record("Clear");
    // Only a clear that includes the colour target changes what ReadPixels returns. The cast
    // relies on the current target being a NullTexture. The clear is logged whatever its flags.
    if ((flags & GfxClearTarget) != 0)
        (renderTarget ? static_cast<NullTexture&>(*renderTarget).clearColour : backBufferColour) = argb;
    clears.push_back(NullGfxClear{flags, argb, z, stencil, renderTarget});
    return GfxStatus::Ok;
}

// A nested BeginScene is recorded and then rejected without changing inScene.
GfxStatus NullGfxDevice::BeginScene()
{
    StartFrameRecords();
    Record("BeginScene");
    if (inScene)
        return GfxStatus::InvalidCall;
    inScene = true;
    return GfxStatus::Ok;
}

GfxStatus NullGfxDevice::EndScene()
{
    Record("EndScene");
    if (!inScene)
        return GfxStatus::InvalidCall;
    inScene = false;
    return GfxStatus::Ok;
}

// Any state other than Ok fails without counting the present or ending the frame, so the records
// keep growing until a Present succeeds.
GfxStatus NullGfxDevice::Present()
{
    Record("Present");
    if (deviceState != GfxDeviceState::Ok)
        return GfxStatus::DeviceLost;
    ++presents;
    frameEnded = true;
    return GfxStatus::Ok;
}

GfxStatus NullGfxDevice::SetViewport(const GfxViewport& value)
{
    Record("SetViewport");
    viewport = value;
    return GfxStatus::Ok;
}

void NullGfxDevice::SetTransform(GfxTransform kind, const GfxMatrix& matrix)
{
    Record(std::string("SetTransform ") + TransformNames[static_cast<int>(kind)]);
    transforms[static_cast<int>(kind)] = matrix;
}

GfxMatrix NullGfxDevice::GetTransform(GfxTransform kind)
{
    return transforms[static_cast<int>(kind)];
}

// The given matrix is the first argument of GfxMultiply and the stored matrix the second. The
// result replaces the stored matrix.
void NullGfxDevice::MultiplyTransform(GfxTransform kind, const GfxMatrix& matrix)
{
    Record(std::string("MultiplyTransform ") + TransformNames[static_cast<int>(kind)]);
    GfxMatrix& transform = transforms[static_cast<int>(kind)];
    transform = GfxMultiply(matrix, transform);
}

void NullGfxDevice::SetRenderState(GfxRenderState state, uint32_t value)
{
    Record(std::string("SetRenderState ") + RenderStateNames[static_cast<int>(state)]);
    renderStates[static_cast<int>(state)] = value;
}

uint32_t NullGfxDevice::GetRenderState(GfxRenderState state)
{
    return renderStates[static_cast<int>(state)];
}

// Out-of-range stages are still recorded but store nothing, and GetStageState returns 0 for them.
void NullGfxDevice::SetStageState(uint32_t stage, GfxStageState state, uint32_t value)
{
    Record("SetStageState " + std::to_string(stage) + " " + StageStateNames[static_cast<int>(state)]);
    if (stage < GfxTextureStages)
        stageStates[stage][static_cast<int>(state)] = value;
}

uint32_t NullGfxDevice::GetStageState(uint32_t stage, GfxStageState state)
{
    return stage < GfxTextureStages ? stageStates[stage][static_cast<int>(state)] : 0;
}

GfxStatus NullGfxDevice::SetLight(uint32_t index, const GfxLight& light)
{
    Record("SetLight " + std::to_string(index));
    if (index >= GfxMaxLights)
        return GfxStatus::InvalidCall;
    lights[index] = light;
    lightSet[index] = true;
    return GfxStatus::Ok;
}

bool NullGfxDevice::GetLight(uint32_t index, GfxLight& light)
{
    if (index >= GfxMaxLights || !lightSet[index])
        return false;
    light = lights[index];
    return true;
}

// Enabling or disabling also marks the light as set, so GetLight then succeeds and returns
// whatever light is stored, a default one if none was given.
GfxStatus NullGfxDevice::EnableLight(uint32_t index, bool enable)
{
    Record("EnableLight " + std::to_string(index));
    if (index >= GfxMaxLights)
        return GfxStatus::InvalidCall;
    lightEnabled[index] = enable;
    lightSet[index] = true;
    return GfxStatus::Ok;
}

bool NullGfxDevice::IsLightEnabled(uint32_t index)
{
    return index < GfxMaxLights && lightEnabled[index];
}

void NullGfxDevice::SetMaterial(const GfxMaterial& value)
{
    Record("SetMaterial");
    material = value;
}

// Record runs before recordLock is taken because it locks on its own. The lock is then held
// through TakeFailure so loader threads share the failure count. An injected failure is used up
// before the arguments are checked, so even an invalid request consumes one.
GfxStatus NullGfxDevice::CreateTexture(uint32_t width, uint32_t height, GfxFormat format, GfxUsage usage,
                                       std::shared_ptr<GfxTexture>& texture)
{
    Record("CreateTexture");
    std::lock_guard lock(recordLock);
    GfxStatus status;
    if (TakeFailure(textureFailures, status))
        return status;
    // Zero sizes, sizes above the caps, depth-stencil usage and formats in IsDepthFormat's range
    // are refused. With squareTexturesOnly, 64 x 32 is also refused.
    if (width == 0 || height == 0 || width > caps.maxTextureWidth || height > caps.maxTextureHeight ||
        usage == GfxUsage::DepthStencil || IsDepthFormat(format))
        return GfxStatus::InvalidCall;
    if (caps.squareTexturesOnly && width != height)
        return GfxStatus::InvalidCall;
    texture = std::make_shared<NullTexture>(width, height, format, usage);
    return GfxStatus::Ok;
}

// Vertex and index buffer creation draw on the same bufferFailures count.
GfxStatus NullGfxDevice::CreateVertexBuffer(GfxVertexLayout layout, uint32_t vertexCount,
                                            std::shared_ptr<GfxVertexBuffer>& buffer)
{
    Record("CreateVertexBuffer");
    std::lock_guard lock(recordLock);
    GfxStatus status;
    if (TakeFailure(bufferFailures, status))
        return status;
    if (vertexCount == 0)
        return GfxStatus::InvalidCall;
    buffer = std::make_shared<NullVertexBuffer>(layout, vertexCount);
    return GfxStatus::Ok;
}

GfxStatus NullGfxDevice::CreateIndexBuffer(uint32_t indexCount, std::shared_ptr<GfxIndexBuffer>& buffer)
{
    Record("CreateIndexBuffer");
    std::lock_guard lock(recordLock);
    GfxStatus status;
    if (TakeFailure(bufferFailures, status))
        return status;
    if (indexCount == 0)
        return GfxStatus::InvalidCall;
    buffer = std::make_shared<NullIndexBuffer>(indexCount);
    return GfxStatus::Ok;
}

void NullGfxDevice::SetTexture(uint32_t stage, const std::shared_ptr<GfxTexture>& texture)
{
    Record("SetTexture " + std::to_string(stage));
    if (stage < GfxTextureStages)
        textures[stage] = texture;
}

std::shared_ptr<GfxTexture> NullGfxDevice::GetTexture(uint32_t stage)
{
    return stage < GfxTextureStages ? textures[stage] : nullptr;
}

// A render target gives a viewport of its own size; the back buffer gives its size, with 640 x 480
// for zero dimensions. Any viewport set earlier is replaced.
void NullGfxDevice::ResizeViewportToTarget()
{
    if (renderTarget)
        viewport = GfxViewport{0, 0, renderTarget->Width(), renderTarget->Height(), 0.0f, 1.0f};
    else
        viewport = GfxViewport{0, 0, presentParams.backBufferWidth ? presentParams.backBufferWidth : 640,
                               presentParams.backBufferHeight ? presentParams.backBufferHeight : 480, 0.0f, 1.0f};
}

// A texture that is not a render target is refused before anything changes. Passing null goes back
// to the back buffer, whose depth format comes from the present parameters and ignores
// depthFormat.
GfxStatus NullGfxDevice::SetRenderTarget(const std::shared_ptr<GfxTexture>& target, GfxFormat depthFormat)
{
    Record("SetRenderTarget");
    if (target && target->Usage() != GfxUsage::RenderTarget)
        return GfxStatus::InvalidCall;
    renderTarget = target;
    renderTargetDepth = target ? depthFormat : presentParams.depthFormat;
    ResizeViewportToTarget();
    return GfxStatus::Ok;
}

// Snapshots the state at draw time. Only stage 0's texture and stage states are kept, and later
// state changes do not alter drawn records.
NullGfxDraw NullGfxDevice::MakeDraw(GfxPrimitive primitive, GfxVertexLayout layout, uint32_t primitiveCount) const
{
    NullGfxDraw draw;
    draw.primitive = primitive;
    draw.layout = layout;
    draw.primitiveCount = primitiveCount;
    draw.texture = textures[0];
    draw.target = renderTarget;
    draw.world = transforms[static_cast<int>(GfxTransform::World)];
    draw.view = transforms[static_cast<int>(GfxTransform::View)];
    draw.projection = transforms[static_cast<int>(GfxTransform::Projection)];
    draw.material = material;
    std::copy(std::begin(renderStates), std::end(renderStates), draw.renderStates);
    std::copy(std::begin(stageStates[0]), std::end(stageStates[0]), draw.stageStates);
    return draw;
}

GfxStatus NullGfxDevice::DrawPrimitive(GfxPrimitive primitive, const GfxVertexBuffer& vertices, uint32_t startVertex,
                                       uint32_t primitiveCount)
{
    Record("DrawPrimitive");
    // A zero count from GfxVertexCount is refused. The bound check is done in 64 bits so that, for
    // example, startVertex 0xFFFFFFFF plus 3 cannot wrap below VertexCount.
    uint32_t used = GfxVertexCount(primitive, primitiveCount);
    if (used == 0 || uint64_t(startVertex) + used > vertices.VertexCount())
        return GfxStatus::InvalidCall;
    NullGfxDraw draw = MakeDraw(primitive, vertices.Layout(), primitiveCount);
    uint32_t stride = GfxVertexStride(vertices.Layout());
    // Copies only the vertices this draw reaches: used * stride bytes starting at startVertex *
    // stride.
    const uint8_t* data = static_cast<const NullVertexBuffer&>(vertices).Data() + size_t(startVertex) * stride;
    draw.vertices.assign(data, data + size_t(used) * stride);
    draws.push_back(std::move(draw));
    return GfxStatus::Ok;
}

GfxStatus NullGfxDevice::DrawIndexedPrimitive(GfxPrimitive primitive, const GfxVertexBuffer& vertices,
                                              const GfxIndexBuffer& indices, uint32_t minIndex, uint32_t vertexCount,
                                              uint32_t startIndex, uint32_t primitiveCount)
{
    Record("DrawIndexedPrimitive");
    uint32_t used = GfxVertexCount(primitive, primitiveCount);
    // The index range must fit the index buffer, and minIndex + vertexCount must fit the vertex
    // buffer. Both checks are done in 64 bits.
    if (used == 0 || uint64_t(startIndex) + used > indices.IndexCount() ||
        uint64_t(minIndex) + vertexCount > vertices.VertexCount())
        return GfxStatus::InvalidCall;
    const uint16_t* indexData = static_cast<const NullIndexBuffer&>(indices).Data() + startIndex;
    // Every index used must lie in [minIndex, minIndex + vertexCount). Example: minIndex 4 and
    // vertexCount 3 accept 4, 5 and 6 and refuse 7.
    for (uint32_t i = 0; i < used; ++i) {
        if (indexData[i] < minIndex || indexData[i] >= uint64_t(minIndex) + vertexCount)
            return GfxStatus::InvalidCall;
    }
    NullGfxDraw draw = MakeDraw(primitive, vertices.Layout(), primitiveCount);
    uint32_t stride = GfxVertexStride(vertices.Layout());
    const uint8_t* data = static_cast<const NullVertexBuffer&>(vertices).Data();
    // Copies the whole vertex buffer rather than a slice, so the recorded indices can be used as
    // they stand to look up vertices.
    draw.vertices.assign(data, data + size_t(vertices.VertexCount()) * stride);
    draw.indices.assign(indexData, indexData + used);
    draws.push_back(std::move(draw));
    return GfxStatus::Ok;
}

GfxStatus NullGfxDevice::DrawPrimitiveUp(GfxPrimitive primitive, GfxVertexLayout layout, const void* vertices,
                                         uint32_t primitiveCount)
{
    Record("DrawPrimitiveUp");
    uint32_t used = GfxVertexCount(primitive, primitiveCount);
    // Nothing bounds the caller's memory. It must hold used * GfxVertexStride(layout) bytes, which
    // is exactly what gets copied.
    if (used == 0 || !vertices)
        return GfxStatus::InvalidCall;
    NullGfxDraw draw = MakeDraw(primitive, layout, primitiveCount);
    const uint8_t* data = static_cast<const uint8_t*>(vertices);
    draw.vertices.assign(data, data + size_t(used) * GfxVertexStride(layout));
    draws.push_back(std::move(draw));
    return GfxStatus::Ok;
}

GfxStatus NullGfxDevice::ReadPixels(const std::shared_ptr<GfxTexture>& target, GfxImage& image)
{
    Record("ReadPixels");
    if (target && target->Usage() != GfxUsage::RenderTarget)
        return GfxStatus::InvalidCall;
    // A null target reads the back buffer, with the same 640 x 480 fallback for zero sizes.
    image.width = target ? target->Width() : (presentParams.backBufferWidth ? presentParams.backBufferWidth : 640);
    image.height =
        target ? target->Height() : (presentParams.backBufferHeight ? presentParams.backBufferHeight : 480);
    const uint32_t argb = target ? static_cast<const NullTexture&>(*target).clearColour : backBufferColour;
    // Turns the ARGB clear colour into RGBA bytes. Example: 0xFF102030 becomes {0x10, 0x20, 0x30,
    // 0xFF}, and that pixel fills every 4-byte slot of the image.
    const uint8_t pixel[4] = {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
    image.rgba.resize(size_t(image.width) * image.height * 4);
    for (size_t offset = 0; offset < image.rgba.size(); offset += 4)
        std::copy_n(pixel, 4, image.rgba.data() + offset);
    return GfxStatus::Ok;
}

NullGfxSystem::NullGfxSystem()
{
    displayMode = GfxDisplayMode{1280, 1024, 60, GfxFormat::Xrgb8888};
    const std::vector<GfxFormat> colour = {GfxFormat::Argb8888, GfxFormat::Argb4444, GfxFormat::Argb1555,
                                           GfxFormat::Xrgb8888};
    const std::vector<GfxFormat> depth = {GfxFormat::Depth16, GfxFormat::Depth24X8, GfxFormat::Depth24Stencil8,
                                          GfxFormat::Depth32};
    GfxCaps defaultCaps;
    defaultCaps.depthBias = true;
    defaultCaps.maxTextureWidth = 4096;
    defaultCaps.maxTextureHeight = 4096;
    // Both device kinds get identical format lists and caps. Each kind is paired with all three
    // processing modes, giving six creatable pairs.
    for (GfxDeviceKind kind : {GfxDeviceKind::Hardware, GfxDeviceKind::Reference}) {
        formats[{kind, GfxUsage::Texture}] = colour;
        formats[{kind, GfxUsage::RenderTarget}] = colour;
        formats[{kind, GfxUsage::DepthStencil}] = depth;
        caps[kind] = defaultCaps;
        for (GfxVertexProcessing processing :
             {GfxVertexProcessing::Hardware, GfxVertexProcessing::Mixed, GfxVertexProcessing::Software})
            creatable.emplace_back(kind, processing);
    }
}

// Replaces the list for that pair, so an empty list makes CheckFormat refuse every format for it.
void NullGfxSystem::SetSupportedFormats(GfxDeviceKind kind, GfxUsage usage, std::vector<GfxFormat> list)
{
    formats[{kind, usage}] = std::move(list);
}

void NullGfxSystem::SetCaps(GfxDeviceKind kind, const GfxCaps& value)
{
    caps[kind] = value;
}

void NullGfxSystem::SetCreatablePairs(std::vector<std::pair<GfxDeviceKind, GfxVertexProcessing>> pairs)
{
    creatable = std::move(pairs);
}

// The display format argument is ignored. operator[] inserts an empty list for a pair never
// configured, so such a pair accepts no format.
bool NullGfxSystem::CheckFormat(GfxDeviceKind kind, GfxFormat, GfxUsage usage, GfxFormat format)
{
    const auto& list = formats[{kind, usage}];
    return std::find(list.begin(), list.end(), format) != list.end();
}

GfxCaps NullGfxSystem::GetCaps(GfxDeviceKind kind)
{
    // A kind never configured gets a default-constructed GfxCaps, which is stored in the map from
    // then on.
    return caps[kind];
}

GfxStatus NullGfxSystem::CreateDevice(GfxDeviceKind kind, GfxVertexProcessing processing,
                                      const GfxPresentParams& params, std::unique_ptr<GfxDevice>& device)
{
    // Every attempt is logged before any check, so refused attempts show up too. Pairs not in the
    // creatable list fail with Failed. Supported pairs asking for an auto depth-stencil format
    // that is not listed fail with InvalidCall.
    attempts.push_back(Attempt{kind, processing, params});
    bool allowed = std::find(creatable.begin(), creatable.end(), std::make_pair(kind, processing)) != creatable.end();
    if (!allowed)
        return GfxStatus::Failed;
    if (params.autoDepthStencil && !CheckFormat(kind, displayMode.format, GfxUsage::DepthStencil, params.depthFormat))
        return GfxStatus::InvalidCall;
    GfxPresentParams used = params;
    // An Unknown back-buffer format is replaced by the display mode's format, and the device sees
    // the adjusted parameters.
    if (used.backBufferFormat == GfxFormat::Unknown)
        used.backBufferFormat = displayMode.format;
    auto created = std::make_unique<NullGfxDevice>(used, displayMode, caps[kind]);
    // Kept as a raw pointer so tests can inspect the device; ownership passes to the caller
    // through device.
    lastDevice = created.get();
    device = std::move(created);
    return GfxStatus::Ok;
}

} // namespace vorn2
