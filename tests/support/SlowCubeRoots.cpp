// The cube root linked in place of the C library's, and the switch that slows it.

#include "support/SlowCubeRoots.h"

#include <atomic>

namespace {

// How long each cube root spends; zero while no SlowCubeRoots stands.
std::atomic<std::chrono::microseconds::rep> spentEach{0};

} // namespace

extern "C" double __real_cbrt(double x);

extern "C" double __wrap_cbrt(double x)
{
    const std::chrono::microseconds each(spentEach.load());
    if (each.count() > 0) {
        const auto until = std::chrono::steady_clock::now() + each;
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    return __real_cbrt(x);
}

namespace vorn2::tests {

SlowCubeRoots::SlowCubeRoots(std::chrono::microseconds each)
{
    spentEach = each.count();
}

SlowCubeRoots::~SlowCubeRoots()
{
    spentEach = 0;
}

} // namespace vorn2::tests
