#pragma once

#include <filesystem>
#include <string_view>

namespace vorn2 {

// The folder every data path resolves against; the current folder until set.
void SetGameFolder(const std::filesystem::path& folder);
std::filesystem::path GameFolder();

// Resolves a CP932 data path such as "System\\System.xml" inside the game folder:
// "\" separates like "/", each existing component is matched case-insensitively,
// and components that do not exist yet (a file about to be written) keep their
// spelling. Absolute paths and paths that climb out with ".." are refused.
bool ResolveDataPath(std::string_view cp932Path, std::filesystem::path& resolved);

// Whether the data path names an existing file or folder that lies inside the
// data folder `folder` once every symbolic link on the way is followed: a link
// inside the folder to a file elsewhere, or a linked folder, leaves it.
bool IsInsideDataFolder(std::string_view folder, std::string_view path);

// A path that scripts or saved variables may name: relative, no drive, no
// ".." anywhere, "\" or "/" between its parts, a file name last.
bool IsScriptDataPath(std::string_view path);

} // namespace vorn2
