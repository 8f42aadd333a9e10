#pragma once

#include <cstdint>

namespace vorn2 {

// The one process-wide random stream, 0..32767 like the classic C runtime,
// so percentage rolls and shake offsets keep their range on every platform.
constexpr int RandomMax = 0x7FFF;

void SeedRandom(uint32_t seed);
// The seed SeedRandom was last given: the game's seed, which generators of
// their own (the script engines') start from.
uint32_t RandomSeed();
int Random();

} // namespace vorn2
