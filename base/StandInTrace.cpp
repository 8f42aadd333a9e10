/*
 * Keeps one function-local observer and passes each traced call text to it, doing nothing while
 * none is set.
 */
#include "base/StandInTrace.h"

#include <utility>

namespace vorn2 {

namespace {

StandInObserver& Observer()
{
    static StandInObserver observer;
    return observer;
}

} // namespace

void SetStandInObserver(StandInObserver observer)
{
    Observer() = std::move(observer);
}

void TraceStandIn(std::string_view call)
{
    if (Observer())
        Observer()(call);
}

} // namespace vorn2
