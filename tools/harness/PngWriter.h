#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn2 {

// Writes 8-bit RGB rows top to bottom from RGBA pixels (alpha dropped: a
// frame is opaque). False with the reason in error; no file is left behind
// on failure.
bool WritePng(const std::filesystem::path& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
              std::string& error);

} // namespace vorn2
