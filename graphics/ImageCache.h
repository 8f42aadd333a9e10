#pragma once

#include "base/Result.h"
#include "base/WorkerQueue.h"
#include "graphics/Plane.h"
#include "graphics/TextureSource.h"
#include "platform/gfx/GfxDevice.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>

namespace vorn2 {

// Makes a texture of an image file for the device: image.w and image.h are
// its logical size, image.x and image.y 0. Runs on the main thread and on the
// image cache's thread.
using ImageLoader = std::function<HRESULT(GfxDevice* device, const std::string& path, TexRect& image)>;

// Textures by image file name (compared bytewise), each file read once. A
// lookup on a miss loads on the calling thread; Push (name) preloads on the
// cache's thread. Entries share their textures with whoever copied them, so a
// clear never pulls a texture from under its users. Models take their
// textures from it.
class ImageCache : public WorkerQueue<std::string>, public TextureSource {
public:
    ImageCache();
    ~ImageCache() override;

    // The device new textures are made for, and how images become textures.
    // Set before the first lookup; without either every load fails.
    void SetDevice(GfxDevice* device) { device_.store(device); }
    void SetLoader(ImageLoader loader);

    // The whole image (x = y = 0, its logical size, its texture), loading it
    // on a miss; all zero without texture for the empty name and for an
    // image that does not load (nothing is cached, the next lookup tries again).
    TexRect Get(const std::string& name);
    // The cached image or all zero; never loads.
    TexRect Find(const std::string& name);
    // True when this call entered the image.
    bool Load(const std::string& name);
    void Clear();

    void Process(const std::string& name) override { Load(name); }
    std::shared_ptr<GfxTexture> GetTexture(const std::string& name) override { return Get(name).texture; }

private:
    std::atomic<GfxDevice*> device_{nullptr};
    ImageLoader loader_;
    std::map<std::string, TexRect> images;
};

} // namespace vorn2
