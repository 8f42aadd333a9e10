#pragma once

// Stand-in until the textures land: the texture settings the application
// chooses at start-up.

#include "platform/gfx/GfxDevice.h"

namespace vorn2 {

struct TextureSettings {
    GfxFormat textureFormat = GfxFormat::Unknown;
    GfxFormat targetFormat = GfxFormat::Unknown;
    bool managedTargets = false;
    bool squareTextures = false;
};

TextureSettings& CurrentTextureSettings();

inline void SetTextureFormats(GfxFormat texture, GfxFormat target)
{
    CurrentTextureSettings().textureFormat = texture;
    CurrentTextureSettings().targetFormat = target;
}
inline void SetManagedTargets(bool managed)
{
    CurrentTextureSettings().managedTargets = managed;
}
inline void SetSquareTextures(bool square)
{
    CurrentTextureSettings().squareTextures = square;
}
inline void ReadSquareCap(const GfxCaps& caps)
{
    CurrentTextureSettings().squareTextures = caps.squareTexturesOnly;
}

} // namespace vorn2
