#pragma once

// Stand-in until the game state lands: only what the application calls.

#include "core/StandInTrace.h"
#include "xml/XmlNode.h"

#include <map>
#include <string>

namespace vorn2 {

class GameState {
public:
    virtual ~GameState() = default;
    void Start() { TraceStandIn("GameState::Start"); }
    void Reset() { TraceStandIn("GameState::Reset"); }
    void ClearTransientFlags() { TraceStandIn("GameState::ClearTransientFlags"); }
    bool SetFlag(const std::string& name, int value)
    {
        TraceStandIn("GameState::SetFlag " + name);
        flags[name] = value;
        return true;
    }
    int GetFlag(const std::string& name) const
    {
        auto found = flags.find(name);
        return found == flags.end() ? 0 : found->second;
    }

private:
    std::map<std::string, int> flags;
};

class GameData : public GameState {
public:
    bool LoadConfig(const XmlNode&)
    {
        TraceStandIn("GameData::LoadConfig");
        return true;
    }
};

} // namespace vorn2
