/*
 * Keeps game time as a running sum of timer differences taken at each Advance. GameTime readings
 * copy that sum from a given clock or from the one registered with SetCurrent.
 */
#include "platform/GameClock.h"

#include "platform/Clock.h"

namespace vorn2 {

namespace {

// Not owned; only set by SetCurrent and read by default GameTime construction.
const GameClock* currentClock = nullptr;

} // namespace

void GameClock::Start()
{
    accumulated_ = 0.0;
    last_ = MillisecondTimer();
}

void GameClock::Resync()
{
    last_ = MillisecondTimer();
}

void GameClock::Advance()
{
    // For example, last_ 4294967290 and now 6 give elapsed 12.
    uint32_t now = MillisecondTimer();
    // Unsigned subtraction counts only the real milliseconds across a wrap.
    uint32_t elapsed = now - last_;
    accumulated_ += static_cast<double>(elapsed);
    last_ = now;
}

void GameClock::SetCurrent(const GameClock* clock)
{
    currentClock = clock;
}

const GameClock* GameClock::Current()
{
    return currentClock;
}

GameTime::GameTime() : milliseconds_(currentClock ? currentClock->Accumulated() : 0.0) {}

} // namespace vorn2
