/*
 * Keeps one Mersenne Twister for the whole program, built on first use with a fixed seed, so the
 * draws repeat from run to run until a seeding function is called.
 */
#include "platform/Random.h"

#include <chrono>
#include <random>

namespace Platform {
namespace {
std::mt19937& Engine() {
    static std::mt19937 engine(5489u);
    return engine;
}
}  // namespace

void SeedRandomFromTime() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    SeedRandom(static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

void SeedRandom(std::uint32_t seed) { Engine().seed(seed); }

int RandomIndex(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Engine()); }

}  // namespace Platform
