#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// The graphics device the engine draws through: a fixed-function device with
// readable state, shaped after what the graphics code asks of it. Backends:
// platform/gfx/gl (OpenGL through SDL) and platform/gfx/null (records calls).
//
// Threads: CreateTexture, CreateVertexBuffer, CreateIndexBuffer and the Lock,
// Unlock and Fill calls of the resources they return may run on loader
// threads (they touch memory only; the GL backend uploads on the main thread
// when a resource is first drawn after a change). Every other call belongs to
// the main thread.
namespace vorn2 {

enum class GfxStatus {
    Ok,
    Failed,
    InvalidCall,
    OutOfMemory,
    OutOfVideoMemory,
    DeviceLost,
    DeviceNotReset,
};

// The result codes the graphics code hands on for each status.
constexpr int32_t GfxResultCode(GfxStatus status)
{
    switch (status) {
    case GfxStatus::Ok: return 0;
    case GfxStatus::Failed: return static_cast<int32_t>(0x80004005u);
    case GfxStatus::InvalidCall: return static_cast<int32_t>(0x8876086Cu);
    case GfxStatus::OutOfMemory: return static_cast<int32_t>(0x8007000Eu);
    case GfxStatus::OutOfVideoMemory: return static_cast<int32_t>(0x8876017Cu);
    case GfxStatus::DeviceLost: return static_cast<int32_t>(0x88760868u);
    case GfxStatus::DeviceNotReset: return static_cast<int32_t>(0x88760869u);
    }
    return static_cast<int32_t>(0x80004005u);
}

// Pixel formats. The numbers are the ones the texture settings and their
// tests use, so a format can travel as a plain integer.
enum class GfxFormat : uint32_t {
    Unknown = 0,
    Rgb888 = 20,
    Argb8888 = 21,
    Xrgb8888 = 22,
    Rgb565 = 23,
    Xrgb1555 = 24,
    Argb1555 = 25,
    Argb4444 = 26,
    Rgb332 = 27,
    Alpha8 = 28,
    Argb8332 = 29,
    Xrgb4444 = 30,
    Depth32 = 71,
    Depth15Stencil1 = 73,
    Depth24Stencil8 = 75,
    Depth24X8 = 77,
    Depth24X4Stencil4 = 79,
    Depth16 = 80,
};

enum class GfxUsage {
    Texture,      // sampled only; filled from memory
    RenderTarget, // drawn into and sampled
    DepthStencil, // depth buffer of a render target or of the back buffer
};

enum class GfxDeviceKind { Hardware, Reference };
enum class GfxVertexProcessing { Hardware, Mixed, Software };
enum class GfxDeviceState { Ok, Lost, NotReset };

struct GfxDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    GfxFormat format = GfxFormat::Unknown;
};

struct GfxCaps {
    bool depthBias = false;          // the depth-bias render state works
    bool squareTexturesOnly = false; // textures must be square
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
};

// What a device is created or reset with. A windowed device with width and
// height 0 takes the window's client size.
struct GfxPresentParams {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    GfxFormat backBufferFormat = GfxFormat::Unknown;
    bool windowed = true;
    bool autoDepthStencil = false;
    GfxFormat depthFormat = GfxFormat::Unknown;
    void* window = nullptr; // the native window of platform/window (Window::NativeHandle)
};

struct GfxViewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// Row-vector matrix: a point p maps to p * m; translation in m[3][0..2].
struct GfxMatrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

GfxMatrix GfxMultiply(const GfxMatrix& first, const GfxMatrix& second); // first applies first

struct GfxColour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

struct GfxVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

enum class GfxLightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct GfxLight {
    GfxLightType type = GfxLightType::Directional;
    GfxColour diffuse;
    GfxColour specular;
    GfxColour ambient;
    GfxVec3 position;
    GfxVec3 direction;
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
};

struct GfxMaterial {
    GfxColour diffuse;
    GfxColour ambient;
    GfxColour specular;
    GfxColour emissive;
    float power = 0.0f;
};

enum class GfxTransform { World, View, Projection, Texture0, Count };

// Render states. Every value is a uint32; float states (fog start and end)
// carry the float's bits (GfxFloatBits).
enum class GfxRenderState {
    ZEnable,          // bool
    ZWriteEnable,     // bool
    ZFunc,            // GfxCompare
    CullMode,         // GfxCull
    ShadeMode,        // GfxShade
    Lighting,         // bool
    Ambient,          // colour 0xAARRGGBB
    NormalizeNormals, // bool
    AlphaBlendEnable, // bool
    SrcBlend,         // GfxBlend
    DestBlend,        // GfxBlend
    AlphaTestEnable,  // bool
    AlphaRef,         // 0..255
    AlphaFunc,        // GfxCompare
    FogEnable,        // bool
    FogColour,        // colour 0xAARRGGBB
    FogStart,         // float bits
    FogEnd,           // float bits
    FogTableMode,     // GfxFogMode
    FogVertexMode,    // GfxFogMode
    RangeFogEnable,   // bool
    StencilEnable,    // bool
    DepthBias,        // 0..16, larger draws nearer
    Count
};

enum GfxCull : uint32_t { GfxCullNone = 1, GfxCullClockwise = 2, GfxCullCounterClockwise = 3 };
enum GfxShade : uint32_t { GfxShadeFlat = 1, GfxShadeGouraud = 2 };
enum GfxFogMode : uint32_t { GfxFogNone = 0, GfxFogExp = 1, GfxFogExp2 = 2, GfxFogLinear = 3 };
enum GfxCompare : uint32_t {
    GfxCompareNever = 1,
    GfxCompareLess = 2,
    GfxCompareEqual = 3,
    GfxCompareLessEqual = 4,
    GfxCompareGreater = 5,
    GfxCompareNotEqual = 6,
    GfxCompareGreaterEqual = 7,
    GfxCompareAlways = 8,
};
enum GfxBlend : uint32_t {
    GfxBlendZero = 1,
    GfxBlendOne = 2,
    GfxBlendSrcColour = 3,
    GfxBlendInvSrcColour = 4,
    GfxBlendSrcAlpha = 5,
    GfxBlendInvSrcAlpha = 6,
    GfxBlendDestAlpha = 7,
    GfxBlendInvDestAlpha = 8,
    GfxBlendDestColour = 9,
    GfxBlendInvDestColour = 10,
};

// Texture-stage states.
enum class GfxStageState {
    ColourOp,  // GfxTextureOp
    ColourArg1, // GfxTextureArg
    ColourArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    AddressU, // GfxAddress
    AddressV,
    BorderColour, // colour 0xAARRGGBB
    MagFilter,    // GfxFilter
    MinFilter,
    MipFilter,
    Count
};

enum GfxTextureOp : uint32_t {
    GfxOpDisable = 1,
    GfxOpSelectArg1 = 2,
    GfxOpSelectArg2 = 3,
    GfxOpModulate = 4,
    GfxOpModulate2x = 5,
    GfxOpModulate4x = 6,
    GfxOpAdd = 7,
};
enum GfxTextureArg : uint32_t { GfxArgDiffuse = 0, GfxArgCurrent = 1, GfxArgTexture = 2 };
enum GfxAddress : uint32_t { GfxAddressWrap = 1, GfxAddressMirror = 2, GfxAddressClamp = 3, GfxAddressBorder = 4 };
enum GfxFilter : uint32_t { GfxFilterNone = 0, GfxFilterPoint = 1, GfxFilterLinear = 2 };

constexpr uint32_t GfxTextureStages = 2;
constexpr uint32_t GfxMaxLights = 8;

// State every new or reset device starts from (the classic fixed-function defaults).
uint32_t GfxDefaultRenderState(GfxRenderState state, bool autoDepthStencil);
uint32_t GfxDefaultStageState(uint32_t stage, GfxStageState state);

inline uint32_t GfxFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float GfxBitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Vertex layouts (all little-endian packed floats, colours 0xAARRGGBB):
//   PosNormalUv    32 bytes: x y z, nx ny nz, u v           (meshes, models)
//   PosUv          20 bytes: x y z, u v                     (quads, 2D)
//   PosColourUv    24 bytes: x y z, colour, u v
//   ScreenColourUv 28 bytes: x y z rhw (pixels, already transformed), colour, u v
// Layouts without a colour are lit by the material (or take white when
// lighting is off); layouts without a normal light with the zero normal.
enum class GfxVertexLayout { PosNormalUv, PosUv, PosColourUv, ScreenColourUv };

constexpr uint32_t GfxVertexStride(GfxVertexLayout layout)
{
    switch (layout) {
    case GfxVertexLayout::PosNormalUv: return 32;
    case GfxVertexLayout::PosUv: return 20;
    case GfxVertexLayout::PosColourUv: return 24;
    case GfxVertexLayout::ScreenColourUv: return 28;
    }
    return 0;
}

struct GfxVertexPosNormalUv {
    float x, y, z, nx, ny, nz, u, v;
};
struct GfxVertexPosUv {
    float x, y, z, u, v;
};
struct GfxVertexPosColourUv {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
struct GfxVertexScreenColourUv {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

enum class GfxPrimitive { PointList, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };

// Vertices that primitiveCount primitives of this type use.
constexpr uint32_t GfxVertexCount(GfxPrimitive primitive, uint32_t primitiveCount)
{
    if (primitiveCount == 0)
        return 0;
    switch (primitive) {
    case GfxPrimitive::PointList: return primitiveCount;
    case GfxPrimitive::LineList: return primitiveCount * 2;
    case GfxPrimitive::LineStrip: return primitiveCount + 1;
    case GfxPrimitive::TriangleList: return primitiveCount * 3;
    case GfxPrimitive::TriangleStrip:
    case GfxPrimitive::TriangleFan: return primitiveCount + 2;
    }
    return 0;
}

// An image in memory: rows top to bottom, 4 bytes a pixel in the order R, G, B, A.
struct GfxImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

struct GfxLockedRect {
    uint8_t* bits = nullptr; // R, G, B, A bytes, rows top to bottom
    uint32_t pitch = 0;      // bytes from one row to the next
};

// A 2D texture with one level. Its pixels are kept as RGBA8 whatever its
// format; the format says what the device was asked for.
class GfxTexture {
public:
    virtual ~GfxTexture() = default;
    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;
    virtual GfxFormat Format() const = 0;
    virtual GfxUsage Usage() const = 0;
    // Plain textures only: direct access to the pixels; Unlock publishes them.
    virtual bool Lock(GfxLockedRect& locked) = 0;
    virtual void Unlock() = 0;
    // Plain textures only: replaces every pixel; pitch is the source's row step in bytes.
    virtual bool Fill(const uint8_t* rgba, uint32_t pitch) = 0;
};

class GfxVertexBuffer {
public:
    virtual ~GfxVertexBuffer() = default;
    virtual GfxVertexLayout Layout() const = 0;
    virtual uint32_t VertexCount() const = 0;
    virtual void* Lock() = 0; // the whole buffer, read and write
    virtual void Unlock() = 0;
};

// 16-bit indices.
class GfxIndexBuffer {
public:
    virtual ~GfxIndexBuffer() = default;
    virtual uint32_t IndexCount() const = 0;
    virtual uint16_t* Lock() = 0;
    virtual void Unlock() = 0;
};

// Running totals of a device's work, for measuring frames: the draws asked
// of it and the draw calls it passed on to the driver (fewer where it joins draws).
struct GfxCounters {
    uint64_t draws = 0;
    uint64_t driverDraws = 0;
};

enum GfxClearFlags : uint32_t { GfxClearTarget = 1, GfxClearDepth = 2, GfxClearStencil = 4 };

class GfxDevice {
public:
    virtual ~GfxDevice() = default;

    // Device life. A GL device is never lost: CheckState answers Ok, and a
    // reset resizes the back buffer and viewport. Reset and a new device
    // start from the default states; textures, buffers and render targets survive.
    virtual GfxDeviceState CheckState() = 0;
    virtual GfxStatus Reset(const GfxPresentParams& params) = 0;
    virtual void DiscardManagedResources() = 0;
    virtual GfxDisplayMode GetDisplayMode() = 0;
    virtual GfxCaps GetCaps() = 0;
    virtual GfxPresentParams GetPresentParams() = 0;

    // Frame. BeginScene fails while a scene is open, EndScene while none is.
    virtual GfxStatus Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
    virtual GfxStatus BeginScene() = 0;
    virtual GfxStatus EndScene() = 0;
    virtual GfxStatus Present() = 0;

    // The viewport is in pixels of the current render target.
    virtual GfxViewport GetViewport() = 0;
    virtual GfxStatus SetViewport(const GfxViewport& viewport) = 0;

    virtual void SetTransform(GfxTransform kind, const GfxMatrix& matrix) = 0;
    virtual GfxMatrix GetTransform(GfxTransform kind) = 0;
    // The transform becomes matrix * current: the given matrix applies first.
    virtual void MultiplyTransform(GfxTransform kind, const GfxMatrix& matrix) = 0;

    virtual void SetRenderState(GfxRenderState state, uint32_t value) = 0;
    virtual uint32_t GetRenderState(GfxRenderState state) = 0;
    virtual void SetStageState(uint32_t stage, GfxStageState state, uint32_t value) = 0;
    virtual uint32_t GetStageState(uint32_t stage, GfxStageState state) = 0;

    virtual GfxStatus SetLight(uint32_t index, const GfxLight& light) = 0;
    virtual bool GetLight(uint32_t index, GfxLight& light) = 0;
    virtual GfxStatus EnableLight(uint32_t index, bool enable) = 0;
    virtual bool IsLightEnabled(uint32_t index) = 0;
    virtual void SetMaterial(const GfxMaterial& material) = 0;
    virtual GfxMaterial GetMaterial() = 0;

    // Resources. Creation fails with OutOfVideoMemory or OutOfMemory when
    // the device is short of memory, InvalidCall for sizes or formats it refuses.
    virtual GfxStatus CreateTexture(uint32_t width, uint32_t height, GfxFormat format, GfxUsage usage,
                                    std::shared_ptr<GfxTexture>& texture) = 0;
    virtual GfxStatus CreateVertexBuffer(GfxVertexLayout layout, uint32_t vertexCount,
                                         std::shared_ptr<GfxVertexBuffer>& buffer) = 0;
    virtual GfxStatus CreateIndexBuffer(uint32_t indexCount, std::shared_ptr<GfxIndexBuffer>& buffer) = 0;

    // Null removes the stage's texture. The device keeps the texture alive while set.
    virtual void SetTexture(uint32_t stage, const std::shared_ptr<GfxTexture>& texture) = 0;
    virtual std::shared_ptr<GfxTexture> GetTexture(uint32_t stage) = 0;

    // Null target: the back buffer with its own depth buffer. A texture
    // target (usage RenderTarget) gets a depth buffer of depthFormat, none
    // for Unknown. The viewport becomes the whole target.
    virtual GfxStatus SetRenderTarget(const std::shared_ptr<GfxTexture>& target, GfxFormat depthFormat) = 0;
    virtual std::shared_ptr<GfxTexture> GetRenderTarget() = 0;

    virtual GfxStatus DrawPrimitive(GfxPrimitive primitive, const GfxVertexBuffer& vertices, uint32_t startVertex,
                                    uint32_t primitiveCount) = 0;
    // Indices are relative to the first vertex of the buffer; minIndex and
    // vertexCount bound the vertices the indices may name.
    virtual GfxStatus DrawIndexedPrimitive(GfxPrimitive primitive, const GfxVertexBuffer& vertices,
                                           const GfxIndexBuffer& indices, uint32_t minIndex, uint32_t vertexCount,
                                           uint32_t startIndex, uint32_t primitiveCount) = 0;
    // Vertices from memory in the given layout; stride = GfxVertexStride (layout).
    virtual GfxStatus DrawPrimitiveUp(GfxPrimitive primitive, GfxVertexLayout layout, const void* vertices,
                                      uint32_t primitiveCount) = 0;

    // Pixels of a render-target texture, or of the back buffer for null, as drawn so far.
    virtual GfxStatus ReadPixels(const std::shared_ptr<GfxTexture>& target, GfxImage& image) = 0;

    // Devices that count nothing answer zeros.
    virtual GfxCounters Counters() const { return {}; }
};

// The graphics system of the machine: the desktop mode, the format support
// and the creation of devices of a kind.
class GfxSystem {
public:
    virtual ~GfxSystem() = default;
    virtual GfxDisplayMode GetDisplayMode() = 0;
    // Whether a resource of this usage can have the format on a device of
    // this kind while the display runs in displayFormat.
    virtual bool CheckFormat(GfxDeviceKind kind, GfxFormat displayFormat, GfxUsage usage, GfxFormat format) = 0;
    virtual GfxCaps GetCaps(GfxDeviceKind kind) = 0;
    virtual GfxStatus CreateDevice(GfxDeviceKind kind, GfxVertexProcessing processing, const GfxPresentParams& params,
                                   std::unique_ptr<GfxDevice>& device) = 0;
};

} // namespace vorn2
