/*
 * Keeps parsed roots by path under CacheLock. Each lookup holds the lock only briefly, and parsing
 * happens outside it.
 */
#include "xml/XmlCache.h"

#include <mutex>

namespace vorn2 {

XmlCache::XmlCache() = default;

XmlCache::~XmlCache()
{
    Stop();
}

XmlNode XmlCache::Get(const std::string& path)
{
    if (path.empty())
        return XmlNode();
    XmlNode root = Find(path);
    if (root.IsEmpty()) {
        Load(path);
        root = Find(path);
    }
    return root;
}

XmlNode XmlCache::Find(const std::string& path)
{
    if (path.empty())
        return XmlNode();
    std::lock_guard guard(CacheLock());
    auto found = roots.find(path);
    return found == roots.end() ? XmlNode() : found->second;
}

bool XmlCache::Load(const std::string& path)
{
    if (!Find(path).IsEmpty())
        return false;
    // Parsed without the lock: a preload never holds up the main thread's lookups.
    XmlNode root;
    if (FAILED(root.Load(path)))
        return false;
    std::lock_guard guard(CacheLock());
    // Another thread may have entered this path since the check above. try_emplace then keeps that
    // root and returns false.
    return roots.try_emplace(path, root).second;
}

void XmlCache::Clear()
{
    std::map<std::string, XmlNode> dropped;
    {
        std::lock_guard guard(CacheLock());
        // The roots are swapped out under the lock and freed after it is released, so freeing
        // documents never holds up other threads' lookups.
        dropped.swap(roots);
    }
}

} // namespace vorn2
