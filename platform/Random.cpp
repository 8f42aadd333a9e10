/*
 * A process-wide linear congruential generator held in atomics; SeedRandom resets both the running
 * state and the remembered seed.
 */
#include "platform/Random.h"

#include <atomic>

namespace vorn2 {

namespace {

std::atomic<uint32_t> randomState{1};
std::atomic<uint32_t> randomSeed{1};

} // namespace

void SeedRandom(uint32_t seed)
{
    randomSeed.store(seed, std::memory_order_relaxed);
    randomState.store(seed, std::memory_order_relaxed);
}

uint32_t RandomSeed()
{
    return randomSeed.load(std::memory_order_relaxed);
}

int Random()
{
    uint32_t state = randomState.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!randomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & RandomMax);
}

} // namespace vorn2
