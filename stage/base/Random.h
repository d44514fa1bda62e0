// The engine's one source of pseudo-random numbers. Everything the game draws by chance (a fight's
// background, the walker's lines, the lottery's laps) comes from here, so that a run started with
// the same seed draws the same numbers and a recorded session replays exactly.
#pragma once
#include <cstdint>

namespace stage {

class Random {
public:
    // The source the game uses; seeded from the system's entropy until the host seeds it.
    static Random& shared();
    // Starts the sequence again from `seed`.
    void seed(uint64_t seed);
    // The seed the sequence started from.
    uint64_t currentSeed() const { return seed_; }
    // The next number of the sequence.
    uint32_t next();
    // A number in [0, n); 0 when n is not positive.
    int below(int n);

    // A seed from the system's entropy.
    static uint64_t freshSeed();

private:
    Random();
    uint64_t seed_ = 0;
    uint64_t state_ = 0;
};

} // namespace stage
