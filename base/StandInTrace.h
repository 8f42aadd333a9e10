#pragma once

#include <functional>
#include <string_view>

namespace vorn2 {

// The subsystem roots that are not built yet report the calls they receive
// here, so the order in which the application drives them can be checked.
using StandInObserver = std::function<void(std::string_view call)>;
void SetStandInObserver(StandInObserver observer);
void TraceStandIn(std::string_view call);

} // namespace vorn2
