#pragma once

#include "platform/DataPath.h"
#include "platform/gfx/null/NullGfx.h"
#include "resources/ResourceHub.h"
#include "tests/fuzz/FuzzSupport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace vorn2::fuzz {

// A copy of the sample game with a resource hub on a null device. Images are
// not decoded here (they have a target of their own): an existing file becomes
// a small blank texture.
class HubGame {
public:
    HubGame()
    {
        hub.SetDevice(device.get());
        hub.Images().SetLoader(&LoadBlankImage);
    }

    // Drops what one input left in the caches and the device's records, so
    // that memory stays flat from input to input.
    void Forget()
    {
        hub.ClearAll();
        device->ClearRecords();
    }

    ScratchGame game{true};
    std::unique_ptr<NullGfxDevice> device = MakeNullDevice();
    ResourceHub hub;

private:
    static HRESULT LoadBlankImage(GfxDevice* device, const std::string& path, TexRect& image)
    {
        std::filesystem::path resolved;
        std::error_code error;
        if (!device || !ResolveDataPath(path, resolved) || !std::filesystem::is_regular_file(resolved, error))
            return E_FAIL;
        if (device->CreateTexture(16, 16, GfxFormat::Argb8888, GfxUsage::Texture, image.texture) != GfxStatus::Ok)
            return E_FAIL;
        image.w = 16;
        image.h = 16;
        return S_OK;
    }
};

} // namespace vorn2::fuzz
