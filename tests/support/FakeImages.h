#pragma once

#include "base/Result.h"
#include "graphics/ImageCache.h"
#include "graphics/Plane.h"
#include "platform/DataPath.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/null/NullGfx.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace vorn2::tests {

// Stands in for the image decoder: an image file that exists becomes a blank
// texture of the size its PNG header gives (64 x 64 for other files), and
// every load is counted with the thread it ran on.
class FakeImages {
public:
    ImageLoader Loader()
    {
        return [this](GfxDevice* device, const std::string& path, TexRect& image) {
            return Load(device, path, image);
        };
    }

    int Loads() const { return loads.load(); }
    std::set<std::thread::id> Threads() const
    {
        std::lock_guard guard(lock);
        return threads;
    }

private:
    HRESULT Load(GfxDevice* device, const std::string& path, TexRect& image)
    {
        loads.fetch_add(1);
        {
            std::lock_guard guard(lock);
            threads.insert(std::this_thread::get_id());
        }
        if (!device)
            return E_POINTER;
        std::filesystem::path resolved;
        if (!ResolveDataPath(path, resolved))
            return E_FAIL;
        std::ifstream file(resolved, std::ios::binary);
        if (!file)
            return E_FAIL;
        unsigned char header[24] = {};
        file.read(reinterpret_cast<char*>(header), sizeof header);
        uint32_t width = 64;
        uint32_t height = 64;
        if (file.gcount() == sizeof header && header[1] == 'P' && header[2] == 'N' && header[3] == 'G') {
            width = (uint32_t(header[16]) << 24) | (uint32_t(header[17]) << 16) | (uint32_t(header[18]) << 8) | header[19];
            height = (uint32_t(header[20]) << 24) | (uint32_t(header[21]) << 16) | (uint32_t(header[22]) << 8) | header[23];
        }
        if (device->CreateTexture(width, height, GfxFormat::Argb8888, GfxUsage::Texture, image.texture) != GfxStatus::Ok)
            return E_FAIL;
        image.w = static_cast<int>(width);
        image.h = static_cast<int>(height);
        return S_OK;
    }

    std::atomic<int> loads{0};
    mutable std::mutex lock;
    std::set<std::thread::id> threads;
};

// A device of the null backend with a 640 x 480 back buffer.
inline std::unique_ptr<NullGfxDevice> MakeNullDevice()
{
    GfxPresentParams params;
    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    GfxDisplayMode mode{640, 480, 60, GfxFormat::Xrgb8888};
    GfxCaps caps;
    caps.maxTextureWidth = 4096;
    caps.maxTextureHeight = 4096;
    return std::make_unique<NullGfxDevice>(params, mode, caps);
}

} // namespace vorn2::tests
