/*
 * Implements the Gfx device interface on fixed-function OpenGL through SDL2. GlSystem checks
 * formats, creates a context, loads the entry points beyond GL 1.1 into GlFunctions and hands them
 * to a GlDevice. The device records the caller's transforms, render and stage states, lights,
 * material and textures in plain arrays and marks groups of them dirty; at each draw, ApplyStates,
 * ApplyTransforms and PrepareStates pass only the dirty groups to GL before the array pointers are
 * set. Textures and buffers keep a memory copy that other threads may fill and that the main
 * thread uploads at its next bind; their GL names go to a shared graveyard when they die and are
 * deleted on the main thread. Two-triangle fans drawn from memory wait in a QuadBatch and reach GL
 * in one multi-draw call, flushed before anything that could change what they see.
 */
#include "platform/gfx/gl/GlGfx.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <string>

namespace vorn2 {
namespace {

// Entry points beyond GL 1.1. Each is loaded only when the version or the
// extension list says it exists: a non-null address proves nothing.
struct GlFunctions {
    PFNGLACTIVETEXTUREPROC activeTexture = nullptr;
    void(APIENTRY* clientActiveTexture)(GLenum) = nullptr;
    PFNGLBLENDFUNCSEPARATEPROC blendFuncSeparate = nullptr;
    PFNGLCLIPCONTROLPROC clipControl = nullptr;
    PFNGLPROVOKINGVERTEXPROC provokingVertex = nullptr;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLBUFFERSUBDATAPROC bufferSubData = nullptr;
    PFNGLMULTIDRAWARRAYSPROC multiDrawArrays = nullptr;
    // Colour arrays may be read as B, G, R, A bytes: 0xAARRGGBB words as they lie in memory.
    bool bgraColours = false;
};

// Stores whatever address SDL returns, null included; the caller decides from the version and
// extensions whether to ask at all, and LoadFunctions checks only some of the results.
template <typename T>
void Load(T& function, const char* name)
{
    function = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// Packs the leading major.minor of GL_VERSION into one number: "2.1.0" gives 21 and "4.6" gives
// 46. A missing string, or one that does not start with two numbers, gives 0, which LoadFunctions
// refuses.
int GlVersion()
{
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (!text || std::sscanf(text, "%d.%d", &major, &minor) != 2)
        return 0;
    return major * 10 + minor;
}

// Fills gl for the current context and reports whether the device can run: GL 2.1 or later,
// framebuffer objects from GL 3.0 or an extension, and non-null entries for the functions checked
// at the end. The context must be current first, since glGetString and SDL's extension and address
// lookups act on it.
bool LoadFunctions(GlFunctions& gl)
{
    int version = GlVersion();
    // Anything below 2.1, an unreadable version (0) included, is refused before any lookup.
    if (version < 21)
        return false;
    Load(gl.activeTexture, "glActiveTexture");
    Load(gl.clientActiveTexture, "glClientActiveTexture");
    Load(gl.blendFuncSeparate, "glBlendFuncSeparate");
    Load(gl.genBuffers, "glGenBuffers");
    Load(gl.deleteBuffers, "glDeleteBuffers");
    Load(gl.bindBuffer, "glBindBuffer");
    Load(gl.bufferData, "glBufferData");
    Load(gl.bufferSubData, "glBufferSubData");
    Load(gl.multiDrawArrays, "glMultiDrawArrays");
    // BGRA colour arrays are core from 3.2; below that only the extension allows them, and without
    // either SetColourPointer reorders colours into a copy.
    gl.bgraColours = version >= 32 || SDL_GL_ExtensionSupported("GL_ARB_vertex_array_bgra");
    // Left null without 4.5 or the extension; the device then widens depth itself in ClipAdjust.
    if (version >= 45 || SDL_GL_ExtensionSupported("GL_ARB_clip_control"))
        Load(gl.clipControl, "glClipControl");
    // Core from 3.2 under the plain name, while the EXT extension exports a suffixed one; with
    // neither, provokingVertex stays null and GL keeps its default last-vertex convention.
    if (version >= 32 || SDL_GL_ExtensionSupported("GL_ARB_provoking_vertex"))
        Load(gl.provokingVertex, "glProvokingVertex");
    else if (SDL_GL_ExtensionSupported("GL_EXT_provoking_vertex"))
        Load(gl.provokingVertex, "glProvokingVertexEXT");
    // suffix picks core or ARB names (empty) or EXT names; with no framebuffer object support at
    // all, loading fails, since render targets depend on it.
    const char* suffix = nullptr;
    if (version >= 30 || SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object"))
        suffix = "";
    else if (SDL_GL_ExtensionSupported("GL_EXT_framebuffer_object"))
        suffix = "EXT";
    else
        return false;
    // With suffix "EXT" this yields e.g. "glGenFramebuffersEXT"; each temporary string lives to
    // the end of its Load statement, long enough for the lookup.
    auto name = [&](const char* base) { return std::string(base) + suffix; };
    Load(gl.genFramebuffers, name("glGenFramebuffers").c_str());
    Load(gl.deleteFramebuffers, name("glDeleteFramebuffers").c_str());
    Load(gl.bindFramebuffer, name("glBindFramebuffer").c_str());
    Load(gl.framebufferTexture2D, name("glFramebufferTexture2D").c_str());
    Load(gl.genRenderbuffers, name("glGenRenderbuffers").c_str());
    Load(gl.deleteRenderbuffers, name("glDeleteRenderbuffers").c_str());
    Load(gl.bindRenderbuffer, name("glBindRenderbuffer").c_str());
    Load(gl.renderbufferStorage, name("glRenderbufferStorage").c_str());
    Load(gl.framebufferRenderbuffer, name("glFramebufferRenderbuffer").c_str());
    Load(gl.checkFramebufferStatus, name("glCheckFramebufferStatus").c_str());
    // Only these six are checked for null; the others are loaded under the same conditions as the
    // checked ones beside them.
    return gl.activeTexture && gl.clientActiveTexture && gl.blendFuncSeparate && gl.genFramebuffers &&
           gl.genBuffers && gl.multiDrawArrays;
}

// GL names whose owners died, possibly on a loader thread; the device
// deletes them on the main thread while its context lives.
struct GlGraveyard {
    // Guards every list and contextAlive: Bury runs on whichever thread drops the last reference,
    // DeleteBuried on the main thread.
    std::mutex lock;
    // Set false by the device's destructor just before it deletes the context; names buried after
    // that are dropped, since no context is left to delete them from.
    bool contextAlive = true;
    std::vector<GLuint> textures;
    std::vector<GLuint> framebuffers;
    std::vector<GLuint> renderbuffers;
    std::vector<GLuint> buffers;

    // Name 0 is skipped, so an object never given a GL name (never bound, no framebuffer, no depth
    // buffer) buries nothing.
    void Bury(std::vector<GLuint>& list, GLuint name)
    {
        std::lock_guard guard(lock);
        if (contextAlive && name != 0)
            list.push_back(name);
    }
};

// Texture or render target: plain textures keep a memory copy of their pixels, and the GL texture,
// framebuffer and depth buffer are created on first use on the main thread. Writers hand pixels
// over through the atomic dirty flag, which makes the next Bind upload them.
class GlTexture : public GfxTexture {
public:
    GlTexture(std::shared_ptr<GlGraveyard> graveyard, uint32_t width, uint32_t height, GfxFormat format,
              GfxUsage usage)
        : graveyard(std::move(graveyard)), width(width), height(height), format(format), usage(usage)
    {
        // Only plain textures keep a memory copy, 4 bytes per pixel: a 256x128 texture holds
        // 131072 bytes. Render targets live only in GL and have no pixels to lock or fill.
        if (usage == GfxUsage::Texture)
            pixels.resize(size_t(width) * height * 4);
    }

    // May run on any thread that drops the last reference, so it only hands names to the
    // graveyard; each may still be 0.
    ~GlTexture() override
    {
        graveyard->Bury(graveyard->textures, name);
        graveyard->Bury(graveyard->framebuffers, framebuffer);
        graveyard->Bury(graveyard->renderbuffers, depthBuffer);
    }

    uint32_t Width() const override { return width; }
    uint32_t Height() const override { return height; }
    GfxFormat Format() const override { return format; }
    GfxUsage Usage() const override { return usage; }

    // Hands out the memory copy itself with a tight pitch of width*4; nothing reaches GL until
    // Unlock marks it dirty and the texture is next bound.
    bool Lock(GfxLockedRect& locked) override
    {
        if (usage != GfxUsage::Texture)
            return false;
        locked.bits = pixels.data();
        locked.pitch = width * 4;
        return true;
    }

    // Marks the whole image for upload; there is no dirty rectangle, so the next Bind sends every
    // row.
    void Unlock() override { dirty = true; }

    // Copies row by row from a source whose pitch may exceed the row size: width 10 at pitch 48
    // copies 40 bytes from each 48-byte row. Null data or a pitch below width*4 is refused and
    // leaves the pixels as they were.
    bool Fill(const uint8_t* rgba, uint32_t pitch) override
    {
        if (usage != GfxUsage::Texture || !rgba || pitch < width * 4)
            return false;
        for (uint32_t row = 0; row < height; ++row)
            std::copy_n(rgba + size_t(row) * pitch, width * 4, pixels.data() + size_t(row) * width * 4);
        dirty = true;
        return true;
    }

    // Main thread: makes the GL texture current on the active unit, uploading changed pixels.
    void Bind()
    {
        // The first bind creates the texture and sends the full image in one call; a render target
        // gets storage with undefined contents (null data). MAX_LEVEL 0 makes the single level
        // complete without mipmaps.
        if (name == 0) {
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         usage == GfxUsage::Texture ? pixels.data() : nullptr);
            // Creation already sent the current pixels, so a pending flag is cleared.
            dirty = false;
            return;
        }
        glBindTexture(GL_TEXTURE_2D, name);
        // exchange clears the flag before the upload: a Fill on another thread during the upload
        // sets it again and is sent at the next bind instead of being lost.
        if (dirty.exchange(false))
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels.data());
    }

    std::shared_ptr<GlGraveyard> graveyard;
    uint32_t width;
    uint32_t height;
    GfxFormat format;
    GfxUsage usage;
    std::vector<uint8_t> pixels;
    // Set by Unlock and Fill, cleared by Bind; BindTexture and JoinsBatch read it to decide on
    // uploads and batching.
    std::atomic<bool> dirty{false};
    // GL names made on the main thread on first use; 0 means not yet created, and the destructor
    // buries whatever is non-zero.
    GLuint name = 0;
    GLuint framebuffer = 0;
    GLuint depthBuffer = 0;
    // Format of the depth attachment PrepareFramebuffer last made; Unknown means none is attached.
    GfxFormat depthFormat = GfxFormat::Unknown;
    // Sampling is state of the GL texture itself: what it was last given (-1 unknown).
    GLint wrapS = -1;
    GLint wrapT = -1;
    GLint magFilter = -1;
    GLint minFilter = -1;
    // Held in 64 bits so that -1 can mean unknown beside every 32-bit ARGB value.
    int64_t border = -1;
};

// The memory copy of a buffer (loader threads fill it) and the GL buffer
// object the main thread uploads it into when it is next drawn after a change.
class GlBufferStore {
public:
    // The bytes start zeroed and changed starts true; the first Bind creates the buffer object
    // from the bytes whatever the flag says.
    GlBufferStore(std::shared_ptr<GlGraveyard> graveyard, size_t size)
        : graveyard(std::move(graveyard)), bytes(size)
    {
    }
    // Buries the buffer name from whichever thread drops the owner; 0 if it was never drawn.
    ~GlBufferStore() { graveyard->Bury(graveyard->buffers, name); }

    void MarkChanged() { changed = true; }

    // Main thread: binds the buffer object to target, uploading changed bytes.
    void Bind(const GlFunctions& gl, GLenum target)
    {
        // First use sizes the buffer object from the memory copy and fills it; the size never
        // changes afterwards, so later uploads replace the whole range with bufferSubData.
        if (name == 0) {
            gl.genBuffers(1, &name);
            gl.bindBuffer(target, name);
            gl.bufferData(target, GLsizeiptr(bytes.size()), bytes.data(), GL_STATIC_DRAW);
            changed = false;
            return;
        }
        gl.bindBuffer(target, name);
        // As with textures, the flag is cleared before the upload so that a change made meanwhile
        // is caught at the next bind.
        if (changed.exchange(false))
            gl.bufferSubData(target, 0, GLsizeiptr(bytes.size()), bytes.data());
    }

    std::shared_ptr<GlGraveyard> graveyard;
    std::vector<uint8_t> bytes;
    std::atomic<bool> changed{true};
    GLuint name = 0;
};

// Vertex buffer of count vertices at the layout's stride; Lock hands out the memory copy and
// Unlock schedules its upload.
class GlVertexBuffer : public GfxVertexBuffer {
public:
    GlVertexBuffer(std::shared_ptr<GlGraveyard> graveyard, GfxVertexLayout layout, uint32_t count)
        : layout(layout), count(count), store(std::move(graveyard), size_t(count) * GfxVertexStride(layout))
    {
    }
    GfxVertexLayout Layout() const override { return layout; }
    uint32_t VertexCount() const override { return count; }
    void* Lock() override { return store.bytes.data(); }
    void Unlock() override { store.MarkChanged(); }

    GfxVertexLayout layout;
    uint32_t count;
    // mutable because draws take the buffer as const yet must create and upload its GL object.
    mutable GlBufferStore store;
};

// 16-bit indices kept in memory as well as in GL, so that the device can check a draw's index
// range without reading GL back.
class GlIndexBuffer : public GfxIndexBuffer {
public:
    GlIndexBuffer(std::shared_ptr<GlGraveyard> graveyard, uint32_t count)
        : count(count), store(std::move(graveyard), size_t(count) * sizeof(uint16_t))
    {
    }
    uint32_t IndexCount() const override { return count; }
    uint16_t* Lock() override { return reinterpret_cast<uint16_t*>(store.bytes.data()); }
    void Unlock() override
    {
        // Any write may change the smallest and largest index, so the next range check rescans the
        // buffer.
        rangeStale = true;
        store.MarkChanged();
    }

    const uint16_t* Indices() const { return reinterpret_cast<const uint16_t*>(store.bytes.data()); }

    // Whether every index of [start, start + used) lies in [low, low + span).
    // The smallest and largest index of the whole buffer answer most draws
    // without a pass over the indices.
    bool IndicesWithin(uint32_t start, uint32_t used, uint32_t low, uint32_t span) const
    {
        // The whole-buffer scan runs once per Unlock. CreateIndexBuffer refuses a count of 0, so
        // minmax_element has at least one element to return.
        if (rangeStale.exchange(false)) {
            const uint16_t* all = Indices();
            auto [smallest, largest] = std::minmax_element(all, all + count);
            lowest = *smallest;
            highest = *largest;
        }
        // Computed in 64 bits so that low + span cannot wrap: low 0xFFFFFFF0 with span 0x20 gives
        // 0x100000010, not 0x10.
        const uint64_t end = uint64_t(low) + span;
        // Fast path: with indices 0..99 in the whole buffer and a draw at low 0, span 100, end is
        // 100 and 99 < 100, so the draw is accepted without looking at its own indices.
        if (lowest >= low && highest < end)
            return true;
        // Otherwise only the indices this draw uses are checked: a buffer holding 0..199 still
        // passes a draw of 60 indices from start 30 that all lie in 100..159 with low 100 and span
        // 60.
        const uint16_t* first = Indices() + start;
        return std::all_of(first, first + used, [&](uint16_t index) { return index >= low && index < end; });
    }

    uint32_t count;
    mutable GlBufferStore store;
    // Cached bounds of the whole buffer, valid only while rangeStale is false; mutable so that the
    // const range check can refresh them.
    mutable std::atomic<bool> rangeStale{true};
    mutable uint16_t lowest = 0;
    mutable uint16_t highest = 0;
};

// Maps each primitive kind to its GL mode; a value outside the enum falls back to triangles.
GLenum GlPrimitive(GfxPrimitive primitive)
{
    switch (primitive) {
    case GfxPrimitive::PointList: return GL_POINTS;
    case GfxPrimitive::LineList: return GL_LINES;
    case GfxPrimitive::LineStrip: return GL_LINE_STRIP;
    case GfxPrimitive::TriangleList: return GL_TRIANGLES;
    case GfxPrimitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case GfxPrimitive::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// Every value not listed draws as GL_ALWAYS.
GLenum GlCompare(uint32_t compare)
{
    switch (compare) {
    case GfxCompareNever: return GL_NEVER;
    case GfxCompareLess: return GL_LESS;
    case GfxCompareEqual: return GL_EQUAL;
    case GfxCompareLessEqual: return GL_LEQUAL;
    case GfxCompareGreater: return GL_GREATER;
    case GfxCompareNotEqual: return GL_NOTEQUAL;
    case GfxCompareGreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// Factors not listed fall back to GL_ONE.
GLenum GlBlend(uint32_t blend)
{
    switch (blend) {
    case GfxBlendZero: return GL_ZERO;
    case GfxBlendOne: return GL_ONE;
    case GfxBlendSrcColour: return GL_SRC_COLOR;
    case GfxBlendInvSrcColour: return GL_ONE_MINUS_SRC_COLOR;
    case GfxBlendSrcAlpha: return GL_SRC_ALPHA;
    case GfxBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case GfxBlendDestAlpha: return GL_DST_ALPHA;
    case GfxBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case GfxBlendDestColour: return GL_DST_COLOR;
    case GfxBlendInvDestColour: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

// Anything but mirror, clamp or border wraps with GL_REPEAT.
GLint GlAddress(uint32_t address)
{
    switch (address) {
    case GfxAddressMirror: return GL_MIRRORED_REPEAT;
    case GfxAddressClamp: return GL_CLAMP_TO_EDGE;
    case GfxAddressBorder: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

// Every value but linear becomes GL_NEAREST; neither uses mipmaps, matching the single level each
// texture has.
GLint GlFilter(uint32_t filter)
{
    return filter == GfxFilterLinear ? GL_LINEAR : GL_NEAREST;
}

// Texture and diffuse map to their combiner sources; every other argument reads the previous
// unit's result.
GLenum GlCombineSource(uint32_t argument)
{
    switch (argument) {
    case GfxArgTexture: return GL_TEXTURE;
    case GfxArgDiffuse: return GL_PRIMARY_COLOR;
    default: return GL_PREVIOUS;
    }
}

// Splits a packed 0xAARRGGBB word into GL's R, G, B, A order scaled to 0..1: 0x80FF0000 gives {1,
// 0, 0, 0.502}.
void ArgbToFloats(uint32_t argb, GLfloat out[4])
{
    out[0] = float((argb >> 16) & 0xFF) / 255.0f;
    out[1] = float((argb >> 8) & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}

// Copies a float colour into GL's RGBA array order.
void ColourToFloats(const GfxColour& colour, GLfloat out[4])
{
    out[0] = colour.r;
    out[1] = colour.g;
    out[2] = colour.b;
    out[3] = colour.a;
}

// Only Depth24Stencil8 gets a packed depth-stencil store; Depth24X8 and any other format get plain
// 24-bit depth.
GLenum DepthStorage(GfxFormat format)
{
    switch (format) {
    case GfxFormat::Depth16: return GL_DEPTH_COMPONENT16;
    case GfxFormat::Depth32: return GL_DEPTH_COMPONENT32;
    case GfxFormat::Depth24Stencil8: return GL_DEPTH24_STENCIL8;
    default: return GL_DEPTH_COMPONENT24;
    }
}

// Groups of device state, each passed on to GL only when something in it
// changed since the last draw.
enum GlDirty : uint32_t {
    // Each group is one bit, so dirty can hold any mix of them and a setter marks its groups with
    // a single OR.
    DirtyDepth = 1u << 0,       // depth test, function and writing
    DirtyCull = 1u << 1,
    DirtyShading = 1u << 2,     // shade mode, normalising, ambient light
    DirtyAlphaTest = 1u << 3,
    DirtyBlend = 1u << 4,
    DirtyFog = 1u << 5,
    DirtyDepthBias = 1u << 6,
    DirtyStage0 = 1u << 7,      // texture stage 0: its states and its texture
    DirtyStage1 = 1u << 8,      // the second unit (premultiplying or off)
    DirtyViewport = 1u << 9,
    DirtyProjection = 1u << 10,
    DirtyModelView = 1u << 11,
    DirtyLights = 1u << 12,
    DirtyMaterial = 1u << 13,
    DirtyArrays = 1u << 14,     // the vertex arrays' enables, lighting and colour material
    // All fifteen group bits at once: (1 << 15) - 1 is 0x7FFF.
    DirtyEverything = (1u << 15) - 1,
};

// Tells SetRenderState which groups to re-send when a state changes; 0 means the state is stored
// but never reaches GL.
uint32_t RenderStateGroup(GfxRenderState state)
{
    switch (state) {
    case GfxRenderState::ZEnable:
    case GfxRenderState::ZWriteEnable:
    case GfxRenderState::ZFunc: return DirtyDepth;
    case GfxRenderState::CullMode: return DirtyCull;
    case GfxRenderState::ShadeMode:
    case GfxRenderState::NormalizeNormals:
    case GfxRenderState::Ambient: return DirtyShading;
    case GfxRenderState::AlphaBlendEnable:
    case GfxRenderState::SrcBlend:
    // ApplyStates reads the blend states to decide whether stage 1 premultiplies, so its unit is
    // revisited as well.
    case GfxRenderState::DestBlend: return DirtyBlend | DirtyStage1;
    case GfxRenderState::AlphaTestEnable:
    case GfxRenderState::AlphaRef:
    case GfxRenderState::AlphaFunc: return DirtyAlphaTest;
    case GfxRenderState::FogEnable:
    case GfxRenderState::FogColour:
    case GfxRenderState::FogStart:
    case GfxRenderState::FogEnd:
    case GfxRenderState::FogTableMode:
    case GfxRenderState::FogVertexMode:
    case GfxRenderState::RangeFogEnable: return DirtyFog;
    case GfxRenderState::DepthBias: return DirtyDepthBias;
    // Lighting is switched together with the array enables in PrepareStates, hence the arrays
    // group.
    case GfxRenderState::Lighting: return DirtyArrays;
    case GfxRenderState::StencilEnable:
    case GfxRenderState::Count: return 0; // the stencil test stays off
    }
    return 0;
}

// Bytewise comparison used to skip identical matrices and materials; 0.0 and -0.0 differ bitwise,
// which at most costs one extra re-send.
bool SameBytes(const void* a, const void* b, size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

// The state groups that screen-space vertices do not use: they ignore the
// transforms, the viewport, the lights and the material.
constexpr uint32_t UnusedInScreenSpace = DirtyViewport | DirtyProjection | DirtyModelView | DirtyLights | DirtyMaterial;

// Quads drawn from memory one after another with the same texture, states
// and matrices: they wait here and reach the driver in one call that draws
// each as the fan it was given, so that every pixel comes out as if drawn
// alone. The texture is kept alive until they are drawn.
struct QuadBatch {
    // All queued quads share this layout, and so one stride and one set of array pointers.
    GfxVertexLayout layout = GfxVertexLayout::PosUv;
    // World transform at the start of the batch; a later quad joins only while the current one
    // matches it bytewise.
    GfxMatrix world;
    std::shared_ptr<GfxTexture> texture;
    // The queued quads' vertices end to end, four per quad, in queue order.
    std::vector<uint8_t> vertices;
    // firsts[i] is 4*i and counts[i] is 4: the third quad's fan starts at vertex 8.
    std::vector<GLint> firsts;
    std::vector<GLsizei> counts;
};

// The device: it records every state the caller sets, defers GL calls until a draw needs them and
// keeps its own record of GL bindings to skip calls that would change nothing.
class GlDevice : public GfxDevice {
public:
    GlDevice(SDL_Window* window, SDL_GLContext context, const GlFunctions& gl, const GfxPresentParams& params,
             const GfxDisplayMode& mode)
        : window(window), context(context), gl(gl), displayMode(mode), graveyard(std::make_shared<GlGraveyard>())
    {
        // The reported maximum serves both sides, raised to 64 if the query gives less or nothing.
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        caps.depthBias = true;
        caps.maxTextureWidth = caps.maxTextureHeight = static_cast<uint32_t>(std::max(maxSize, 64));
        // With clip control, GL takes depth 0..1 directly and ClipAdjust skips its widening.
        if (gl.clipControl)
            gl.clipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        // First-vertex convention makes flat shading take each primitive's colour from its first
        // vertex.
        if (gl.provokingVertex)
            gl.provokingVertex(GL_FIRST_VERTEX_CONVENTION);
        // Pixel rows carry no padding, matching the tight width*4 rows of the memory copies and of
        // ReadPixels' output.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
        // The position array is enabled once here and never disabled by the device; PrepareStates
        // switches the other arrays.
        glEnableClientState(GL_VERTEX_ARRAY);
        // The stencil test stays off: no state the device accepts turns it on.
        glDisable(GL_STENCIL_TEST);
        glFrontFace(GL_CCW);
        // The rest of the device assumes MODELVIEW is the current matrix; LoadProjection switches
        // back after loading.
        glMatrixMode(GL_MODELVIEW);
        // Interval 0 asks SDL to swap without waiting for vertical sync.
        SDL_GL_SetSwapInterval(0);
        // Reset fills the back buffer size, the default states and the dirty mask that the first
        // draw relies on.
        Reset(params);
    }

    // The order matters: dropping the batch, the stage textures and the target buries any names
    // whose last reference these held while the context lives, DeleteBuried frees them, and only
    // then is contextAlive cleared, so that later deaths on other threads bury nothing into a
    // deleted context.
    ~GlDevice() override
    {
        batch = QuadBatch();
        for (auto& texture : textures)
            texture.reset();
        renderTarget.reset();
        DeleteBuried();
        {
            std::lock_guard guard(graveyard->lock);
            graveyard->contextAlive = false;
        }
        SDL_GL_DeleteContext(context);
    }

    // Reports Ok unconditionally.
    GfxDeviceState CheckState() override { return GfxDeviceState::Ok; }

    // Queued quads are drawn first with the old states, since ApplyDefaults drops them along with
    // the old textures.
    GfxStatus Reset(const GfxPresentParams& params) override
    {
        FlushQuads();
        presentParams = params;
        // An Unknown back buffer format takes the desktop's.
        if (presentParams.backBufferFormat == GfxFormat::Unknown)
            presentParams.backBufferFormat = displayMode.format;
        // The drawable size only fills a zero width or height, at least 1 each; a size the caller
        // gave is kept even when windowed.
        if (presentParams.windowed || presentParams.backBufferWidth == 0 || presentParams.backBufferHeight == 0) {
            int width = 0;
            int height = 0;
            SDL_GL_GetDrawableSize(window, &width, &height);
            if (presentParams.backBufferWidth == 0 || presentParams.backBufferHeight == 0) {
                presentParams.backBufferWidth = static_cast<uint32_t>(std::max(width, 1));
                presentParams.backBufferHeight = static_cast<uint32_t>(std::max(height, 1));
            }
        }
        // Resets every recorded state and marks everything for re-sending to GL.
        ApplyDefaults();
        return GfxStatus::Ok;
    }

    void DiscardManagedResources() override {}
    GfxDisplayMode GetDisplayMode() override { return displayMode; }
    GfxCaps GetCaps() override { return caps; }
    GfxPresentParams GetPresentParams() override { return presentParams; }

    // Clears only the current viewport of the current target, through a scissor, since glClear
    // itself ignores the viewport.
    GfxStatus Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override
    {
        // Queued quads must reach the target before it is cleared, and buried names are freed
        // while no queued draw depends on them.
        FlushQuads();
        DeleteBuried();
        BindTargetFramebuffer();
        GLbitfield mask = 0;
        if (flags & GfxClearTarget) {
            GLfloat colour[4];
            ArgbToFloats(argb, colour);
            glClearColor(colour[0], colour[1], colour[2], colour[3]);
            // Colour writes are switched on; the device does not mask colour anywhere else, so
            // nothing needs restoring.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & GfxClearDepth) {
            // glClear writes depth only with the depth mask on; marking DirtyDepth makes the next
            // draw restore ZWriteEnable.
            glClearDepth(z);
            glDepthMask(GL_TRUE);
            dirty |= DirtyDepth;
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & GfxClearStencil) {
            glClearStencil(GLint(stencil));
            // All stencil bits are writable for the clear; the stencil test itself stays off.
            glStencilMask(~0u);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        uint32_t targetHeight = TargetHeight();
        glEnable(GL_SCISSOR_TEST);
        // The back buffer counts rows from the bottom while texture targets run top down: viewport
        // y 10, height 100 on a 600-row back buffer becomes scissor y 490.
        GLint y = renderTarget ? GLint(viewport.y) : GLint(targetHeight) - GLint(viewport.y + viewport.height);
        glScissor(GLint(viewport.x), y, GLsizei(viewport.width), GLsizei(viewport.height));
        glClear(mask);
        // Switched off again, since no draw uses the scissor.
        glDisable(GL_SCISSOR_TEST);
        return GfxStatus::Ok;
    }

    // Nested scenes are refused; starting one draws anything still queued and frees buried names.
    GfxStatus BeginScene() override
    {
        if (inScene)
            return GfxStatus::InvalidCall;
        inScene = true;
        FlushQuads();
        DeleteBuried();
        return GfxStatus::Ok;
    }

    // Refused outside a scene; queued quads are drawn before the scene ends.
    GfxStatus EndScene() override
    {
        if (!inScene)
            return GfxStatus::InvalidCall;
        FlushQuads();
        inScene = false;
        return GfxStatus::Ok;
    }

    // Queued quads are drawn first; the swap is made with the window's framebuffer bound, and a
    // texture target is bound again afterwards so that drawing continues into it.
    GfxStatus Present() override
    {
        FlushQuads();
        if (renderTarget)
            gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        SDL_GL_SwapWindow(window);
        if (renderTarget)
            BindTargetFramebuffer();
        return GfxStatus::Ok;
    }

    GfxViewport GetViewport() override { return viewport; }

    // The area must be non-empty and lie inside the current target: on a 640x480 target, x 600
    // with width 50 is refused because 650 exceeds 640.
    GfxStatus SetViewport(const GfxViewport& value) override
    {
        if (value.width == 0 || value.height == 0 || value.x + value.width > TargetWidth() ||
            value.y + value.height > TargetHeight())
            return GfxStatus::InvalidCall;
        viewport = value;
        // A new size changes the half-pixel shift in ClipAdjust, so the projection is re-sent as
        // well.
        dirty |= DirtyViewport | DirtyProjection;
        return GfxStatus::Ok;
    }

    // An identical matrix marks nothing, so drawing again with the same transforms keeps quads
    // batching.
    void SetTransform(GfxTransform kind, const GfxMatrix& matrix) override
    {
        GfxMatrix& slot = transforms[static_cast<int>(kind)];
        if (SameBytes(&slot, &matrix, sizeof matrix))
            return;
        slot = matrix;
        switch (kind) {
        case GfxTransform::World: dirty |= DirtyModelView; break;
        // Lights are specified through the view matrix, so a new view re-sends them too.
        case GfxTransform::View: dirty |= DirtyModelView | DirtyLights; break;
        case GfxTransform::Projection: dirty |= DirtyProjection; break;
        // Other transform kinds are stored but mark no group: no GL state is built from them here.
        default: break;
        }
    }

    GfxMatrix GetTransform(GfxTransform kind) override { return transforms[static_cast<int>(kind)]; }

    // GfxMultiply is given the new matrix first and the stored one second; the product goes
    // through SetTransform, so a product equal to the old matrix marks nothing.
    void MultiplyTransform(GfxTransform kind, const GfxMatrix& matrix) override
    {
        SetTransform(kind, GfxMultiply(matrix, transforms[static_cast<int>(kind)]));
    }

    // Only a real change marks its group, so repeated sets neither split batches nor cause GL
    // calls.
    void SetRenderState(GfxRenderState state, uint32_t value) override
    {
        uint32_t& slot = renderStates[static_cast<int>(state)];
        if (slot != value) {
            slot = value;
            dirty |= RenderStateGroup(state);
        }
    }

    uint32_t GetRenderState(GfxRenderState state) override { return renderStates[static_cast<int>(state)]; }

    // Stages at or beyond GfxTextureStages are ignored without an error.
    void SetStageState(uint32_t stage, GfxStageState state, uint32_t value) override
    {
        if (stage >= GfxTextureStages)
            return;
        uint32_t& slot = stageStates[stage][static_cast<int>(state)];
        if (slot != value) {
            slot = value;
            // Stage 0's colour operation also decides whether a sampled target is premultiplied.
            dirty |= stage == 0 ? DirtyStage0 | DirtyBlend | DirtyStage1 : DirtyStage1;
        }
    }

    uint32_t GetStageState(uint32_t stage, GfxStageState state) override
    {
        return stage < GfxTextureStages ? stageStates[stage][static_cast<int>(state)] : 0;
    }

    // Marks the light as set so that GetLight returns it; enabling is a separate call.
    GfxStatus SetLight(uint32_t index, const GfxLight& light) override
    {
        if (index >= GfxMaxLights)
            return GfxStatus::InvalidCall;
        lights[index] = light;
        lightSet[index] = true;
        dirty |= DirtyLights;
        return GfxStatus::Ok;
    }

    bool GetLight(uint32_t index, GfxLight& light) override
    {
        if (index >= GfxMaxLights || !lightSet[index])
            return false;
        light = lights[index];
        return true;
    }

    GfxStatus EnableLight(uint32_t index, bool enable) override
    {
        if (index >= GfxMaxLights)
            return GfxStatus::InvalidCall;
        // Enabling a light also counts it as set, so GetLight then returns whatever lights[index]
        // holds, the default light after a reset.
        lightSet[index] = true;
        lightEnabled[index] = enable;
        dirty |= DirtyLights;
        return GfxStatus::Ok;
    }

    bool IsLightEnabled(uint32_t index) override { return index < GfxMaxLights && lightEnabled[index]; }

    void SetMaterial(const GfxMaterial& value) override
    {
        if (SameBytes(&material, &value, sizeof value))
            return;
        material = value;
        dirty |= DirtyMaterial;
    }

    GfxMaterial GetMaterial() override { return material; }

    // Depth-stencil textures are refused; a render target's depth comes from SetRenderTarget
    // instead. The format is recorded, but pixels are stored and uploaded as 4-byte RGBA whatever
    // it is.
    GfxStatus CreateTexture(uint32_t width, uint32_t height, GfxFormat format, GfxUsage usage,
                            std::shared_ptr<GfxTexture>& texture) override
    {
        if (width == 0 || height == 0 || width > caps.maxTextureWidth || height > caps.maxTextureHeight ||
            usage == GfxUsage::DepthStencil)
            return GfxStatus::InvalidCall;
        texture = std::make_shared<GlTexture>(graveyard, width, height, format, usage);
        return GfxStatus::Ok;
    }

    // A zero count is refused; the size stays fixed for the buffer's life.
    GfxStatus CreateVertexBuffer(GfxVertexLayout layout, uint32_t vertexCount,
                                 std::shared_ptr<GfxVertexBuffer>& buffer) override
    {
        if (vertexCount == 0)
            return GfxStatus::InvalidCall;
        buffer = std::make_shared<GlVertexBuffer>(graveyard, layout, vertexCount);
        return GfxStatus::Ok;
    }

    GfxStatus CreateIndexBuffer(uint32_t indexCount, std::shared_ptr<GfxIndexBuffer>& buffer) override
    {
        if (indexCount == 0)
            return GfxStatus::InvalidCall;
        buffer = std::make_shared<GlIndexBuffer>(graveyard, indexCount);
        return GfxStatus::Ok;
    }

    // Compares shared_ptr identity, so setting the same texture again marks nothing.
    void SetTexture(uint32_t stage, const std::shared_ptr<GfxTexture>& texture) override
    {
        if (stage >= GfxTextureStages || textures[stage] == texture)
            return;
        textures[stage] = texture;
        // Stage 0's texture decides whether a render target is sampled, which steers blending and
        // stage 1's premultiply unit.
        dirty |= stage == 0 ? DirtyStage0 | DirtyBlend | DirtyStage1 : DirtyStage1;
    }

    std::shared_ptr<GfxTexture> GetTexture(uint32_t stage) override
    {
        return stage < GfxTextureStages ? textures[stage] : nullptr;
    }

    // A null target selects the back buffer. The target's framebuffer and depth attachment are
    // made or rebuilt before the switch, and a failure leaves the previous target bound and
    // current.
    GfxStatus SetRenderTarget(const std::shared_ptr<GfxTexture>& target, GfxFormat depthFormat) override
    {
        if (target && target->Usage() != GfxUsage::RenderTarget)
            return GfxStatus::InvalidCall;
        FlushQuads();
        auto* glTarget = static_cast<GlTexture*>(target.get());
        if (glTarget && !PrepareFramebuffer(*glTarget, depthFormat))
            return GfxStatus::Failed;
        renderTarget = target;
        BindTargetFramebuffer();
        // The viewport resets to cover the whole new target with depth range 0..1.
        viewport = GfxViewport{0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
        // Culling and blending depend on the kind of target, the clip adjustment on its size.
        dirty |= DirtyViewport | DirtyProjection | DirtyCull | DirtyBlend;
        return GfxStatus::Ok;
    }

    std::shared_ptr<GfxTexture> GetRenderTarget() override { return renderTarget; }

    // Draws from the buffer object. used is what GfxVertexCount gives for the primitive count; 0,
    // or a range running past the buffer's vertices, is refused.
    GfxStatus DrawPrimitive(GfxPrimitive primitive, const GfxVertexBuffer& vertices, uint32_t startVertex,
                            uint32_t primitiveCount) override
    {
        uint32_t used = GfxVertexCount(primitive, primitiveCount);
        if (used == 0 || uint64_t(startVertex) + used > vertices.VertexCount())
            return GfxStatus::InvalidCall;
        FlushQuads();
        const auto& buffer = static_cast<const GlVertexBuffer&>(vertices);
        // The count stops at the last vertex drawn, which bounds a colour reorder to the vertices
        // actually read.
        PrepareBuffer(buffer, startVertex + used);
        glDrawArrays(GlPrimitive(primitive), GLint(startVertex), GLsizei(used));
        // One draw requested and one driver call made.
        CountDraw();
        return GfxStatus::Ok;
    }

    // Checks that the indices used stay within [minIndex, minIndex + vertexCount) and that this
    // range fits the vertex buffer, so GL reads no vertex past it; a failed check refuses the
    // draw.
    GfxStatus DrawIndexedPrimitive(GfxPrimitive primitive, const GfxVertexBuffer& vertices,
                                   const GfxIndexBuffer& indices, uint32_t minIndex, uint32_t vertexCount,
                                   uint32_t startIndex, uint32_t primitiveCount) override
    {
        uint32_t used = GfxVertexCount(primitive, primitiveCount);
        if (used == 0 || uint64_t(startIndex) + used > indices.IndexCount() ||
            uint64_t(minIndex) + vertexCount > vertices.VertexCount())
            return GfxStatus::InvalidCall;
        const auto& indexBuffer = static_cast<const GlIndexBuffer&>(indices);
        if (!indexBuffer.IndicesWithin(startIndex, used, minIndex, vertexCount))
            return GfxStatus::InvalidCall;
        FlushQuads();
        const auto& buffer = static_cast<const GlVertexBuffer&>(vertices);
        // Indices may reach any vertex, so a colour reorder covers the whole buffer.
        PrepareBuffer(buffer, buffer.count);
        indexBuffer.store.Bind(gl, GL_ELEMENT_ARRAY_BUFFER);
        glDrawElements(GlPrimitive(primitive), GLsizei(used), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(uintptr_t(startIndex) * sizeof(uint16_t)));
        // The element binding is not recorded like the array binding, so it is returned to 0 after
        // each indexed draw.
        gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        CountDraw();
        return GfxStatus::Ok;
    }

    // Draws from the caller's memory. A two-triangle fan is taken as a quad and queued, its four
    // vertices copied now and drawn at a later flush; everything else is drawn at once.
    GfxStatus DrawPrimitiveUp(GfxPrimitive primitive, GfxVertexLayout layout, const void* vertices,
                              uint32_t primitiveCount) override
    {
        uint32_t used = GfxVertexCount(primitive, primitiveCount);
        if (used == 0 || !vertices)
            return GfxStatus::InvalidCall;
        const auto* bytes = static_cast<const uint8_t*>(vertices);
        if (primitive == GfxPrimitive::TriangleFan && primitiveCount == 2) {
            QueueQuad(layout, bytes);
            return GfxStatus::Ok;
        }
        FlushQuads();
        // The array pointers must be real addresses here, so any bound array buffer is unbound
        // first.
        BindArrayBuffer(0);
        // bytes serves as both base and data, since the pointers count from the vertices
        // themselves.
        Prepare(layout, bytes, bytes, used);
        glDrawArrays(GlPrimitive(primitive), 0, GLsizei(used));
        CountDraw();
        return GfxStatus::Ok;
    }

    // Reads a render target, or the back buffer when target is null, into top-down RGBA rows,
    // making the target's framebuffer first if it has none yet.
    GfxStatus ReadPixels(const std::shared_ptr<GfxTexture>& target, GfxImage& image) override
    {
        if (target && target->Usage() != GfxUsage::RenderTarget)
            return GfxStatus::InvalidCall;
        FlushQuads();
        auto* glTarget = static_cast<GlTexture*>(target.get());
        if (glTarget && !PrepareFramebuffer(*glTarget, glTarget->depthFormat))
            return GfxStatus::Failed;
        // A back buffer read is clipped to the drawable: a 1280x720 back buffer in an 800x600
        // window reads 800x600.
        image.width = glTarget ? glTarget->width : presentParams.backBufferWidth;
        image.height = glTarget ? glTarget->height : presentParams.backBufferHeight;
        if (!glTarget) {
            int width = 0;
            int height = 0;
            SDL_GL_GetDrawableSize(window, &width, &height);
            image.width = std::min(image.width, uint32_t(std::max(width, 0)));
            image.height = std::min(image.height, uint32_t(std::max(height, 0)));
        }
        // Sized for the clipped image and zero-filled before GL writes into it.
        image.rgba.assign(size_t(image.width) * image.height * 4, 0);
        gl.bindFramebuffer(GL_FRAMEBUFFER, glTarget ? glTarget->framebuffer : 0);
        if (!glTarget)
            glReadBuffer(GL_BACK);
        // The back buffer's rows run bottom up (read from its top); a texture target's rows already run top down.
        GLint originY = glTarget ? 0 : GLint(TargetHeightOf(nullptr)) - GLint(image.height);
        glReadPixels(0, originY, GLsizei(image.width), GLsizei(image.height), GL_RGBA, GL_UNSIGNED_BYTE,
                     image.rgba.data());
        if (!glTarget) {
            size_t rowBytes = size_t(image.width) * 4;
            // Swaps row i with row height-1-i up to the middle; with height 5 rows 0/4 and 1/3
            // swap and row 2 stays.
            for (uint32_t row = 0; row < image.height / 2; ++row)
                std::swap_ranges(image.rgba.begin() + row * rowBytes, image.rgba.begin() + (row + 1) * rowBytes,
                                 image.rgba.begin() + (image.height - 1 - row) * rowBytes);
        }
        // Restores the current target's framebuffer, which the read may have replaced.
        BindTargetFramebuffer();
        // Any GL error still pending, not only one from this read, turns the result into Failed.
        return glGetError() == GL_NO_ERROR ? GfxStatus::Ok : GfxStatus::Failed;
    }

    GfxCounters Counters() const override { return counters; }

private:
    uint32_t TargetWidth() const { return renderTarget ? renderTarget->Width() : presentParams.backBufferWidth; }
    uint32_t TargetHeight() const { return TargetHeightOf(renderTarget.get()); }
    // The back buffer's height is the drawable's live height, at least 1, not the size in the
    // present parameters; y is flipped against it.
    uint32_t TargetHeightOf(const GfxTexture* target) const
    {
        if (target)
            return target->Height();
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        return uint32_t(std::max(height, 1));
    }

    // A direct draw counts both as requested and as a driver call; queued quads count the two
    // apart.
    void CountDraw()
    {
        ++counters.draws;
        ++counters.driverDraws;
    }

    // Whether a quad of the layout drawn now sees what the waiting quads saw:
    // nothing they use changed since, matrices included (GL alone transforms
    // them, so every pixel comes out as if drawn alone), and its texture has
    // no new pixels to upload. A world transform set and set back counts as unchanged.
    bool JoinsBatch(GfxVertexLayout layout) const
    {
        // An empty batch or a different layout always starts afresh.
        if (batch.firsts.empty() || layout != batch.layout)
            return false;
        // New pixels would be uploaded before the flush and show in the quads already queued, so a
        // dirty texture ends the batch.
        const auto* texture = static_cast<const GlTexture*>(textures[0].get());
        if (texture && texture->dirty)
            return false;
        uint32_t unused = 0;
        // Screen-space quads ignore transforms, lights and material, so those groups may be dirty
        // without splitting the batch.
        if (layout == GfxVertexLayout::ScreenColourUv)
            unused = UnusedInScreenSpace;
        else if (SameBytes(&transforms[static_cast<int>(GfxTransform::World)], &batch.world, sizeof batch.world))
            unused = DirtyModelView; // a changed view also marks the lights
        // Any other pending group means GL would differ from what the batch saw: dirty holding
        // only DirtyModelView with a matching world joins, DirtyBlend as well does not. A texture
        // change marks DirtyStage0 and so ends the batch.
        return (dirty & ~unused) == 0;
    }

    // A fan of four corners joins the waiting quads, or starts a new batch with the states of now.
    void QueueQuad(GfxVertexLayout layout, const uint8_t* corners)
    {
        // A new batch applies the current states now; nothing changes them in GL until the flush
        // draws these quads.
        if (!JoinsBatch(layout)) {
            FlushQuads();
            PrepareStates(layout);
            batch.layout = layout;
            batch.world = transforms[static_cast<int>(GfxTransform::World)];
            batch.texture = textures[0];
        }
        constexpr GLsizei Corners = 4;
        const size_t bytes = Corners * GfxVertexStride(layout);
        // Each fan starts four vertices after the previous one: the first at 0, the next at 4.
        batch.firsts.push_back(GLint(batch.firsts.size()) * Corners);
        batch.counts.push_back(Corners);
        batch.vertices.insert(batch.vertices.end(), corners, corners + bytes);
        // Counted as a requested draw now; the driver call is counted once per flush.
        ++counters.draws;
    }

    // The waiting quads go to the driver with the states they were queued under.
    void FlushQuads()
    {
        // Must run before anything that changes GL state, the target or the buried names, since
        // the queued quads rely on the states applied when their batch began.
        if (batch.firsts.empty())
            return;
        BindArrayBuffer(0);
        // Four vertices per queued quad, which bounds a colour reorder.
        SetArrayPointers(batch.layout, batch.vertices.data(), batch.vertices.data(),
                         uint32_t(batch.firsts.size()) * 4);
        gl.multiDrawArrays(GL_TRIANGLE_FAN, batch.firsts.data(), batch.counts.data(), GLsizei(batch.firsts.size()));
        ++counters.driverDraws;
        batch.vertices.clear();
        batch.firsts.clear();
        batch.counts.clear();
        // Releases the batch's hold on its texture.
        batch.texture.reset();
    }

    // Returns every recorded state to its default; render state defaults depend on whether a depth
    // buffer is automatic.
    void ApplyDefaults()
    {
        for (auto& transform : transforms)
            transform = GfxMatrix();
        for (int state = 0; state < static_cast<int>(GfxRenderState::Count); ++state)
            renderStates[state] =
                GfxDefaultRenderState(static_cast<GfxRenderState>(state), presentParams.autoDepthStencil);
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
        // The back buffer becomes the target again.
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        viewport = GfxViewport{0, 0, presentParams.backBufferWidth, presentParams.backBufferHeight, 0.0f, 1.0f};
        inScene = false;
        ForgetDriverState();
    }

    // What GL was given is unknown: everything goes to it again at the next draw.
    void ForgetDriverState()
    {
        // ~0u stands for unknown, so the next SelectUnit, BindTexture and BindArrayBuffer call GL
        // instead of trusting the record.
        dirty = DirtyEverything;
        activeUnit = ~0u;
        for (GLuint& name : boundTextures)
            name = ~0u;
        boundArrayBuffer = ~0u;
    }

    void DeleteBuried()
    {
        // Runs on the main thread with the context current; holding the lock keeps Bury on other
        // threads from adding to a list while it is deleted and cleared.
        std::lock_guard guard(graveyard->lock);
        if (!graveyard->textures.empty()) {
            glDeleteTextures(GLsizei(graveyard->textures.size()), graveyard->textures.data());
            // A deleted texture leaves its units bound to none, and its name may come back.
            for (GLuint& name : boundTextures)
                name = ~0u;
            dirty |= DirtyStage0 | DirtyStage1;
        }
        if (!graveyard->framebuffers.empty())
            gl.deleteFramebuffers(GLsizei(graveyard->framebuffers.size()), graveyard->framebuffers.data());
        if (!graveyard->renderbuffers.empty())
            gl.deleteRenderbuffers(GLsizei(graveyard->renderbuffers.size()), graveyard->renderbuffers.data());
        if (!graveyard->buffers.empty()) {
            gl.deleteBuffers(GLsizei(graveyard->buffers.size()), graveyard->buffers.data());
            // The deleted name may be the bound array buffer or be handed out again by genBuffers,
            // so the recorded binding is forgotten.
            boundArrayBuffer = ~0u;
        }
        graveyard->textures.clear();
        graveyard->framebuffers.clear();
        graveyard->renderbuffers.clear();
        graveyard->buffers.clear();
    }

    // Makes sure a render target has its texture, framebuffer and a depth attachment of
    // depthFormat, and reports whether GL calls the framebuffer complete. Whatever target it
    // prepares, it leaves the current target's framebuffer bound.
    bool PrepareFramebuffer(GlTexture& target, GfxFormat depthFormat)
    {
        if (target.name == 0) {
            // Creating the texture binds it on unit 0, so the device's record of unit 0 is updated
            // to match.
            SelectUnit(0);
            target.Bind();
            boundTextures[0] = target.name;
            // Sampling is sent and recorded as repeat, linear and a 0 border, so SetSampling later
            // sends only what differs.
            SetSampling(target, GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR, 0);
        }
        if (target.framebuffer == 0) {
            gl.genFramebuffers(1, &target.framebuffer);
            gl.bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
            gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.name, 0);
        }
        gl.bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        // The depth buffer is rebuilt only when the requested format differs from the attached
        // one; asking for Unknown just removes it.
        if (depthFormat != target.depthFormat) {
            if (target.depthBuffer != 0) {
                // Both attachment points are cleared, since a Depth24Stencil8 store is attached to
                // both.
                gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
                gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
                gl.deleteRenderbuffers(1, &target.depthBuffer);
                target.depthBuffer = 0;
            }
            if (depthFormat != GfxFormat::Unknown) {
                gl.genRenderbuffers(1, &target.depthBuffer);
                gl.bindRenderbuffer(GL_RENDERBUFFER, target.depthBuffer);
                gl.renderbufferStorage(GL_RENDERBUFFER, DepthStorage(depthFormat), GLsizei(target.width),
                                       GLsizei(target.height));
                gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depthBuffer);
                if (depthFormat == GfxFormat::Depth24Stencil8)
                    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                               target.depthBuffer);
            }
            target.depthFormat = depthFormat;
        }
        bool complete = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        BindTargetFramebuffer();
        return complete;
    }

    // Binds the current target's framebuffer, or the window's (0) for the back buffer.
    void BindTargetFramebuffer()
    {
        auto* target = static_cast<GlTexture*>(renderTarget.get());
        gl.bindFramebuffer(GL_FRAMEBUFFER, target ? target->framebuffer : 0);
    }

    // Row-vector matrix that takes the device's clip space to GL's: half a
    // pixel right and down (pixel centres lie on whole coordinates here and
    // on halves in GL), y mirrored inside texture targets (their rows are
    // stored top down, like the images filled into textures), and depth
    // 0..1 widened to GL's -1..1 unless clip control does that.
    GfxMatrix ClipAdjust(uint32_t width, uint32_t height) const
    {
        GfxMatrix adjust;
        // Clip x spans 2 over width pixels, so half a pixel is 1/width: width 800 shifts by
        // 0.00125.
        adjust.m[3][0] = 1.0f / float(width);
        adjust.m[3][1] = -1.0f / float(height);
        if (renderTarget) {
            GfxMatrix flip;
            flip.m[1][1] = -1.0f;
            adjust = GfxMultiply(adjust, flip);
        }
        if (!gl.clipControl) {
            GfxMatrix depth;
            // For w 1 this gives z' = 2z - 1: depth 0 goes to -1, 0.5 to 0 and 1 to 1.
            depth.m[2][2] = 2.0f;
            depth.m[3][2] = -1.0f;
            adjust = GfxMultiply(adjust, depth);
        }
        return adjust;
    }

    // Flips y for the back buffer as Clear does; texture targets take y as given, their rows
    // running top down.
    void ApplyViewport(const GfxViewport& area)
    {
        GLint y = renderTarget ? GLint(area.y) : GLint(TargetHeight()) - GLint(area.y + area.height);
        glViewport(GLint(area.x), y, GLsizei(area.width), GLsizei(area.height));
        glDepthRange(area.minZ, area.maxZ);
    }

    // GfxMatrix rows are loaded as GL columns, so the row-vector matrix acts on GL's column
    // vectors.
    static void LoadProjection(const GfxMatrix& projection)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&projection.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
    }

    // Screen-space vertices are pixels of the whole target, mapped straight to
    // clip space; the others go through the transforms and the viewport.
    void ApplyTransforms(bool screenSpace)
    {
        // Screen space uses the whole target with full depth range, whatever SetViewport chose.
        if (screenSpace) {
            uint32_t width = TargetWidth();
            uint32_t height = TargetHeight();
            if (dirty & DirtyViewport)
                ApplyViewport(GfxViewport{0, 0, width, height, 0.0f, 1.0f});
            if (dirty & DirtyProjection) {
                // Maps pixel x 0..width to -1..1 and y 0..height to 1..-1: on 800x600, pixel (400,
                // 150) lands at (0, 0.5).
                GfxMatrix toClip;
                toClip.m[0][0] = 2.0f / float(width);
                toClip.m[1][1] = -2.0f / float(height);
                toClip.m[3][0] = -1.0f;
                toClip.m[3][1] = 1.0f;
                LoadProjection(GfxMultiply(toClip, ClipAdjust(width, height)));
            }
            if (dirty & DirtyModelView)
                glLoadIdentity();
            // Clears the groups handled here; when the next draw is transformed, ApplyStates marks
            // them again because the space changed.
            dirty &= ~(DirtyViewport | DirtyProjection | DirtyModelView);
            return;
        }
        if (dirty & DirtyViewport)
            ApplyViewport(viewport);
        if (dirty & DirtyProjection)
            LoadProjection(GfxMultiply(transforms[static_cast<int>(GfxTransform::Projection)],
                                       ClipAdjust(viewport.width, viewport.height)));
        if (dirty & DirtyLights) {
            // Lights are given in world space; GL takes them through the
            // modelview current when they are specified, which is the view here.
            glLoadMatrixf(&transforms[static_cast<int>(GfxTransform::View)].m[0][0]);
            // ApplyLights runs with the view loaded; the modelview is then rebuilt below with the
            // world transform.
            ApplyLights();
            dirty |= DirtyModelView;
        }
        if (dirty & DirtyModelView) {
            // World then view, the row-vector order, loaded as GL's modelview.
            GfxMatrix modelView = GfxMultiply(transforms[static_cast<int>(GfxTransform::World)],
                                              transforms[static_cast<int>(GfxTransform::View)]);
            glLoadMatrixf(&modelView.m[0][0]);
        }
        dirty &= ~(DirtyViewport | DirtyProjection | DirtyLights | DirtyModelView);
    }

    // Specifies each enabled light in full and disables the rest; specular is black throughout, as
    // in the material.
    void ApplyLights()
    {
        for (uint32_t index = 0; index < GfxMaxLights; ++index) {
            GLenum light = GL_LIGHT0 + index;
            if (!lightEnabled[index]) {
                glDisable(light);
                continue;
            }
            const GfxLight& source = lights[index];
            GLfloat colour[4];
            ColourToFloats(source.diffuse, colour);
            glLightfv(light, GL_DIFFUSE, colour);
            ColourToFloats(source.ambient, colour);
            glLightfv(light, GL_AMBIENT, colour);
            const GLfloat black[4] = {0, 0, 0, 1};
            glLightfv(light, GL_SPECULAR, black);
            if (source.type == GfxLightType::Directional) {
                // GL takes a directional light as a position with w 0 pointing towards it, the
                // opposite of the direction it shines.
                const GLfloat towards[4] = {-source.direction.x, -source.direction.y, -source.direction.z, 0.0f};
                glLightfv(light, GL_POSITION, towards);
                glLightf(light, GL_SPOT_CUTOFF, 180.0f);
                glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
                glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
                glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
            } else {
                const GLfloat position[4] = {source.position.x, source.position.y, source.position.z, 1.0f};
                glLightfv(light, GL_POSITION, position);
                glLightf(light, GL_CONSTANT_ATTENUATION, source.attenuation0);
                glLightf(light, GL_LINEAR_ATTENUATION, source.attenuation1);
                glLightf(light, GL_QUADRATIC_ATTENUATION, source.attenuation2);
                if (source.type == GfxLightType::Spot) {
                    const GLfloat direction[3] = {source.direction.x, source.direction.y, source.direction.z};
                    glLightfv(light, GL_SPOT_DIRECTION, direction);
                    // GL's cutoff is the half-angle in degrees: phi of pi/2 radians gives 45, then
                    // clamped to GL's 0..90 range for spots.
                    float cutoff = source.phi * 0.5f * 180.0f / float(M_PI);
                    glLightf(light, GL_SPOT_CUTOFF, std::clamp(cutoff, 0.0f, 90.0f));
                    // falloff becomes GL's spot exponent, clamped to its 0..128 range.
                    glLightf(light, GL_SPOT_EXPONENT, std::clamp(source.falloff, 0.0f, 128.0f));
                } else {
                    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
                }
            }
            glEnable(light);
        }
    }

    // Sets the material on both faces; specular is black so no highlight forms, and power is
    // clamped to GL's 0..128 shininess range.
    void ApplyMaterial()
    {
        GLfloat colour[4];
        ColourToFloats(material.diffuse, colour);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
        ColourToFloats(material.ambient, colour);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colour);
        ColourToFloats(material.emissive, colour);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, colour);
        const GLfloat black[4] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material.power, 0.0f, 128.0f));
    }

    // Readers for the recorded states; the stage index is not checked here, so callers pass stages
    // below GfxTextureStages.
    uint32_t State(GfxRenderState state) const { return renderStates[static_cast<int>(state)]; }
    uint32_t Stage(uint32_t stage, GfxStageState state) const { return stageStates[stage][static_cast<int>(state)]; }

    // Switches a GL capability on or off from a bool.
    static void Toggle(GLenum capability, bool on)
    {
        if (on)
            glEnable(capability);
        else
            glDisable(capability);
    }

    // Skips the call when the unit is already active, so every glActiveTexture the device makes
    // must go through here to keep activeUnit true.
    void SelectUnit(uint32_t unit)
    {
        if (activeUnit != unit) {
            gl.activeTexture(GL_TEXTURE0 + unit);
            activeUnit = unit;
        }
    }

    // Makes the texture current on the active unit, uploading pixels filled since it was last drawn.
    void BindTexture(GlTexture& texture)
    {
        // Binds when the texture has no GL name yet, has pixels waiting, or is not what the active
        // unit holds; Bind itself creates or uploads.
        if (texture.name == 0 || texture.dirty || boundTextures[activeUnit] != texture.name) {
            texture.Bind();
            boundTextures[activeUnit] = texture.name;
        }
    }

    // Sampling parameters are the bound texture's own state: only changes are passed on.
    static void SetSampling(GlTexture& texture, GLint wrapS, GLint wrapT, GLint magFilter, GLint minFilter,
                            uint32_t borderArgb)
    {
        // The assignment inside the call records the new value: wrapS goes from -1 to GL_REPEAT at
        // the first call, so the next identical call sends nothing.
        if (texture.wrapS != wrapS)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, texture.wrapS = wrapS);
        if (texture.wrapT != wrapT)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, texture.wrapT = wrapT);
        // Compared in 64 bits, so no ARGB value can match the unknown -1.
        if (texture.border != int64_t(borderArgb)) {
            texture.border = borderArgb;
            GLfloat border[4];
            ArgbToFloats(borderArgb, border);
            glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        }
        if (texture.magFilter != magFilter)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture.magFilter = magFilter);
        if (texture.minFilter != minFilter)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texture.minFilter = minFilter);
    }

    // Sets one unit's texture, sampling and combiner from the stage states; without a texture, or
    // with colour op disabled, texturing is switched off on that unit.
    void ApplyTextureStage(uint32_t stage)
    {
        SelectUnit(stage);
        auto* texture = static_cast<GlTexture*>(textures[stage].get());
        bool enabled = texture && Stage(stage, GfxStageState::ColourOp) != GfxOpDisable;
        if (!enabled) {
            glDisable(GL_TEXTURE_2D);
            return;
        }
        glEnable(GL_TEXTURE_2D);
        BindTexture(*texture);
        SetSampling(*texture, GlAddress(Stage(stage, GfxStageState::AddressU)),
                    GlAddress(Stage(stage, GfxStageState::AddressV)), GlFilter(Stage(stage, GfxStageState::MagFilter)),
                    GlFilter(Stage(stage, GfxStageState::MinFilter)), Stage(stage, GfxStageState::BorderColour));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        // Both colour arguments use their sources' colours.
        SetCombine(GL_COMBINE_RGB, GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_SRC_COLOR,
                   Stage(stage, GfxStageState::ColourOp), Stage(stage, GfxStageState::ColourArg1),
                   Stage(stage, GfxStageState::ColourArg2));
        // A disabled alpha op passes the previous unit's alpha through: select-arg2 with arg2
        // forced to current.
        uint32_t alphaOp = Stage(stage, GfxStageState::AlphaOp);
        SetCombine(GL_COMBINE_ALPHA, GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA,
                   GL_SRC_ALPHA, alphaOp == GfxOpDisable ? GfxOpSelectArg2 : alphaOp,
                   Stage(stage, GfxStageState::AlphaArg1),
                   alphaOp == GfxOpDisable ? GfxArgCurrent : Stage(stage, GfxStageState::AlphaArg2));
    }

    // Turns an op into a combine mode and scale: Modulate2x and Modulate4x keep GL_MODULATE with
    // scale 2 or 4, select-arg2 moves arg2 into source 0 under GL_REPLACE, and any op not listed
    // modulates.
    static void SetCombine(GLenum combine, GLenum source0, GLenum source1, GLenum operand0, GLenum operand1,
                           GLenum operand, uint32_t op, uint32_t arg1, uint32_t arg2)
    {
        GLenum mode = GL_MODULATE;
        GLfloat scale = 1.0f;
        switch (op) {
        case GfxOpSelectArg1: mode = GL_REPLACE; break;
        case GfxOpSelectArg2: mode = GL_REPLACE; arg1 = arg2; break;
        case GfxOpModulate2x: scale = 2.0f; break;
        case GfxOpModulate4x: scale = 4.0f; break;
        case GfxOpAdd: mode = GL_ADD; break;
        default: break;
        }
        glTexEnvi(GL_TEXTURE_ENV, combine, GLint(mode));
        glTexEnvi(GL_TEXTURE_ENV, source0, GLint(GlCombineSource(arg1)));
        glTexEnvi(GL_TEXTURE_ENV, source1, GLint(GlCombineSource(arg2)));
        glTexEnvi(GL_TEXTURE_ENV, operand0, GLint(operand));
        glTexEnvi(GL_TEXTURE_ENV, operand1, GLint(operand));
        glTexEnvf(GL_TEXTURE_ENV, combine == GL_COMBINE_RGB ? GL_RGB_SCALE : GL_ALPHA_SCALE, scale);
    }

    // A texture target holds colours already multiplied by their alpha, so it
    // is blended with ONE instead of its alpha, and the tint's alpha is
    // multiplied into its colour on the second unit. Drawing into a texture
    // target keeps its alpha as coverage (separate alpha factors), so text
    // and edges keep their brightness once the target is drawn.
    void ApplyBlending(bool sampledTargetTexture)
    {
        // With blending off nothing else is sent; the factors go to GL when it is next enabled,
        // since DirtyBlend covers both.
        bool blend = State(GfxRenderState::AlphaBlendEnable) != 0;
        Toggle(GL_BLEND, blend);
        if (!blend)
            return;
        GLenum source = GlBlend(State(GfxRenderState::SrcBlend));
        GLenum destination = GlBlend(State(GfxRenderState::DestBlend));
        // SRC_ALPHA becomes ONE for a premultiplied source; other source factors are kept.
        if (sampledTargetTexture && source == GL_SRC_ALPHA)
            source = GL_ONE;
        // Alpha uses ONE and ONE_MINUS_SRC_ALPHA: drawing alpha 0.5 twice onto alpha 0 gives 0.5,
        // then 0.75.
        if (renderTarget)
            gl.blendFuncSeparate(source, destination, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(source, destination);
    }

    // Unit 1 either multiplies the colour from unit 0 by the vertex alpha or, when off, has
    // texturing disabled unless stage 1 has both a texture and a colour op.
    void ApplyPremultiplyUnit(bool on)
    {
        SelectUnit(1);
        if (!on) {
            if (!textures[1] || Stage(1, GfxStageState::ColourOp) == GfxOpDisable)
                glDisable(GL_TEXTURE_2D);
            return;
        }
        // The unit needs a complete texture to run; the one of stage 0 serves, its texels unused.
        glEnable(GL_TEXTURE_2D);
        BindTexture(*static_cast<GlTexture*>(textures[0].get()));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        // RGB = previous × primary alpha: previous (0.8, 0.4, 0.2) with vertex alpha 0.5 gives
        // (0.4, 0.2, 0.1); alpha passes through unchanged.
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_ALPHA);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
    }

    // Passes on the state groups that changed since the last draw.
    void ApplyStates(bool screenSpace)
    {
        // A sampled target is a render target on stage 0 with texturing on; its texels hold
        // premultiplied colours.
        bool sampledTarget = textures[0] && textures[0]->Usage() == GfxUsage::RenderTarget &&
                             Stage(0, GfxStageState::ColourOp) != GfxOpDisable;
        // Premultiplying applies only when blending with SrcBlend set to SrcAlpha; other blend
        // setups take the colours as they are.
        bool premultiply = sampledTarget && State(GfxRenderState::AlphaBlendEnable) != 0 &&
                           State(GfxRenderState::SrcBlend) == GfxBlendSrcAlpha;
        // This decision follows from several states at once and from no single setter, so it is
        // compared with the last draw's here.
        if (premultiply != lastPremultiply)
            dirty |= DirtyBlend | DirtyStage1;
        // Screen-space draws skip fog and use other transforms and array setups, so changing space
        // re-sends all of them.
        if (screenSpace != lastScreenSpace)
            dirty |= DirtyFog | DirtyViewport | DirtyProjection | DirtyModelView | DirtyArrays;
        lastPremultiply = premultiply;
        lastScreenSpace = screenSpace;
        if (dirty & DirtyDepth) {
            Toggle(GL_DEPTH_TEST, State(GfxRenderState::ZEnable) != 0);
            glDepthFunc(GlCompare(State(GfxRenderState::ZFunc)));
            glDepthMask(State(GfxRenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
        }
        if (dirty & DirtyCull) {
            uint32_t cull = State(GfxRenderState::CullMode);
            Toggle(GL_CULL_FACE, cull != GfxCullNone);
            // GL's window space shows faces turning as they turn on the
            // screen; a texture target is stored mirrored, which reverses them.
            bool cullGlClockwise = (cull == GfxCullClockwise) != (renderTarget != nullptr);
            glCullFace(cullGlClockwise ? GL_BACK : GL_FRONT);
        }
        if (dirty & DirtyShading) {
            glShadeModel(State(GfxRenderState::ShadeMode) == GfxShadeFlat ? GL_FLAT : GL_SMOOTH);
            Toggle(GL_NORMALIZE, State(GfxRenderState::NormalizeNormals) != 0);
            GLfloat ambient[4];
            ArgbToFloats(State(GfxRenderState::Ambient), ambient);
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        }
        if (dirty & DirtyAlphaTest) {
            Toggle(GL_ALPHA_TEST, State(GfxRenderState::AlphaTestEnable) != 0);
            glAlphaFunc(GlCompare(State(GfxRenderState::AlphaFunc)),
                        float(std::min<uint32_t>(State(GfxRenderState::AlphaRef), 255)) / 255.0f);
        }
        if (dirty & DirtyBlend)
            ApplyBlending(premultiply);
        if (dirty & DirtyFog)
            ApplyFog(screenSpace);
        if (dirty & DirtyDepthBias) {
            uint32_t bias = State(GfxRenderState::DepthBias);
            Toggle(GL_POLYGON_OFFSET_FILL, bias != 0);
            // The bias is clamped to 16 and negated as polygon offset units: bias 3 gives -3,
            // lowering depth so the polygon wins ties.
            glPolygonOffset(0.0f, -float(std::min<uint32_t>(bias, 16)));
        }
        if (dirty & DirtyStage0)
            ApplyTextureStage(0);
        if (dirty & DirtyStage1)
            ApplyPremultiplyUnit(premultiply);
        // When stage 0 was not re-applied, its texture may still have new pixels; BindTexture
        // uploads them only if so.
        if (textures[0] && !(dirty & DirtyStage0)) {
            // Pixels filled since the last draw still need their upload.
            SelectUnit(0);
            BindTexture(*static_cast<GlTexture*>(textures[0].get()));
        }
        SelectUnit(0);
        dirty &= ~(DirtyDepth | DirtyCull | DirtyShading | DirtyAlphaTest | DirtyBlend | DirtyFog | DirtyDepthBias |
                   DirtyStage0 | DirtyStage1);
    }

    void ApplyFog(bool screenSpace)
    {
        // Fog needs transformed vertices and a vertex or table mode; whichever mode is asked for,
        // GL gets linear fog.
        bool fog = State(GfxRenderState::FogEnable) != 0 && !screenSpace &&
                   (State(GfxRenderState::FogVertexMode) != GfxFogNone ||
                    State(GfxRenderState::FogTableMode) != GfxFogNone);
        Toggle(GL_FOG, fog);
        if (!fog)
            return;
        glFogi(GL_FOG_MODE, GL_LINEAR);
        // Start and end travel as float bits in the 32-bit states and are read back through
        // GfxBitsFloat.
        glFogf(GL_FOG_START, GfxBitsFloat(State(GfxRenderState::FogStart)));
        glFogf(GL_FOG_END, GfxBitsFloat(State(GfxRenderState::FogEnd)));
        GLfloat colour[4];
        ArgbToFloats(State(GfxRenderState::FogColour), colour);
        glFogfv(GL_FOG_COLOR, colour);
    }

    void BindArrayBuffer(GLuint name)
    {
        // Skips the call when the recorded binding matches, so any other array-buffer bind must
        // update boundArrayBuffer by hand.
        if (boundArrayBuffer != name) {
            gl.bindBuffer(GL_ARRAY_BUFFER, name);
            boundArrayBuffer = name;
        }
    }

    // A buffer's vertices come from its buffer object: the array pointers are offsets into it.
    void PrepareBuffer(const GlVertexBuffer& buffer, uint32_t count)
    {
        buffer.store.Bind(gl, GL_ARRAY_BUFFER);
        // store.Bind bound the buffer without going through BindArrayBuffer, so the record is
        // updated here.
        boundArrayBuffer = buffer.store.name;
        // A null base makes the array pointers offsets into the buffer; the memory copy goes along
        // for a colour reorder.
        Prepare(buffer.layout, nullptr, buffer.store.bytes.data(), count);
    }

    static void EnableArray(GLenum array, bool on)
    {
        if (on)
            glEnableClientState(array);
        else
            glDisableClientState(array);
    }

    // Where an attribute lies: with a buffer object bound, base is null and
    // the "pointer" is an offset into the buffer, made without null arithmetic.
    static const void* AttributeAt(const uint8_t* base, size_t offset)
    {
        // Adds the offset to the base as integers: with a null base, offset 24 yields the pointer
        // value 24.
        return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset);
    }

    // Where the attributes of a layout lie in a vertex; 0 for none (the position is at 0).
    struct AttributeOffsets {
        // Offsets after the 12-byte position: normal at 12, colour at 12 after it or at 16 in
        // screen space, uv after whichever comes last.
        size_t normal = 0;
        size_t colour = 0;
        size_t uv = 0;
    };

    // Byte offsets per layout; a layout outside the enum gets none but the position.
    static AttributeOffsets OffsetsOf(GfxVertexLayout layout)
    {
        switch (layout) {
        case GfxVertexLayout::PosNormalUv: return {12, 0, 24};
        case GfxVertexLayout::PosUv: return {0, 0, 12};
        case GfxVertexLayout::PosColourUv: return {0, 12, 16};
        case GfxVertexLayout::ScreenColourUv: return {0, 16, 20};
        }
        return {};
    }

    // Sets the arrays for the vertices and every state, ready for one draw.
    // base is what the array pointers count from (null: the bound buffer
    // object), data the vertices in memory.
    void Prepare(GfxVertexLayout layout, const uint8_t* base, const uint8_t* data, uint32_t count)
    {
        // The states come before the pointers, since applying them may bind textures and buffers
        // that the pointers must not follow.
        PrepareStates(layout);
        SetArrayPointers(layout, base, data, count);
    }

    // Every state a draw of the layout needs but the array pointers.
    void PrepareStates(GfxVertexLayout layout)
    {
        // Buried names are freed first, so the stage groups DeleteBuried marks are re-applied by
        // the ApplyStates call just below.
        DeleteBuried();
        bool screenSpace = layout == GfxVertexLayout::ScreenColourUv;
        ApplyStates(screenSpace);
        ApplyTransforms(screenSpace);
        // Screen-space vertices are never lit.
        bool lit = State(GfxRenderState::Lighting) != 0 && !screenSpace;
        const AttributeOffsets offsets = OffsetsOf(layout);
        size_t normalOffset = offsets.normal;
        bool coloured = offsets.colour != 0;
        bool colourMaterial = coloured && lit;
        // Array enables are re-sent only when the group is dirty or this layout needs lighting,
        // normals or colours differently from the last draw.
        if ((dirty & DirtyArrays) || lit != lastLit || normalOffset != lastNormalOffset || coloured != lastColoured) {
            Toggle(GL_LIGHTING, lit);
            EnableArray(GL_NORMAL_ARRAY, normalOffset != 0);
            if (!normalOffset)
                glNormal3f(0.0f, 0.0f, 0.0f);
            EnableArray(GL_COLOR_ARRAY, coloured);
            if (colourMaterial)
                glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
            Toggle(GL_COLOR_MATERIAL, colourMaterial);
            // Without colours the current colour is opaque white, so a modulating texture stage
            // shows the texture unchanged.
            if (!coloured)
                glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            // Both units read texture coordinates; SetArrayPointers gives them the same uv.
            for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
                gl.clientActiveTexture(unit);
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            lastLit = lit;
            lastNormalOffset = normalOffset;
            lastColoured = coloured;
            dirty &= ~DirtyArrays;
        }
        // The material is applied with colour material off, so that all of it takes.
        if ((dirty & DirtyMaterial) && !colourMaterial) {
            ApplyMaterial();
            dirty &= ~DirtyMaterial;
        }
        if (colourMaterial)
            dirty |= DirtyMaterial; // the colours overwrite its diffuse colour
    }

    // Every pointer counts from base: null with a buffer object bound, the vertex memory
    // otherwise. data is read only when colours must be reordered.
    void SetArrayPointers(GfxVertexLayout layout, const uint8_t* base, const uint8_t* data, uint32_t count)
    {
        const AttributeOffsets offsets = OffsetsOf(layout);
        GLsizei stride = GLsizei(GfxVertexStride(layout));
        glVertexPointer(3, GL_FLOAT, stride, base);
        if (offsets.normal)
            glNormalPointer(GL_FLOAT, stride, AttributeAt(base, offsets.normal));
        if (offsets.colour)
            SetColourPointer(base, data, stride, offsets.colour, count);
        // Both units sample the same uv; the loop ends with unit 0 client-active.
        for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
            gl.clientActiveTexture(unit);
            glTexCoordPointer(2, GL_FLOAT, stride, AttributeAt(base, offsets.uv));
        }
    }

    // Colours are 0xAARRGGBB words: B, G, R, A bytes in memory, which GL
    // reads as they lie where it can; elsewhere they are reordered into a copy.
    void SetColourPointer(const uint8_t* base, const uint8_t* data, GLsizei stride, size_t colourOffset,
                          uint32_t count)
    {
        // Where BGRA arrays are supported GL reads the colours in place, from memory or from the
        // bound buffer, and no copy is made.
        if (gl.bgraColours) {
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, AttributeAt(base, colourOffset));
            return;
        }
        colours.resize(size_t(count) * 4);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t argb;
            std::memcpy(&argb, data + size_t(i) * stride + colourOffset, 4);
            // 0xFF336699 becomes the bytes 33 66 99 FF: R, G, B, A.
            colours[i * 4 + 0] = uint8_t(argb >> 16);
            colours[i * 4 + 1] = uint8_t(argb >> 8);
            colours[i * 4 + 2] = uint8_t(argb);
            colours[i * 4 + 3] = uint8_t(argb >> 24);
        }
        // The copy lives in memory, whatever buffer object holds the rest.
        GLuint bound = boundArrayBuffer;
        BindArrayBuffer(0);
        // Stride 0 means tightly packed 4-byte colours; GL reads the copy at draw time, so it must
        // stay unchanged until the draw that uses it.
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
        BindArrayBuffer(bound);
    }

    SDL_Window* window;
    SDL_GLContext context;
    GlFunctions gl;
    GfxDisplayMode displayMode;
    GfxCaps caps;
    GfxPresentParams presentParams;
    // Shared with every texture and buffer made here, so they can bury names even after the device
    // is gone.
    std::shared_ptr<GlGraveyard> graveyard;
    GfxViewport viewport;
    bool inScene = false;
    // Bitmask of GlDirty groups to send at the next draw; it starts with every group set.
    uint32_t dirty = DirtyEverything;
    // What the last draw used, for changes that no setter marks: the premultiply decision, the
    // space, lighting, normals and colours.
    bool lastPremultiply = false;
    bool lastScreenSpace = false;
    bool lastLit = false;
    size_t lastNormalOffset = 0;
    bool lastColoured = false;
    // What GL has active or bound, as far as the device knows; ~0u means unknown.
    uint32_t activeUnit = ~0u;
    GLuint boundTextures[GfxTextureStages] = {};
    GLuint boundArrayBuffer = ~0u;
    // The reordered colour copy, kept in the device so that it outlives the call that set the
    // colour pointer.
    std::vector<uint8_t> colours;
    QuadBatch batch;
    // draws counts draws requested; driverDraws counts GL draw calls, fewer when quads batch.
    GfxCounters counters;

    GfxMatrix transforms[static_cast<int>(GfxTransform::Count)];
    uint32_t renderStates[static_cast<int>(GfxRenderState::Count)] = {};
    uint32_t stageStates[GfxTextureStages][static_cast<int>(GfxStageState::Count)] = {};
    GfxLight lights[GfxMaxLights];
    bool lightSet[GfxMaxLights] = {};
    bool lightEnabled[GfxMaxLights] = {};
    GfxMaterial material;
    std::shared_ptr<GfxTexture> textures[GfxTextureStages];
    std::shared_ptr<GfxTexture> renderTarget;
};

// What callers create devices from: reports the desktop mode, the supported formats and the caps,
// and makes devices.
class GlSystem : public GfxSystem {
public:
    GfxDisplayMode GetDisplayMode() override
    {
        SDL_DisplayMode mode{};
        GfxDisplayMode result;
        // The format is reported as Xrgb8888 whatever SDL says; width, height and refresh rate
        // keep their defaults if the query fails.
        result.format = GfxFormat::Xrgb8888;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            result.width = uint32_t(std::max(mode.w, 0));
            result.height = uint32_t(std::max(mode.h, 0));
            result.refreshRate = uint32_t(std::max(mode.refresh_rate, 0));
        }
        return result;
    }

    // Support is a fixed table, not asked of the driver; the device kind and adapter format are
    // ignored.
    bool CheckFormat(GfxDeviceKind, GfxFormat, GfxUsage usage, GfxFormat format) override
    {
        switch (usage) {
        case GfxUsage::Texture:
            return format == GfxFormat::Argb8888 || format == GfxFormat::Xrgb8888 ||
                   format == GfxFormat::Argb4444 || format == GfxFormat::Argb1555 || format == GfxFormat::Rgb565;
        case GfxUsage::RenderTarget: return format == GfxFormat::Argb8888 || format == GfxFormat::Xrgb8888;
        case GfxUsage::DepthStencil:
            return format == GfxFormat::Depth16 || format == GfxFormat::Depth24X8 ||
                   format == GfxFormat::Depth24Stencil8 || format == GfxFormat::Depth32;
        }
        return false;
    }

    // Before any device exists these are the preset caps; after CreateDevice, those of the latest
    // device.
    GfxCaps GetCaps(GfxDeviceKind) override { return caps; }

    GfxStatus CreateDevice(GfxDeviceKind, GfxVertexProcessing, const GfxPresentParams& params,
                           std::unique_ptr<GfxDevice>& device) override
    {
        auto* window = static_cast<SDL_Window*>(params.window);
        if (!window)
            return GfxStatus::InvalidCall;
        // An automatic depth buffer must use one of the depth formats CheckFormat accepts.
        if (params.autoDepthStencil && !CheckFormat(GfxDeviceKind::Hardware, GfxFormat::Unknown,
                                                    GfxUsage::DepthStencil, params.depthFormat))
            return GfxStatus::InvalidCall;
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context)
            return GfxStatus::Failed;
        GlFunctions gl;
        // LoadFunctions needs the context current; on failure the context is deleted before
        // returning.
        if (SDL_GL_MakeCurrent(window, context) != 0 || !LoadFunctions(gl)) {
            SDL_GL_DeleteContext(context);
            return GfxStatus::Failed;
        }
        // The device takes the context and deletes it in its destructor.
        auto created = std::make_unique<GlDevice>(window, context, gl, params, GetDisplayMode());
        caps = created->GetCaps();
        device = std::move(created);
        return GfxStatus::Ok;
    }

private:
    // Preset caps, given in the member order of GfxCaps.
    GfxCaps caps{true, false, 2048, 2048};
};

} // namespace

// Returns null unless SDL's video subsystem is already initialised, which window and context
// creation need.
std::unique_ptr<GfxSystem> CreateGlGfxSystem()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return nullptr;
    return std::make_unique<GlSystem>();
}

} // namespace vorn2
