#pragma once

// A cube root that spends a fixed wall time, for tests of script time limits.

#include <chrono>

namespace vorn2::tests {

// While one stands, every call of the C library's cube root (Math.cbrt in a
// script) spends this long in a wait no faster machine shortens: work whose
// time the script engine does not see and that no CPU can do sooner. Test
// programs that use it are linked with their cbrt wrapped
// (tests/CMakeLists.txt).
class SlowCubeRoots {
public:
    explicit SlowCubeRoots(std::chrono::microseconds each = std::chrono::milliseconds(1));
    ~SlowCubeRoots();
    SlowCubeRoots(const SlowCubeRoots&) = delete;
    SlowCubeRoots& operator=(const SlowCubeRoots&) = delete;
};

} // namespace vorn2::tests
