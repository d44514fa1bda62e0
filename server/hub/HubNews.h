// What the hub shows of the game server's news: the notice, the broadcast lines, the current
// tournament champion and whether awards wait on the podium. Features post lines and champions
// through these functions. Every function runs inside the caller's Transaction.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::server {

class Database;

// How many lines one broadcast answer carries; slots without a line are sent as "0".
inline constexpr int kBroadcastSlots = 3;
// Lines older than this (seconds) are no longer broadcast.
inline constexpr int64_t kBroadcastLifetime = 24 * 3600;

// The newest notice for the server that is in force at `now`, if any.
std::optional<std::string> currentNotice(Database& db, int serverId, int64_t now);
// Posts a notice for one server (or every server with serverId 0) valid until `expiresAt`
// (0: until a newer one); returns its row id.
int64_t postNotice(Database& db, int serverId, std::string_view text, int64_t now, int64_t expiresAt = 0);
// Removes every notice (a server operator's "no news").
void clearNotices(Database& db);

// Posts one broadcast line for the server.
void postBroadcast(Database& db, int serverId, std::string_view line, int64_t now);
// The newest lines of the last kBroadcastLifetime seconds, newest first, at most kBroadcastSlots:
// posted lines and the results of recent fights between characters.
std::vector<std::string> recentBroadcastLines(Database& db, int serverId, int64_t now);

struct Champion {
    std::string userId; // the owner's public identifier
    std::string name;   // the character's name
};
// Records the character as the server's tournament champion from `now` on.
void recordTournamentChampion(Database& db, int serverId, int64_t characterId, int64_t now);
// The newest tournament champion of the server, if any.
std::optional<Champion> currentChampion(Database& db, int serverId);

// Gives the character an award that waits on the podium; returns its row id.
int64_t giveAward(Database& db, int64_t characterId, int kind, std::string_view text, std::string_view extra,
                  int64_t now);
// True when an award waits for the character.
bool hasWaitingAward(Database& db, int64_t characterId);

} // namespace kav::server
