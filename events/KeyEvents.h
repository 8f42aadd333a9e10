#pragma once

// Stand-in until the key bindings land: only what the application calls.

#include "core/Result.h"
#include "core/StandInTrace.h"

#include <map>
#include <string>

namespace vorn2 {

class KeyEvents {
public:
    HRESULT Load()
    {
        TraceStandIn("KeyEvents::Load");
        return S_OK;
    }
    // The event file bound to the key, null when none is.
    const std::string* Find(int key) const
    {
        auto found = bindings.find(key);
        return found == bindings.end() ? nullptr : &found->second;
    }
    void Bind(int key, const std::string& file) { bindings[key] = file; }

private:
    std::map<int, std::string> bindings;
};

} // namespace vorn2
