#pragma once

#include <cstdint>

namespace vorn2 {

// The system millisecond timer: a steady clock truncated to 32 bits, so it
// wraps after about 49.7 days and callers subtract in unsigned arithmetic.
uint32_t MillisecondTimer();

// Replaces the timer's source, so tests drive time by hand; null restores
// the steady clock.
using TimerSource = uint32_t (*)();
void SetTimerSource(TimerSource source);

} // namespace vorn2
