#pragma once

#include <filesystem>

namespace vorn2 {

// The sound effects and music pieces of the sample game.
bool WriteSounds(const std::filesystem::path& out);
bool WriteMusic(const std::filesystem::path& out);

} // namespace vorn2
