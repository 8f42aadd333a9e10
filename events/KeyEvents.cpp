/*
 * Reads key-to-path bindings from the Event elements under an XML root and, on a key-down, runs
 * the bound event file through the engine. Elements lacking a positive key or a path are skipped,
 * and a failed selection still counts as a loaded file.
 */
#include "events/KeyEvents.h"

#include "events/EventEngine.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

namespace vorn2 {

bool KeyEvents::Load()
{
    return LoadFile("System/KeyEvents.xml");
}

bool KeyEvents::LoadFile(std::string_view path)
{
    XmlNode root;
    if (FAILED(root.Load(path)))
        return false;
    XmlNodeList events;
    if (SUCCEEDED(events.Select(root, "Event"))) {
        for (int i = 0; i < events.Count(); ++i)
            ReadEvent(events.Item(i));
    }
    return true;
}

bool KeyEvents::ReadEvent(const XmlNode& element)
{
    const int32_t key = element.GetAttrInt("key");
    std::string path = element.GetAttr("path");
    if (key <= 0 || path.empty())
        return false;
    bindings_[key] = std::move(path);
    return true;
}

std::string KeyEvents::Find(int32_t key) const
{
    auto found = bindings_.find(key);
    return found == bindings_.end() ? std::string() : found->second;
}

bool KeyEvents::HandleKeyDown(int32_t key, bool repeat, EventEngine& engine) const
{
    const std::string path = Find(key);
    // A repeat reports the key unhandled, so a held key runs its file once.
    if (path.empty() || repeat)
        return false;
    return SUCCEEDED(engine.RunFile(path));
}

} // namespace vorn2
