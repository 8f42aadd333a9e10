/*
 * Maps game data paths onto the file system under one game folder. ResolveDataPath decodes CP932
 * to UTF-8, splits the path, and walks the components from the game folder, letting FindEntry pick
 * each entry's real spelling. Paths whose components all exist are cached. A shared mutex guards
 * the folder and the cache, and SetGameFolder empties the cache. IsInsideDataFolder compares
 * canonical forms of two resolved paths, while IsScriptDataPath checks text alone.
 */
#include "platform/DataPath.h"

#include "base/Text.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace vorn2 {

namespace fs = std::filesystem;

namespace {

std::shared_mutex folderLock;
fs::path gameFolder = ".";
// Data path (UTF-8, "/" separated) to its resolution; only paths whose every
// component exists are kept, so a file created later is still found.
std::unordered_map<std::string, fs::path> resolvedPaths;

// Only ASCII letters fold, so the bytes of multibyte UTF-8 characters must match exactly.
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

// Splits into components, dropping empty and "." ones; false for a path that
// is absolute (also in its Windows form) or climbs above the game folder.
bool SplitRelative(const std::string& path, std::vector<std::string>& components)
{
    if (path.empty() || path.front() == '/')
        return false;
    // Refuses a drive form such as "C:".
    if (path.size() >= 2 && path[1] == ':')
        return false;
    size_t start = 0;
    // The bound includes the end, so the last component after the final slash is handled; e.g.
    // "a/./b/../c" gives [a, c], and "../x" fails.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (components.empty())
                return false;
            components.pop_back();
        } else if (!part.empty() && part != ".") {
            components.push_back(std::move(part));
        }
        start = end + 1;
    }
    // A path made only of "." parts, or parts that climb back to the start, leaves nothing and
    // fails.
    return !components.empty();
}

// The entry of folder spelled like name: the exact spelling when it exists,
// else the first case-insensitive match in name order; empty when none.
std::string FindEntry(const fs::path& folder, const std::string& name)
{
    std::error_code error;
    // The exact spelling is tried first, which avoids listing the folder.
    if (fs::exists(folder / name, error))
        return name;
    std::string best;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        // Of several case-insensitive matches, the smallest name wins, so the choice does not
        // depend on listing order.
        if (EqualsIgnoringCase(entry, name) && (best.empty() || entry < best))
            best = std::move(entry);
    }
    return best;
}

} // namespace

void SetGameFolder(const fs::path& folder)
{
    std::unique_lock guard(folderLock);
    gameFolder = folder;
    resolvedPaths.clear();
}

fs::path GameFolder()
{
    std::shared_lock guard(folderLock);
    return gameFolder;
}

bool ResolveDataPath(std::string_view cp932Path, fs::path& resolved)
{
    std::string utf8;
    if (!Cp932ToUtf8(cp932Path, utf8))
        return false;
    // Replaced only after decoding, because a CP932 trail byte can equal '\\'.
    for (char& c : utf8) {
        if (c == '\\')
            c = '/';
    }
    std::vector<std::string> components;
    if (!SplitRelative(utf8, components))
        return false;

    fs::path folder;
    {
        std::shared_lock guard(folderLock);
        auto cached = resolvedPaths.find(utf8);
        if (cached != resolvedPaths.end()) {
            resolved = cached->second;
            return true;
        }
        // The folder is copied and the lock released before the file system walk.
        folder = gameFolder;
    }

    fs::path result = folder;
    bool allExist = true;
    for (const std::string& component : components) {
        // Once a component is missing, the components after it are not searched.
        std::string entry = allExist ? FindEntry(result, component) : std::string();
        if (entry.empty()) {
            // Nothing below a missing component exists either: keep the spelling.
            allExist = false;
            entry = component;
        }
        result /= entry;
    }

    if (allExist) {
        std::unique_lock guard(folderLock);
        // Cached only if the folder did not change meanwhile, so a stale result cannot survive
        // SetGameFolder; emplace keeps an entry another thread stored first.
        if (gameFolder == folder)
            resolvedPaths.emplace(utf8, result);
    }
    resolved = std::move(result);
    return true;
}

bool IsInsideDataFolder(std::string_view folder, std::string_view path)
{
    fs::path resolvedFolder;
    fs::path resolvedPath;
    if (!ResolveDataPath(folder, resolvedFolder) || !ResolveDataPath(path, resolvedPath))
        return false;
    std::error_code error;
    const fs::path realFolder = fs::canonical(resolvedFolder, error);
    if (error)
        return false;
    const fs::path realPath = fs::canonical(resolvedPath, error);
    if (error)
        return false;
    auto [inFolder, inPath] = std::mismatch(realFolder.begin(), realFolder.end(), realPath.begin(), realPath.end());
    // The folder must be a full prefix and the path longer, so the folder itself is not inside
    // itself.
    return inFolder == realFolder.end() && inPath != realPath.end();
}

bool IsScriptDataPath(std::string_view path)
{
    // Purely textual: any ':' is refused, as are a leading separator, any ".." part and a trailing
    // separator.
    if (path.empty() || path.front() == '/' || path.front() == '\\' || path.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (path.substr(start, i - start) == "..")
                return false;
            start = i + 1;
        }
    }
    return path.back() != '/' && path.back() != '\\';
}

} // namespace vorn2
