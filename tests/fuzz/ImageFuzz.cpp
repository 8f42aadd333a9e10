// Pictures: BMP, PNG and JPEG bytes decode to an image of the size they give
// within the side limit, or are refused with an empty image.

#include "graphics/ImageLoader.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace vorn2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GfxImage image;
    if (FAILED(DecodeImage(data, size, image))) {
        fuzz::Check(image.width == 0 && image.height == 0 && image.rgba.empty(), "a refused picture left an image");
        return 0;
    }
    fuzz::Check(image.width > 0 && image.height > 0, "an empty picture decoded");
    fuzz::Check(image.width <= MaxImageSide && image.height <= MaxImageSide, "a picture above the side limit");
    fuzz::Check(image.rgba.size() == size_t{image.width} * image.height * 4, "pixels and size disagree");
    return 0;
}
