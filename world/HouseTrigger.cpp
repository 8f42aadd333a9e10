/*
 * Implements the House trigger. Parse keeps the house name, the roll limit and the element. Check
 * runs the element's children as a Choice when the marker is at that house and the roll is below
 * the limit, and consumes the roll when the Choice answers true. Check always returns false, so
 * the trigger stays active.
 */
#include "world/HouseTrigger.h"

#include "events/EventEngine.h"
#include "events/EventHost.h"
#include "world/WorldMap.h"

#include <string>

namespace vorn2 {

namespace {

// A missing rnd lets any drawn roll through, the consumed one (100) too.
constexpr int DefaultRollLimit = 200;

class HouseTrigger : public TriggerInstance {
public:
    explicit HouseTrigger(WorldMap& worldMap) : worldMap(worldMap) {}

    bool Parse(const VarXmlNode& element, EventHost&) override
    {
        house = element.GetAttr("name");
        if (house.empty())
            return false;
        // A rnd of 0 becomes the default. A negative rnd is kept, and WorldMap then asks only for
        // an unconsumed roll with no moves queued.
        rollLimit = element.GetAttrInt("rnd");
        if (rollLimit == 0)
            rollLimit = DefaultRollLimit;
        this->element = element;
        return true;
    }

    bool Check(EventHost& host) override
    {
        if (worldMap.IsAt(house) && worldMap.IsRollBelow(rollLimit) && host.Events().RunChoice(element, host))
            worldMap.ConsumeRoll();
        return false;
    }

private:
    WorldMap& worldMap;
    std::string house;
    int rollLimit = DefaultRollLimit;
    VarXmlNode element;
};

} // namespace

RefPtr<TriggerInstance> HouseCommand::CreateInstance()
{
    return RefPtr<TriggerInstance>(new HouseTrigger(worldMap));
}

} // namespace vorn2
