// The game server's rankings, computed from the stored characters and factions: by level, by wins,
// and of factions by power. Rows are ordered by their value and then by
// the order they were made in, so equal values always come out in the same order and a page never
// repeats or skips a row between requests. Call inside a Transaction.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kav::server {

class Database;

enum class RankingKind { Level = 1, Wins = 2, Factions = 3 };

// A ranking shows at most this many rows (the client reads the total as one signed byte).
inline constexpr int kMaxRankedRows = 127;
inline constexpr int kRankingPageSize = 20;

struct RankedRow {
    int64_t id = 0;     // character or faction id
    std::string userId; // the player's, or the faction leader's
    std::string name;   // the player's or the faction's
    int64_t value = 0;  // level, wins or the faction's value
};

// How many rows the ranking holds (at most kMaxRankedRows).
int rankingTotal(Database& db, RankingKind kind, int serverId);
// The rows `offset` .. `offset + limit - 1` of the ranking, never past kMaxRankedRows.
std::vector<RankedRow> rankingRows(Database& db, RankingKind kind, int serverId, int offset, int limit);

} // namespace kav::server
