// splitmix64: small, fast, and the same numbers on every platform for a given seed (the standard
// library's distributions are not, which would break replays across machines).
#include "stage/base/Random.h"

#include <random>

namespace stage {

Random& Random::shared() {
    static Random random;
    return random;
}

Random::Random() { seed(freshSeed()); }

void Random::seed(uint64_t seed) {
    seed_ = seed;
    state_ = seed;
}

uint32_t Random::next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int Random::below(int n) {
    if (n <= 0) return 0;
    return static_cast<int>(next() % static_cast<uint32_t>(n));
}

uint64_t Random::freshSeed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

} // namespace stage
