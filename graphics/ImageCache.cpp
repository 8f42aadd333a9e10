/*
 * Caches textures by image file name, shared by lookups on the calling thread and the worker that
 * preloads queued names. Get checks the map, loads on a miss and looks again. Load runs the loader
 * outside the lock and enters the result only when no other thread entered it first.
 */
#include "graphics/ImageCache.h"

#include "graphics/Texture.h"

#include <mutex>

namespace vorn2 {

namespace {

// Decodes a picture file into a texture of its own size (square when the
// device or the settings ask for it).
HRESULT LoadImageFile(GfxDevice* device, const std::string& path, TexRect& image)
{
    Texture texture;
    HRESULT result = texture.LoadFileSquare(device, path);
    if (FAILED(result))
        return result;
    image.w = static_cast<int>(texture.Width());
    image.h = static_cast<int>(texture.Height());
    image.texture = texture.Get();
    return S_OK;
}

} // namespace

ImageCache::ImageCache() : loader_(LoadImageFile) {}

ImageCache::~ImageCache()
{
    Stop();
}

void ImageCache::SetLoader(ImageLoader loader)
{
    // Locked because Load copies loader_ under the same lock on the worker thread.
    std::lock_guard guard(CacheLock());
    loader_ = std::move(loader);
}

TexRect ImageCache::Get(const std::string& name)
{
    if (name.empty())
        return TexRect();
    TexRect image = Find(name);
    if (!image.texture) {
        Load(name);
        image = Find(name);
    }
    return image;
}

TexRect ImageCache::Find(const std::string& name)
{
    if (name.empty())
        return TexRect();
    std::lock_guard guard(CacheLock());
    auto found = images.find(name);
    return found == images.end() ? TexRect() : found->second;
}

bool ImageCache::Load(const std::string& name)
{
    ImageLoader loader;
    {
        std::lock_guard guard(CacheLock());
        if (name.empty() || images.count(name))
            return false;
        loader = loader_;
    }
    // The lock is not held while the loader decodes, so two threads may load one name; try_emplace
    // keeps the first entry and the later call returns false.
    TexRect image;
    if (!loader || FAILED(loader(device_.load(), name, image)) || !image.texture)
        return false;
    image.x = 0;
    image.y = 0;
    std::lock_guard guard(CacheLock());
    return images.try_emplace(name, image).second;
}

void ImageCache::Clear()
{
    std::map<std::string, TexRect> dropped;
    {
        std::lock_guard guard(CacheLock());
        // Swapped out so the textures are released after the lock is freed.
        dropped.swap(images);
    }
}

} // namespace vorn2
