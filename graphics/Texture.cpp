/*
 * Creates and fills device textures and keeps their sizes. Process-wide atomics hold the formats
 * and the square and managed switches that the creation paths read. Loading decodes a picture,
 * creates a plain ARGB texture of the picture's size or of an adjusted square size, and copies the
 * pixels in. Empty creation tries the asked size, then the same size after evicting managed
 * resources, then an adjusted size. A Texture records its logical size in info and its real memory
 * size in desc, and the two can differ.
 */
#include "graphics/Texture.h"

#include "graphics/ImageLoader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace vorn2 {

namespace {

std::atomic<GfxFormat> textureFormat{GfxFormat::Argb8888};
std::atomic<GfxFormat> targetFormat{GfxFormat::Argb8888};
std::atomic<bool> managedTargets{false};
std::atomic<bool> squareTextures{false};

// Gives the smallest power of two not below value, stopping at 2^31: 0 and 1 give 1, and 300 gives
// 512.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

// The sizes the device makes textures at: powers of two, square where it
// must be, within its limits.
void ApplyDeviceRequirements(const GfxCaps& caps, uint32_t& width, uint32_t& height)
{
    width = NextPowerOfTwo(width);
    height = NextPowerOfTwo(height);
    // Square-only devices get the larger side for both, so 512 by 128 becomes 512 by 512.
    if (caps.squareTexturesOnly)
        width = height = std::max(width, height);
    // A limit of zero is taken as no limit.
    if (caps.maxTextureWidth != 0)
        width = std::min(width, caps.maxTextureWidth);
    if (caps.maxTextureHeight != 0)
        height = std::min(height, caps.maxTextureHeight);
}

} // namespace

GfxFormat TextureFormat()
{
    return textureFormat.load();
}

GfxFormat TargetFormat()
{
    return targetFormat.load();
}

bool ManagedTargets()
{
    return managedTargets.load();
}

bool SquareTextures()
{
    return squareTextures.load();
}

bool SetTextureFormats(GfxFormat texture, GfxFormat target)
{
    textureFormat = texture;
    targetFormat = target == GfxFormat::Unknown ? texture : target;
    // When both formats match, render targets are made directly. When they differ, targets become
    // plain textures. Argb8888 with Unknown gives false.
    managedTargets = textureFormat.load() != targetFormat.load();
    return managedTargets;
}

void SetManagedTargets(bool on)
{
    managedTargets = on;
}

void SetSquareTextures(bool on)
{
    squareTextures = on;
}

void ReadSquareCap(GfxDevice* device)
{
    if (device && device->GetCaps().squareTexturesOnly)
        SetSquareTextures(true);
}

void Texture::Reset()
{
    texture.reset();
    info = TextureInfo();
    desc = SurfaceDesc();
}

void Texture::Release()
{
    Reset();
}

void Texture::ReadDesc()
{
    desc = SurfaceDesc();
    if (!texture)
        return;
    desc.format = texture->Format();
    desc.usage = texture->Usage();
    desc.width = texture->Width();
    desc.height = texture->Height();
}

HRESULT Texture::FillFrom(const GfxImage& image)
{
    // Only CreateFilled calls this, and only after the texture was made.
    uint32_t width = texture->Width();
    uint32_t height = texture->Height();
    // When the sizes match, the image rows go in directly with a pitch of width times four bytes.
    if (width == image.width && height == image.height)
        return texture->Fill(image.rgba.data(), image.width * 4) ? S_OK : E_FAIL;
    // The picture at the top left, unscaled; the rest transparent black.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    // Example: a 200 by 100 picture in a 256 by 256 texture copies 100 rows of 800 bytes, and the
    // rest stays zero.
    uint32_t rows = std::min(height, image.height);
    size_t rowBytes = static_cast<size_t>(std::min(width, image.width)) * 4;
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * width * 4], &image.rgba[static_cast<size_t>(y) * image.width * 4],
                    rowBytes);
    return texture->Fill(pixels.data(), width * 4) ? S_OK : E_FAIL;
}

HRESULT Texture::LoadFile(GfxDevice* device, std::string_view path)
{
    if (!device)
        return E_POINTER;
    Reset();
    GfxImage image;
    HRESULT result = LoadImageFile(path, image);
    if (FAILED(result))
        return result;
    return LoadImage(device, image);
}

HRESULT Texture::LoadFileSquare(GfxDevice* device, std::string_view path)
{
    if (!device)
        return E_POINTER;
    Reset();
    GfxImage image;
    HRESULT result = LoadImageFile(path, image);
    if (FAILED(result))
        return result;
    return LoadImageSquare(device, image);
}

HRESULT Texture::LoadImage(GfxDevice* device, const GfxImage& image)
{
    HRESULT result = CreateFilled(device, image, image.width, image.height);
    if (SUCCEEDED(result))
        info = {image.width, image.height, GfxFormat::Argb8888};
    return result;
}

HRESULT Texture::LoadImageSquare(GfxDevice* device, const GfxImage& image)
{
    if (!SquareTextures())
        return LoadImage(device, image);
    uint32_t width = image.width;
    uint32_t height = image.height;
    // Without a device the size stays as it is, and CreateFilled returns E_POINTER.
    if (device)
        AdjustSize(device, &width, &height);
    HRESULT result = CreateFilled(device, image, width, height);
    // desc holds the texture's real size, so the logical size becomes the padded square rather
    // than the picture.
    if (SUCCEEDED(result))
        info = {desc.width, desc.height, GfxFormat::Argb8888};
    return result;
}

HRESULT Texture::CreateFilled(GfxDevice* device, const GfxImage& image, uint32_t width, uint32_t height)
{
    if (!device)
        return E_POINTER;
    Reset();
    // An empty picture, or one with fewer bytes than width times height times four, is refused
    // before any texture is made.
    if (image.width == 0 || image.height == 0 || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return E_INVALIDARG;
    GfxStatus status = device->CreateTexture(width, height, GfxFormat::Argb8888, GfxUsage::Texture, texture);
    if (status != GfxStatus::Ok || !texture) {
        texture.reset();
        return status != GfxStatus::Ok ? GfxResultCode(status) : E_FAIL;
    }
    HRESULT result = FillFrom(image);
    if (FAILED(result)) {
        Reset();
        return result;
    }
    ReadDesc();
    return S_OK;
}

HRESULT Texture::CreateTarget(GfxDevice* device, uint32_t width, uint32_t height)
{
    return ManagedTargets() ? CreateManaged(device, width, height) : CreateRenderTarget(device, width, height);
}

HRESULT Texture::CreateManaged(GfxDevice* device, uint32_t width, uint32_t height)
{
    return Create(device, width, height, TextureFormat(), GfxUsage::Texture);
}

HRESULT Texture::CreateRenderTarget(GfxDevice* device, uint32_t width, uint32_t height)
{
    return Create(device, width, height, TargetFormat(), GfxUsage::RenderTarget);
}

HRESULT Texture::Create(GfxDevice* device, uint32_t width, uint32_t height, GfxFormat format, GfxUsage usage)
{
    if (!device)
        return E_POINTER;
    Reset();
    GfxStatus status = device->CreateTexture(width, height, format, usage, texture);
    // Only a memory shortage triggers the eviction and a retry at the same size.
    if (status == GfxStatus::OutOfVideoMemory || status == GfxStatus::OutOfMemory) {
        device->DiscardManagedResources();
        status = device->CreateTexture(width, height, format, usage, texture);
    }
    if (status != GfxStatus::Ok || !texture) {
        // Any remaining failure gets a last try at the size AdjustSize gives, and that result is
        // final.
        texture.reset();
        uint32_t adjustedWidth = width;
        uint32_t adjustedHeight = height;
        AdjustSize(device, &adjustedWidth, &adjustedHeight);
        status = device->CreateTexture(adjustedWidth, adjustedHeight, format, usage, texture);
        if (status != GfxStatus::Ok || !texture) {
            texture.reset();
            return status != GfxStatus::Ok ? GfxResultCode(status) : E_FAIL;
        }
    }
    ReadDesc();
    // info keeps the asked size even when desc shows a larger adjusted texture.
    info = {width, height, format};
    return S_OK;
}

HRESULT Texture::Attach(const TextureRef& other)
{
    if (!other)
        return E_POINTER;
    TextureRef held = other; // other may be our own texture
    Reset();
    texture = std::move(held);
    ReadDesc();
    info = {desc.width, desc.height, desc.format};
    return S_OK;
}

HRESULT Texture::GetSurface(Surface& surface) const
{
    if (!texture)
        return E_PENDING;
    // The surface shares this texture and is not the back buffer.
    surface = Surface{texture, false};
    return S_OK;
}

HRESULT Texture::ReadSurfaceDesc(SurfaceDesc& out) const
{
    if (!texture)
        return E_PENDING;
    out = desc;
    return S_OK;
}

bool Texture::AdjustSize(GfxDevice* device, uint32_t* width, uint32_t* height)
{
    if (!device || !width || !height)
        return false;
    uint32_t askedWidth = *width;
    uint32_t askedHeight = *height;
    if (SquareTextures())
        *width = *height = std::max(*width, *height);
    ApplyDeviceRequirements(device->GetCaps(), *width, *height);
    // Example: a width of 300 on a device limited to 256 rounds to 512, is cut to 256, which is
    // below 300, and so is doubled back to 512.
    if (*width < askedWidth)
        *width *= 2;
    if (*height < askedHeight)
        *height *= 2;
    return true;
}

} // namespace vorn2
