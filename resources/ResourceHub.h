#pragma once

// Stand-in until the resource hub lands: only what the application calls.

#include "core/Result.h"
#include "core/StandInTrace.h"

#include <string>

namespace vorn2 {

class GfxDevice;

class ResourceHub {
public:
    HRESULT Load(GfxDevice*)
    {
        TraceStandIn("ResourceHub::Load");
        return S_OK;
    }
    bool ClearAll()
    {
        TraceStandIn("ResourceHub::ClearAll");
        return true;
    }
    std::string GetSystemMsg(const std::string& key) const { return key; }
};

} // namespace vorn2
