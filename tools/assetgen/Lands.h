#pragma once

#include <filesystem>

namespace vorn2 {

// The sample game's battle and world lands, made by the game's own flat-land
// creation and written by its own land save. The land types come from the
// game's Data/LandType.xml in gameFolder.
bool WriteLands(const std::filesystem::path& gameFolder, const std::filesystem::path& out);

} // namespace vorn2
