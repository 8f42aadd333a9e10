/*
 * Checks that GameClock sums only the timer time that passes between an Advance and the call
 * before it, and that GameTime readings taken through the current clock change only when that
 * clock advances. The fixture routes the timer source to the global fakeNow. Each test therefore
 * sets fakeNow before every Start, Advance or Resync call to choose what the clock reads.
 */
#include "platform/Clock.h"
#include "platform/GameClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn2 {
namespace {

uint32_t fakeNow = 0;

class GameClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTimerSource([] { return fakeNow; });
    }
    void TearDown() override
    {
        // Clearing the current clock and the timer source keeps a destroyed test clock from being
        // read by the next test.
        GameClock::SetCurrent(nullptr);
        SetTimerSource(nullptr);
    }
};

enum class Step { Advance, Resync };

struct Tick {
    uint32_t now;
    Step step;
};

struct Scenario {
    const char* name;
    uint32_t start;
    std::vector<Tick> ticks;
    double expected;
};

TEST_F(GameClockTest, CountsOnlyTimeBetweenAdvances)
{
    // In the third case 20 counts, the resyncs drop 40 through 7200000, and the last advance adds
    // 10, giving 30. The wrap cases rely on unsigned subtraction: 0x10 - 0xFFFFFFF0 is 32, and 0x5
    // - 0xFFFFFF80 is 0x85, or 133.
    const Scenario scenarios[] = {
        {"advances add the elapsed time", 1000, {{1016, Step::Advance}, {1050, Step::Advance}}, 50},
        {"a resync drops the time before it", 1000, {{5000, Step::Resync}, {5020, Step::Advance}}, 20},
        {"minimised for hours", 0,
         {{20, Step::Advance}, {40, Step::Resync}, {3600000, Step::Resync}, {7200000, Step::Resync},
          {7200010, Step::Advance}},
         30},
        {"the timer wraps between advances", 0xFFFFFFF0u, {{0x10, Step::Advance}}, 32},
        {"the timer wraps while paused", 0xFFFFFF00u, {{0xFFFFFF80u, Step::Resync}, {0x5, Step::Advance}}, 133},
    };
    for (const Scenario& s : scenarios) {
        fakeNow = s.start;
        // A fresh clock for each scenario, started at that scenario's start time.
        GameClock clock;
        clock.Start();
        for (const Tick& tick : s.ticks) {
            fakeNow = tick.now;
            if (tick.step == Step::Advance)
                clock.Advance();
            else
                clock.Resync();
        }
        EXPECT_EQ(clock.Accumulated(), s.expected) << s.name;
    }
}

TEST_F(GameClockTest, ReadingsChangeOnlyWhenTheClockAdvances)
{
    fakeNow = 500;
    GameClock clock;
    clock.Start();
    GameClock::SetCurrent(&clock);
    fakeNow = 540;
    clock.Advance();

    GameTime first;
    fakeNow = 900;
    GameTime second;
    // GameTime takes the current clock's total as of its last Advance, so moving fakeNow to 900
    // changes nothing; first holds 540 - 500 = 40.
    EXPECT_EQ(second.Diff(first), 0.0);
    EXPECT_EQ(first.Milliseconds(), 40.0);

    clock.Advance();
    GameTime third;
    // The advance at 900 adds 900 - 540 = 360, and Diff is signed.
    EXPECT_EQ(third.Diff(first), 360.0);
    EXPECT_EQ(first.Diff(third), -360.0);
    EXPECT_EQ(GameTime(clock).Diff(third), 0.0);

    // Start sets the total back to zero.
    clock.Start();
    EXPECT_EQ(GameTime().Milliseconds(), 0.0);
}

} // namespace
} // namespace vorn2
