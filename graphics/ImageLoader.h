#pragma once

#include "base/Result.h"
#include "platform/gfx/GfxDevice.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorn2 {

// Pictures larger than this on either side are refused, so that a hostile
// header cannot make the loader reserve gigabytes.
constexpr uint32_t MaxImageSide = 8192;

// Decodes a BMP, PNG or JPEG picture (told apart by its first bytes) into
// RGBA at its own size. E_FAIL for an unknown format, a damaged or truncated
// picture, or one above MaxImageSide; the image is then empty. Safe to call
// from loader threads.
HRESULT DecodeImage(const uint8_t* bytes, size_t size, GfxImage& image);

// The same for a data file, resolved inside the game folder; a missing file
// or a path that leaves the folder gives E_FAIL.
HRESULT LoadImageFile(std::string_view cp932Path, GfxImage& image);

} // namespace vorn2
