#include "platform/DataPath.h"

#include "core/Text.h"

#include <mutex>

namespace vorn2 {

namespace {

std::mutex folderLock;
std::filesystem::path gameFolder = ".";

} // namespace

void SetGameFolder(const std::filesystem::path& folder)
{
    std::lock_guard guard(folderLock);
    gameFolder = folder;
}

std::filesystem::path GameFolder()
{
    std::lock_guard guard(folderLock);
    return gameFolder;
}

bool ResolveDataPath(std::string_view cp932Path, std::filesystem::path& resolved)
{
    std::string utf8 = Cp932ToUtf8(cp932Path);
    for (char& c : utf8) {
        if (c == '\\')
            c = '/';
    }
    std::filesystem::path relative(utf8);
    if (relative.empty() || relative.is_absolute())
        return false;
    for (const auto& part : relative) {
        if (part == "..")
            return false;
    }
    resolved = GameFolder() / relative;
    return true;
}

} // namespace vorn2
