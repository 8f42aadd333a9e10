/*
 * Caches images by name as TexRects whose origin is reset to 0,0, and loads misses through a
 * replaceable loader. Get looks up, loads on a miss and looks again. The lock guards the map and
 * the loader but is not held while the loader runs, so two threads can load the same name; only
 * the first entry is kept.
 */
#include "resources/ImageCache.h"

#include <mutex>

namespace vorn2 {

ImageCache::ImageCache() = default;

ImageCache::~ImageCache()
{
    Stop();
}

void ImageCache::SetLoader(ImageLoader loader)
{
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
        // The map is swapped out under the lock, and dropped releases the old entries when it goes
        // out of scope, after the lock has been let go.
        dropped.swap(images);
    }
}

} // namespace vorn2
