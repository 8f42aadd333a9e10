#include "platform/Random.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

TEST(Random, MatchesClassicSequenceForSeedOne)
{
    // The first values of the classic runtime's generator seeded with 1.
    SeedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(Random(), value);
}

TEST(Random, StaysInRangeAndReseedRepeats)
{
    SeedRandom(12345);
    int first[64];
    for (int& value : first) {
        value = Random();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, RandomMax);
    }
    SeedRandom(12345);
    for (int value : first)
        EXPECT_EQ(Random(), value);
}

} // namespace
} // namespace vorn2
