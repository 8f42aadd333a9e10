#pragma once

// Stand-in until the sound effects land: only what the application calls.

#include "core/Result.h"
#include "core/StandInTrace.h"
#include "graphics/Geometry.h"

#include <string>

namespace vorn2 {

class SoundEngine {
public:
    virtual ~SoundEngine() = default;
    HRESULT SetVolume(int volume)
    {
        TraceStandIn("SoundEngine::SetVolume " + std::to_string(volume));
        return S_OK;
    }
    virtual void ReleaseBuffers() { TraceStandIn("SoundEngine::ReleaseBuffers"); }
    const Vec3& ListenerPosition() const { return listenerPosition; }

private:
    Vec3 listenerPosition;
};

class SoundEffects : public SoundEngine {
public:
    HRESULT Init(void*)
    {
        TraceStandIn("SoundEffects::Init");
        return S_OK;
    }
    HRESULT Play(const std::string& name, const Vec3&)
    {
        TraceStandIn("SoundEffects::Play " + name);
        return S_OK;
    }
};

} // namespace vorn2
