#pragma once

// Stand-in until the music player lands: only what the application calls.

#include "core/Result.h"
#include "core/StandInTrace.h"

#include <string>

namespace vorn2 {

class MidiPlayer {
public:
    virtual ~MidiPlayer() = default;
    HRESULT SetVolumeOffset(int offset)
    {
        TraceStandIn("MidiPlayer::SetVolumeOffset " + std::to_string(offset));
        return S_OK;
    }
    void ClearCache() { TraceStandIn("MidiPlayer::ClearCache"); }
    void Stop() { TraceStandIn("MidiPlayer::Stop"); }
};

class BgmPlayer : public MidiPlayer {
public:
    HRESULT Init()
    {
        TraceStandIn("BgmPlayer::Init");
        return S_OK;
    }
    HRESULT Preload(const std::string& name)
    {
        TraceStandIn("BgmPlayer::Preload " + name);
        return S_OK;
    }
};

} // namespace vorn2
