#pragma once

#include "sound/MidiPlayer.h"

#include <map>
#include <string>

namespace vorn2 {

struct BgmEntry {
    std::string path;
    int vol = 0;
    int loop_s = 0;
};

// Music by name, as System/BGMDefine.xml defines it, with the command names
// "_mute", "_replay" and "_stop".
class BgmPlayer : public MidiPlayer {
public:
    static constexpr const char* DefinitionFile = "System/BGMDefine.xml";

    HRESULT Init();
    HRESULT LoadDefinitions(std::string_view path);

    // S_FALSE when the named piece is the one playing (it goes on untouched);
    // E_INVALIDARG for a name not defined. A piece that cannot be started leaves
    // the current one playing as it was.
    HRESULT Play(const std::string& name);
    HRESULT Preload(const std::string& name);

    const std::string& CurrentPath() const { return currentPath_; }

private:
    std::string currentPath_;
    int currentVolume_ = 0;
    int currentLoop_ = 0;
    std::map<std::string, BgmEntry> table_;
};

} // namespace vorn2
