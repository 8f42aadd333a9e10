// The malloc linked in place of the C library's, and the count it keeps.

#include "support/LargeAllocations.h"

#include <atomic>
#include <cstdint>

namespace {

// The smallest request counted; none while no LargeAllocations stands.
std::atomic<size_t> leastCounted{SIZE_MAX};
std::atomic<size_t> counted{0};

} // namespace

extern "C" void* __real_malloc(size_t size);

extern "C" void* __wrap_malloc(size_t size)
{
    if (size >= leastCounted.load(std::memory_order_relaxed))
        counted.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(size);
}

namespace vorn2::tests {

LargeAllocations::LargeAllocations(size_t least)
{
    counted = 0;
    leastCounted = least;
}

LargeAllocations::~LargeAllocations()
{
    leastCounted = SIZE_MAX;
}

size_t LargeAllocations::Count() const
{
    return counted.load();
}

} // namespace vorn2::tests
