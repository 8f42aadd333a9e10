#pragma once

// Stand-in until the event engine lands: only what the application calls.

#include "core/Result.h"
#include "core/StandInTrace.h"

#include <string>

namespace vorn2 {

class EventEngine {
public:
    HRESULT RunFile(const std::string& path)
    {
        TraceStandIn("EventEngine::RunFile " + path);
        return S_OK;
    }
    void ClearTriggers() { TraceStandIn("EventEngine::ClearTriggers"); }
    void ClearQueue() { TraceStandIn("EventEngine::ClearQueue"); }
};

} // namespace vorn2
