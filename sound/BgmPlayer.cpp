/*
 * Plays music by definition name on top of MidiPlayer. It loads a name-to-file table from XML at
 * Init and tracks the piece last started, so asking for that piece again leaves it playing.
 */
#include "sound/BgmPlayer.h"

#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

namespace vorn2 {

namespace {

// This lies below MidiPlayer::MinVolume, so SetVolume clamps it to -9600.
constexpr int MutedVolume = -10000;

} // namespace

HRESULT BgmPlayer::Init()
{
    HRESULT result = MidiPlayer::Init();
    if (FAILED(result))
        return result;
    return LoadDefinitions(DefinitionFile);
}

HRESULT BgmPlayer::LoadDefinitions(std::string_view path)
{
    // Emptied first, so a file that fails to load leaves no definitions at all.
    table_.clear();
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    XmlNodeList files;
    files.Select(root, "File");
    for (int i = 0; i < files.Count(); ++i) {
        XmlNode file = files.Item(i);
        BgmEntry entry{file.GetAttr("path"), file.GetAttrInt("vol"), file.GetAttrInt("loop_s")};
        // Entries without a path are skipped; a repeated name keeps the later entry.
        if (!entry.path.empty())
            table_[file.GetAttr("name")] = std::move(entry);
    }
    return S_OK;
}

HRESULT BgmPlayer::Play(const std::string& name)
{
    if (name == "_mute") {
        SetVolume(MutedVolume);
    } else if (name == "_replay") {
        SetVolume(currentVolume_);
    } else if (name == "_stop") {
        // Forgotten so that the next Play of the same piece starts it again instead of returning
        // S_FALSE.
        currentPath_.clear();
        currentVolume_ = 0;
        currentLoop_ = 0;
        SetVolume(MutedVolume);
        return Stop();
    }
    auto found = table_.find(name);
    if (found == table_.end())
        return E_INVALIDARG;
    const BgmEntry& entry = found->second;
    // Compared by path, so two names for one file count as the same piece.
    if (entry.path == currentPath_)
        return S_FALSE;
    // The piece counts as current only once it has started.
    HRESULT result = MidiPlayer::Play(entry.path, entry.loop_s);
    if (FAILED(result))
        return result;
    currentPath_ = entry.path;
    currentVolume_ = entry.vol;
    currentLoop_ = entry.loop_s;
    SetVolume(entry.vol);
    return result;
}

HRESULT BgmPlayer::Preload(const std::string& name)
{
    auto found = table_.find(name);
    if (found == table_.end())
        return E_INVALIDARG;
    return MidiPlayer::Preload(found->second.path);
}

} // namespace vorn2
