// startup-bench: start to first drawn frame of the game, beside a bare SDL program that opens the
// same window and renderer. Each program is started in turn (game, bare, game, bare ...) and
// prints the monotonic clock when its first frame is presented; the time from just before its
// start to that moment is its start-up. Prints min, median and max of each and the median of the
// ratios taken pair by pair. Without a display, set SDL_VIDEODRIVER=dummy (the Makefile does).
// Usage: startup-bench [RUNS]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "startup/ProcessClock.h"

extern char** environ;

namespace {

// Microseconds from just before the start of `argv` to its first presented frame; -1 on failure.
double startToFirstFrame(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const double started = monotonicMicroseconds();
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return -1;
    return std::strtod(text.c_str(), nullptr) - started;
}

struct Spread {
    double min, median, max;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "kav-startup-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    // The player's data folder is kept between runs, as it is between starts of the game; the
    // first (uncounted) run makes it.
    const std::vector<std::string> game{FIRST_FRAME_GAME, folder};
    const std::vector<std::string> bare{FIRST_FRAME_BARE};
    if (startToFirstFrame(game) < 0 || startToFirstFrame(bare) < 0) {
        std::fprintf(stderr,
                     "startup-bench: a program did not draw its first frame (a display, or SDL_VIDEODRIVER=dummy?)\n");
        return 1;
    }
    std::vector<double> gameMs, bareMs, ratios;
    for (int i = 0; i < runs; ++i) {
        const double g = startToFirstFrame(game), b = startToFirstFrame(bare);
        if (g < 0 || b < 0) continue;
        gameMs.push_back(g / 1000);
        bareMs.push_back(b / 1000);
        ratios.push_back(g / b);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ratios.empty()) return 1;
    const Spread g = spread(gameMs), b = spread(bareMs), r = spread(ratios);
    std::printf("Start to first drawn frame (%zu runs each, in turn; min / median / max)\n", ratios.size());
    std::printf("  the game (window, host session with embedded servers, launch, logo): %.1f / %.1f / %.1f ms\n", g.min,
                g.median, g.max);
    std::printf("  a bare SDL program opening the same renderer:                       %.1f / %.1f / %.1f ms\n", b.min,
                b.median, b.max);
    std::printf("  ratio, pair by pair: %.2f / %.2f / %.2f\n", r.min, r.median, r.max);
    return 0;
}
