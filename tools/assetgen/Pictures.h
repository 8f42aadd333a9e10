#pragma once

#include <filesystem>

namespace vorn2 {

// Each writes one picture of the sample game below the output folder;
// false when the file could not be written.
bool WriteSystemPlanes(const std::filesystem::path& out);
bool WriteClearImage(const std::filesystem::path& out);
bool WriteDuskFilter(const std::filesystem::path& out);
bool WriteSplash(const std::filesystem::path& out);
bool WriteFaces(const std::filesystem::path& out);
bool WriteCharacters(const std::filesystem::path& out);
bool WriteItemIcons(const std::filesystem::path& out);
bool WriteSkillPlanes(const std::filesystem::path& out);
bool WriteWindowSkins(const std::filesystem::path& out);
bool WriteModelTextures(const std::filesystem::path& out);
bool WriteLandTextures(const std::filesystem::path& out);
bool WriteHouseTexture(const std::filesystem::path& out);

} // namespace vorn2
