// The Delay waiting command.

#include "events/DelayTrigger.h"

#include "events/EventEngine.h"
#include "events/EventHost.h"

namespace vorn2 {

namespace {

class DelayTrigger : public TriggerInstance {
public:
    bool Parse(const VarXmlNode& element, EventHost& host) override
    {
        span = element.GetAttrFloat("time");
        if (element.GetAttrInt("lock") != 0)
            lock.Attach(&host.Events().LockCount());
        this->element = element;
        // The wait counts from when the element is parsed, on the host's clock.
        start = host.Now();
        return true;
    }

    bool Check(EventHost& host) override
    {
        // With time 500 parsed at 1200, the children run on the first check at 1700 or later; true
        // then means this instance has fired.
        if (host.Now() - start < span)
            return false;
        host.Events().RunChildren(element);
        return true;
    }

private:
    double start = 0.0;
    double span = 0.0;
    // Held for the instance's whole life: released when it is dropped.
    CounterRef lock;
    VarXmlNode element;
};

} // namespace

RefPtr<TriggerInstance> DelayCommand::CreateInstance()
{
    return RefPtr<TriggerInstance>(new DelayTrigger);
}

} // namespace vorn2
