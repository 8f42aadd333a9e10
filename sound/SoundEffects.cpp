/*
 * Loads sound definitions from XML into the engine and plays or preloads sounds by name or id.
 * Each name is mapped to an id through the name registry.
 */
#include "sound/SoundEffects.h"

#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <algorithm>

namespace vorn2 {

HRESULT SoundEffects::Init()
{
    HRESULT result = SoundEngine::Init();
    if (FAILED(result))
        return result;
    return LoadDefinitions(DefinitionFile);
}

HRESULT SoundEffects::LoadDefinitions(std::string_view path)
{
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    // A negative rolloff attribute becomes 0.
    result = SetRolloff(std::max(0.0f, root.GetAttrFloat("rolloff")));
    if (FAILED(result))
        return result;

    XmlNodeList files;
    files.Select(root, "File");
    for (int i = 0; i < files.Count(); ++i) {
        XmlNode file = files.Item(i);
        // A repeated name gets its earlier id, and Register replaces that entry.
        int32_t id = names_.FindOrAdd(file.GetAttr("name"));
        // An interval of 0 gives DefaultInterval, 200 milliseconds.
        int32_t interval = file.GetAttrInt("interval");
        Register(id, file.GetAttr("path"), file.GetAttrInt("vol"),
                 interval == 0 ? SoundEntry::DefaultInterval : static_cast<uint32_t>(interval));
    }
    return S_OK;
}

HRESULT SoundEffects::Play(std::string_view name, const Vec3& position)
{
    // FindOrAdd, unlike FindId, registers names never met before.
    return PlayId(names_.FindOrAdd(std::string(name)), position);
}

HRESULT SoundEffects::PlayId(int32_t id, const Vec3& position)
{
    return SoundEngine::PlayId(id, position.x, position.y, position.z);
}

int32_t SoundEffects::FindId(std::string_view name) const
{
    return names_.Find(std::string(name));
}

bool SoundEffects::Preload(std::string_view name)
{
    const SoundEntry* entry = Entry(FindId(name));
    if (!entry || entry->File().empty())
        return false;
    // Loaded later on the cache's worker thread; true means only that the file was queued.
    bufferCache_.Push(entry->File());
    return true;
}

} // namespace vorn2
