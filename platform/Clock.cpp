/*
 * Serves the millisecond timer through an atomic function pointer, so SetTimerSource can swap the
 * source while other threads read it. The release store pairs with the acquire load.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>

namespace vorn2 {

namespace {

uint32_t SteadyMilliseconds()
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::atomic<TimerSource> timerSource{SteadyMilliseconds};

} // namespace

uint32_t MillisecondTimer()
{
    return timerSource.load(std::memory_order_acquire)();
}

void SetTimerSource(TimerSource source)
{
    // Null falls back to the steady clock, so the pointer that MillisecondTimer calls is never
    // null.
    timerSource.store(source ? source : SteadyMilliseconds, std::memory_order_release);
}

} // namespace vorn2
