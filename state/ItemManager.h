#pragma once

// Stand-in until the item manager lands: only what the application calls.

#include "core/StandInTrace.h"
#include "xml/XmlNode.h"

namespace vorn2 {

class ItemManager {
public:
    bool LoadConfig(const XmlNode&)
    {
        TraceStandIn("ItemManager::LoadConfig");
        return true;
    }
};

} // namespace vorn2
