#pragma once
// The program's one source of uniformly distributed random integers.
#include <cstdint>

namespace Platform {

void SeedRandomFromTime();
void SeedRandom(std::uint32_t seed);
// A uniformly distributed integer from 0 to n - 1; n must be at least 1.
int RandomIndex(int n);

}  // namespace Platform
