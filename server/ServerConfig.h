// How the stand-in servers are set up: where their data lives, where they listen, what they tell
// clients about themselves. Filled by `kav server`, by `kav play` and by the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kav::server {

// Memory costs of a password hash.
inline constexpr size_t kStrongHashMemory = size_t(64) << 20;
inline constexpr size_t kEmbeddedHashMemory = size_t(4) << 20;

struct ServerConfig {
    // Folder of the database (created if missing). Empty: a private in-memory database that is
    // gone when the servers stop.
    std::string dataDir;
    // Address the three endpoints listen on.
    std::string host = "127.0.0.1";
    // Host name or address put into the server list for clients; empty: `host` (or 127.0.0.1 when
    // `host` listens on every address).
    std::string advertisedHost;
    // Ports; 0 picks a free one.
    int accountPort = 0;
    int gamePort = 0;
    int supportPort = 0;

    // Answer to the update check: the newest version number and the two texts handed to the host
    // (the first is the download address, the second the message shown with the offer).
    int newestVersion = 1;
    std::string updateUrl = "https://example.invalid/kav/latest.apk";
    std::string updateNote = "A new version of the game is ready.";

    // The one game server this process offers: its identifier and name in the server list.
    int serverId = 1;
    std::string serverName = "Local";

    // The martial tournament's schedule: a day (sign-up until 20:00 UTC, knock-out stages of half
    // an hour each after a half-hour wait), or, when short, the same tournament in five minutes
    // (two minutes' sign-up, then half-minute steps) so that it can be played and tested at once.
    bool shortTournaments = false;

    // Base seed of the fight simulator; 0 draws a random one at start.
    uint64_t fightSeed = 0;
    // How long a login stays valid (seconds).
    int64_t sessionLifetime = 7 * 24 * 3600;
    // Memory each new password hash takes (bytes; at least 8 KiB). The default resists guessing
    // on stolen data; servers inside a client program, which serve one player on loopback, take
    // far less (kEmbeddedHashMemory). Hashes keep the cost they were made with, so a change
    // leaves every stored password working.
    size_t passwordHashMemory = kStrongHashMemory;

    // Current time in seconds since the epoch, asked from the servers' threads; empty: the wall
    // clock. Tests pass a virtual clock.
    std::function<int64_t()> clock;
    // Receives log lines (never packet bodies, passwords or tokens), from the servers' threads;
    // empty: standard error.
    std::function<void(std::string_view)> log;
};

} // namespace kav::server
