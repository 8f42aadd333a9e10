#pragma once

#include "base/Result.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace vorn2 {

// What holders of a texture keep; copies share the texture.
using TextureRef = std::shared_ptr<GfxTexture>;

// Process-wide texture settings, written once at start-up before any loader
// thread runs: the format of textures made empty (TextureFormat) and of
// render targets (TargetFormat), whether textures meant to be painted into
// are made as plain textures instead (ManagedTargets), and whether textures
// must be square (SquareTextures).
GfxFormat TextureFormat();
GfxFormat TargetFormat();
bool ManagedTargets();
bool SquareTextures();

// A targetFormat of Unknown means the texture format. Returns the new
// ManagedTargets: set when the two formats differ.
bool SetTextureFormats(GfxFormat textureFormat, GfxFormat targetFormat);
void SetManagedTargets(bool on);
void SetSquareTextures(bool on);
// Turns SquareTextures on when the device can only make square textures;
// otherwise leaves it as it is.
void ReadSquareCap(GfxDevice* device);

// The size callers work with and the format the texture was made in.
struct TextureInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    GfxFormat format = GfxFormat::Unknown;
};

// The texture memory as the device made it.
struct SurfaceDesc {
    GfxFormat format = GfxFormat::Unknown;
    GfxUsage usage = GfxUsage::Texture;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Where 2D drawing goes: level 0 of a texture, or the back buffer.
struct Surface {
    TextureRef texture;
    bool backBuffer = false;

    static Surface BackBuffer() { return {nullptr, true}; }
    bool IsValid() const { return backBuffer || texture != nullptr; }
};

// One texture with its logical size (the size of the picture it was loaded
// from, or the size asked for) and the description of its memory. Empty
// after construction and after a failed load or creation; every load,
// creation or attach first drops what it held.
class Texture {
public:
    Texture() = default;
    virtual ~Texture() = default;

    // A picture file at its own size, never rescaled.
    HRESULT LoadFile(GfxDevice* device, std::string_view path);
    // As LoadFile, but with SquareTextures set the texture is the square
    // power-of-two size that holds the picture, which sits unscaled at the
    // top left with transparent black around it; the logical size is then
    // the texture's size, so texel coordinates of the picture stay valid.
    HRESULT LoadFileSquare(GfxDevice* device, std::string_view path);
    // The same two rules for a picture already decoded (the loader threads
    // decode; creation and filling are separate from it).
    HRESULT LoadImage(GfxDevice* device, const GfxImage& image);
    HRESULT LoadImageSquare(GfxDevice* device, const GfxImage& image);

    // An empty texture to paint into: a plain one of TextureFormat when
    // ManagedTargets is set, else a render target of TargetFormat.
    HRESULT CreateTarget(GfxDevice* device, uint32_t width, uint32_t height);
    HRESULT CreateManaged(GfxDevice* device, uint32_t width, uint32_t height);
    HRESULT CreateRenderTarget(GfxDevice* device, uint32_t width, uint32_t height);
    // Short of memory, the device drops its managed copies and tries once
    // more; failing again, the texture is made at a size AdjustSize accepts.
    // The logical size stays the one asked for.
    HRESULT Create(GfxDevice* device, uint32_t width, uint32_t height, GfxFormat format, GfxUsage usage);

    // Wraps an existing texture; the logical size is its real size.
    HRESULT Attach(const TextureRef& texture);
    void Release();

    // E_PENDING when empty.
    HRESULT GetSurface(Surface& surface) const;
    HRESULT ReadSurfaceDesc(SurfaceDesc& desc) const;

    // Turns a size into one the device accepts: square when SquareTextures
    // is set, powers of two within the device's limits, and a side that came
    // back smaller than asked is doubled once. False for a null argument.
    static bool AdjustSize(GfxDevice* device, uint32_t* width, uint32_t* height);

    const TextureRef& Get() const { return texture; }
    bool IsEmpty() const { return texture == nullptr; }
    const TextureInfo& Info() const { return info; }
    const SurfaceDesc& Desc() const { return desc; }
    uint32_t Width() const { return info.width; }
    uint32_t Height() const { return info.height; }

private:
    void Reset();
    // A plain texture of the given size holding the picture at its top left.
    HRESULT CreateFilled(GfxDevice* device, const GfxImage& image, uint32_t width, uint32_t height);
    HRESULT FillFrom(const GfxImage& image);
    void ReadDesc();

    TextureRef texture;
    TextureInfo info;
    SurfaceDesc desc;
};

} // namespace vorn2
