/*
 * Checks that MillisecondTimer follows the steady clock, can be replaced by another source, and is
 * restored when given nullptr.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vorn2 {
namespace {

TEST(MillisecondTimer, FollowsTheSteadyClockUnlessReplaced)
{
    uint32_t before = MillisecondTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    // Unsigned subtraction gives the right elapsed time even if the 32-bit count wraps.
    uint32_t elapsed = MillisecondTimer() - before;
    EXPECT_GE(elapsed, 3u);
    EXPECT_LT(elapsed, 1000u);

    SetTimerSource([] { return 0xFFFFFFFFu; });
    EXPECT_EQ(MillisecondTimer(), 0xFFFFFFFFu);
    SetTimerSource(nullptr);
    EXPECT_LT(MillisecondTimer() - before, 1000u);
}

} // namespace
} // namespace vorn2
