#pragma once

// A count of large requests to the C library's allocator, for tests of what
// is refused before it is asked for.

#include <cstddef>

namespace vorn2::tests {

// While one stands, the calls of malloc asking for at least this many bytes
// are counted. Test programs that use it are linked with their malloc
// wrapped (tests/CMakeLists.txt): the calls of the program's own code are
// counted, not those made inside shared libraries.
class LargeAllocations {
public:
    explicit LargeAllocations(size_t least);
    ~LargeAllocations();
    LargeAllocations(const LargeAllocations&) = delete;
    LargeAllocations& operator=(const LargeAllocations&) = delete;

    size_t Count() const;
};

} // namespace vorn2::tests
