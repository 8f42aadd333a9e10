/*
 * Checks that NameRegistry gives each distinct byte string an id counting up from 1. Find never
 * adds a name and returns NotFound for one it does not know. The Unlocked calls, used while a
 * NameRegistryLock is held, share the same numbering. Concurrent FindOrAdd calls must agree on one
 * dense set of ids.
 */
#include "base/NameRegistry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vorn2 {
namespace {

TEST(NameRegistry, GivesEveryDistinctByteStringTheNextId)
{
    NameRegistry registry;
    EXPECT_EQ(registry.Find("stop"), NameRegistry::NotFound);
    EXPECT_EQ(registry.Find(""), NameRegistry::NotFound);

    struct Case {
        std::string name;
        int32_t id;
    };
    // Ids follow the order in which each name is first added, and a repeat returns its earlier id.
    const Case cases[] = {
        {"stop", 1},
        {"move", 2},
        {"stop", 1},
        {"Stop", 3},                    // case matters
        {"", 4},                        // the empty name is a name
        {std::string("stop\0x", 6), 5}, // every byte counts, a NUL too
        {"\x92\xe2\x8e\x7e", 6},        // CP932 text
        {"move", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry.FindOrAdd(c.name), c.id) << c.name;
    for (const Case& c : cases)
        EXPECT_EQ(registry.Find(c.name), c.id) << c.name;
    EXPECT_EQ(registry.Find("STOP"), NameRegistry::NotFound);
}

TEST(NameRegistry, LockedBatchContinuesTheSameNumbering)
{
    NameRegistry registry;
    registry.FindOrAdd("image");
    {
        // The lock covers the whole block, so the Unlocked calls run under it.
        NameRegistryLock lock(registry);
        EXPECT_EQ(registry.FindUnlocked("walk"), NameRegistry::NotFound);
        EXPECT_EQ(registry.FindOrAddUnlocked("walk"), 2);
        EXPECT_EQ(registry.FindOrAddUnlocked("image"), 1);
        EXPECT_EQ(registry.FindUnlocked("walk"), 2);
    }
    // The numbering continues after the batch: image 1, walk 2, attack 3.
    EXPECT_EQ(registry.FindOrAdd("attack"), 3);
}

TEST(NameRegistry, ConcurrentInterningAgreesOnDenseIds)
{
    constexpr int NameCount = 200;
    constexpr int ThreadCount = 4;
    std::vector<std::string> names;
    for (int i = 0; i < NameCount; ++i)
        names.push_back("name" + std::to_string(i));

    NameRegistry registry;
    std::vector<std::vector<int32_t>> seen(ThreadCount, std::vector<int32_t>(NameCount));
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t) {
        threads.emplace_back([&, t] {
            // Each thread walks the names in its own order: steps prime to the count.
            const int steps[ThreadCount] = {1, 199, 7, 13};
            for (int i = 0; i < NameCount; ++i) {
                // Each step is coprime with 200, so every thread visits each index exactly once.
                // Step 199 walks backwards, since 199 ≡ -1 mod 200.
                int index = (i * steps[t]) % NameCount;
                seen[t][index] = registry.FindOrAdd(names[index]);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    std::set<int32_t> ids;
    for (int i = 0; i < NameCount; ++i) {
        for (int t = 0; t < ThreadCount; ++t)
            EXPECT_EQ(seen[t][i], registry.Find(names[i])) << names[i];
        ids.insert(registry.Find(names[i]));
    }
    // Two hundred distinct ids with minimum 1 and maximum 200 must be exactly 1 to 200, with no
    // gaps.
    EXPECT_EQ(ids.size(), static_cast<size_t>(NameCount));
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), NameCount);
}

} // namespace
} // namespace vorn2
