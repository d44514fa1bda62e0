// Runs a fuzz target without libFuzzer: seeded random buffers and mutations of earlier ones,
// so every decoder of outside bytes is exercised in the ordinary test suite.
// Usage: <target> [--runs N] [--seed S] [file ...]   (files are fed as they are)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    unsigned long runs = 10000;
    unsigned long seed = std::random_device{}();
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        // An option needs a value after it; as the last argument it is taken for a file name.
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::strtoul(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = std::strtoul(argv[++i], nullptr, 10);
        else
            files.push_back(argv[i]);
    }
    for (const char* path : files) {
        std::ifstream in(path, std::ios::binary);
        // A file that can't be opened gives an empty buffer, so the target then runs on zero
        // bytes.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("fuzz seed %lu, %lu runs (repeat with --seed %lu)\n", seed, runs, seed);
    // Flushed before the first run, because a target that aborts would lose buffered output and
    // with it the seed needed to repeat the failure.
    std::fflush(stdout);
    std::mt19937_64 rng(seed);
    std::vector<uint8_t> last;
    for (unsigned long r = 0; r < runs; ++r) {
        std::vector<uint8_t> buf;
        // Once a buffer has been kept, about half the runs alter a copy of it in one to four
        // steps; the others start afresh.
        if (!last.empty() && rng() % 2) {
            buf = last;
            for (int m = 0, n = 1 + rng() % 4; m < n; ++m) {
                switch (rng() % 4) {
                case 0:
                    if (!buf.empty()) buf[rng() % buf.size()] = uint8_t(rng());
                    break;
                // The new byte goes in front of an existing one; an empty buffer takes it at
                // position 0, which also avoids a remainder by zero.
                case 1: buf.insert(buf.begin() + (buf.empty() ? 0 : rng() % buf.size()), uint8_t(rng())); break;
                case 2:
                    if (!buf.empty()) buf.erase(buf.begin() + rng() % buf.size());
                    break;
                case 3:
                    // As signed bytes these are -1 and -128, the edge values for counts and
                    // lengths.
                    if (!buf.empty()) buf[rng() % buf.size()] = (rng() % 2) ? 0xFF : 0x80;
                    break;
                }
            }
        } else {
            buf.resize(rng() % 512);
            // About a third of the bytes are drawn from 0 to 3, so small counts and lengths turn
            // up far more often than in evenly spread bytes.
            for (auto& b : buf) b = uint8_t(rng() % 3 == 0 ? rng() % 4 : rng());
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
        // One run in eight is kept, altered buffers included, so changes pile up over many runs.
        // Keeping an empty buffer makes the next run start afresh.
        if (rng() % 8 == 0) last = buf;
    }
    return 0;
}
