// The Delay waiting command: game time and the input lock it holds.

#include "events/EventTestSupport.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

TEST(DelayTriggerTest, RunsItsChildrenOnceItsTimeHasPassedAndHoldsTheLockUntilThen)
{
    tests::ScriptFixtureHost host;
    host.now = 500.0;
    const struct {
        const char* lock;
        int32_t held;
    } cases[] = {{"1", 1}, {"0", 0}, {"", 0}};
    for (const auto& c : cases) {
        host.log.clear();
        const std::string lock = *c.lock ? std::string(" lock=\"") + c.lock + "\"" : "";
        EXPECT_FALSE(host.engine.Run(tests::ParseXml("<Delay time=\"2000\"" + lock + "><Note id=\"late\"/></Delay>")));
        EXPECT_EQ(host.engine.LockCount().load(), c.held) << c.lock;
        host.now += 1999.0;
        host.engine.UpdateTriggers();
        EXPECT_TRUE(host.log.empty()) << c.lock;
        EXPECT_EQ(host.engine.LockCount().load(), c.held) << c.lock;
        host.now += 1.0;
        host.engine.UpdateTriggers();
        EXPECT_EQ(host.log, std::vector<std::string>{"late"}) << c.lock;
        EXPECT_EQ(host.engine.LockCount().load(), 0) << c.lock;
        EXPECT_EQ(host.engine.Triggers().at("Delay")->PendingCount(), 0u);
    }

    // A mode change drops the wait and with it the lock; time 0 fires at once.
    EXPECT_FALSE(host.engine.Run(tests::ParseXml(R"(<Delay time="2000" lock="1"><Note id="never"/></Delay>)")));
    host.SetMode(0);
    EXPECT_EQ(host.engine.LockCount().load(), 0);
    EXPECT_TRUE(host.engine.Run(tests::ParseXml(R"(<Delay time="0"><Note id="now"/></Delay>)")));
    EXPECT_EQ(host.log.back(), "now");
}

} // namespace
} // namespace vorn2
