// The fight simulator's random numbers: a small generator (SplitMix64) whose sequence depends only
// on its seed, on every platform and standard library, so a seeded fight is the same everywhere.
#pragma once
#include <cstdint>

namespace kav::server {

class FightDice {
public:
    explicit FightDice(uint64_t seed) : state_(seed) {}
    // The next 64 random bits.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number in 0 .. bound-1 (bound > 0); the tiny modulo bias does not matter for a game.
    int below(int bound) { return int(next() % uint64_t(bound)); }
    // True with the given chance in percent.
    bool chance(int percent) { return below(100) < percent; }

private:
    uint64_t state_;
};

// Mixes a base seed and a fight number into the seed of one fight.
inline uint64_t fightSeedFor(uint64_t base, uint64_t fightNumber) {
    FightDice dice(base ^ (fightNumber * 0xD1B54A32D192ED03ull));
    return dice.next();
}

} // namespace kav::server
