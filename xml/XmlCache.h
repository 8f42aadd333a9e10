#pragma once

#include "base/WorkerQueue.h"
#include "xml/XmlNode.h"

#include <map>
#include <string>

namespace vorn2 {

// Documents that are read again and again (event scripts, stylesheets, news
// lists), kept by path after their first load. Paths are keys as written: the
// same file named with other case or separators is another entry. Handed-out
// roots share the cached document, which nobody changes, so they stay valid
// after a clear. Push (path) preloads on the cache's thread.
class XmlCache : public WorkerQueue<std::string> {
public:
    XmlCache();
    ~XmlCache() override;

    // The cached root, loading it on this thread on a miss; an empty node for
    // the empty path and for a document that does not load (nothing is cached
    // then, so the next Get tries again).
    XmlNode Get(const std::string& path);
    // The cached root or an empty node; never loads.
    XmlNode Find(const std::string& path);
    // True when this call entered the document; false when it was cached
    // already, does not load, or another thread entered it meanwhile.
    bool Load(const std::string& path);
    void Clear();

    void Process(const std::string& path) override { Load(path); }

private:
    std::map<std::string, XmlNode> roots;
};

} // namespace vorn2
