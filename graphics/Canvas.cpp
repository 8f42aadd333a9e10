#include "graphics/Canvas.h"

#include "graphics/Texture.h"

namespace vorn2 {

uint32_t DefaultTextColour = 0xFFFFFFFF;

namespace {

float pixelAdjust = 0.0f;
GfxFormat colourKeyFormat = GfxFormat::Unknown;

} // namespace

float SetPixelAdjust(float offset)
{
    float previous = pixelAdjust;
    pixelAdjust = offset;
    return previous;
}

float PixelAdjust()
{
    return pixelAdjust;
}

void TextureCanvas::EnableColourKey(GfxFormat target)
{
    colourKeyFormat = target;
}

GfxFormat TextureCanvas::ColourKeyFormat()
{
    return colourKeyFormat;
}

TextureSettings& CurrentTextureSettings()
{
    static TextureSettings settings;
    return settings;
}

} // namespace vorn2
