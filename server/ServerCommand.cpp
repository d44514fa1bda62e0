// Option parsing and the signal wait of `kav server`.
#include "server/ServerCommand.h"

#include "server/ServerHost.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/resource.h>

namespace kav::server {
namespace {

// Each endpoint holds thousands of connections; the usual soft limit of open files (1 024) would
// refuse them long before the servers' own limits do.
void raiseOpenFileLimit() {
    rlimit files{};
    // A process may raise its soft limit as far as the hard one without special rights. If either
    // call fails, the old limit simply stays.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

// Goes to standard output for --help, and to standard error after an unknown option or one without
// its value.
constexpr const char* kUsage =
    "usage: kav server [--data DIR] [--host ADDRESS] [--account-port N] [--game-port N] [--support-port N]\n"
    "                  [--newest-version N] [--short-tournaments]\n"
    "Runs the account, game and support servers until interrupted. Port 0 or absent: a free port.\n"
    "--short-tournaments plays each martial tournament in five minutes instead of a day.\n"
    "The first line printed is the account URL that clients take as their server address.\n";

// Takes the first that is set and not empty: XDG_DATA_HOME, then HOME, then a folder relative to
// the working directory. With only HOME=/home/u the result is /home/u/.local/share/kav/server.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/kav/server";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/kav/server";
    return "kav-server-data";
}

// Reads a decimal number from low to high, both included; null or empty text gives nothing.
std::optional<int> parseNumber(const char* text, int low, int high) {
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // strtol leaves end at the first character it did not use, so "80x" stops at the x and is
    // refused, and text without digits stops at its start. For a port, 65536 passes that test but
    // fails the range.
    if (*end != '\0' || value < low || value > high) return std::nullopt;
    return int(value);
}

} // namespace

int runServerCommand(int argc, char** argv) {
    ServerConfig config;
    config.dataDir = defaultDataDir();
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Handled before a value is looked for, because this option takes none.
        if (option == "--short-tournaments") {
            config.shortTournaments = true;
            continue;
        }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            std::fprintf(stderr, "kav server: %s needs a value\n%s", option.c_str(), kUsage);
            return 2;
        }
        // Steps over the value so that the loop does not read it as an option. An option given
        // twice keeps its last value.
        ++i;
        std::optional<int> number;
        if (option == "--data") {
            config.dataDir = value;
        } else if (option == "--host") {
            config.host = value;
        } else if (option == "--account-port" || option == "--game-port" || option == "--support-port") {
            number = parseNumber(value, 0, 65535);
            if (!number) {
                std::fprintf(stderr, "kav server: %s takes a port from 0 to 65535\n", option.c_str());
                return 2;
            }
            (option == "--account-port" ? config.accountPort
             : option == "--game-port"  ? config.gamePort
                                        : config.supportPort) = *number;
        } else if (option == "--newest-version") {
            number = parseNumber(value, 0, 2147483647);
            if (!number) {
                std::fprintf(stderr, "kav server: --newest-version takes a whole number\n");
                return 2;
            }
            config.newestVersion = *number;
        } else {
            std::fprintf(stderr, "kav server: unknown option %s\n%s", option.c_str(), kUsage);
            return 2;
        }
    }

    // Block the stop signals before any server thread exists, so that every thread inherits the
    // mask and the signal is taken only by sigwait below.
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);

    raiseOpenFileLimit();
    int code = 0;
    {
        // The inner block destroys the host, whose destructor stops the endpoints, before the
        // signal mask is restored below.
        ServerHost host(config);
        std::string error;
        if (!host.start(&error)) {
            std::fprintf(stderr, "kav server: %s\n", error.c_str());
            code = 1;
        } else {
            std::printf("%s\n", host.accountUrl().c_str());
            // Output to a pipe is buffered, so without the flush a program waiting for the URL
            // would not see it while the servers run.
            std::fflush(stdout);
            std::fprintf(stderr, "kav server: game server %s\nkav server: support server %s\nkav server: data in %s\n",
                         host.gameUrl().c_str(), host.supportUrl().c_str(), config.dataDir.c_str());
            int received = 0;
            // Sleeps until a stop signal is pending. One that arrived during the start was held
            // back by the mask and is taken here at once.
            sigwait(&stopSignals, &received);
            std::fprintf(stderr, "kav server: stopping (%s)\n", received == SIGINT ? "SIGINT" : "SIGTERM");
            host.stop();
        }
    }
    // Gives the calling thread its earlier mask back, whether or not the start succeeded.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return code;
}

} // namespace kav::server
