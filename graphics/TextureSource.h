#pragma once

#include "platform/gfx/GfxDevice.h"

#include <memory>
#include <string>

namespace vorn2 {

// Where models find their textures by image file name: the image cache in the
// program. Null means the image cannot be had.
class TextureSource {
public:
    virtual ~TextureSource() = default;
    virtual std::shared_ptr<GfxTexture> GetTexture(const std::string& name) = 0;
};

} // namespace vorn2
