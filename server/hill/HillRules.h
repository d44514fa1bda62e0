// The hills of a game server: four of them, each yielding gold, honour (paid as gold) or
// experience every quarter of an hour to its king. At first computer fighters hold them; a won challenge makes
// the challenger king. Call the storage functions inside a Transaction.
#pragma once
#include "server/characters/CharacterStore.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kav::server {

class Database;

// What a hill yields (the client's kind byte).
enum HillKind : int { kHillGold = 1, kHillHonour = 2, kHillExperience = 3 };

struct Hill {
    int id = 0;       // 1 .. kHillCount, the byte the client sends back
    std::string name; // short: it is drawn one character per line
    int kind = kHillGold;
    int perPeriod = 0;     // what the king earns each whole kYieldPeriod
    int computerLevel = 1; // the level of the computer king who holds it at first
};

inline constexpr int kHillCount = 4;
// Challenges of hills a character may make in one day (UTC).
inline constexpr int kHillTriesPerDay = 10;
// The yield grows by the hill's amount every this many seconds.
inline constexpr int64_t kYieldPeriod = 15 * 60;
// A new king cannot be challenged for this long (seconds).
inline constexpr int64_t kKingProtection = 10 * 60;
// The yield stops growing after this long without a collection (seconds).
inline constexpr int64_t kMaxYieldSeconds = 24 * 3600;

// The hills in their order on the screen.
const std::vector<Hill>& hillList();
// The hill with this id, or null.
const Hill* findHill(int hillId);

struct HillState {
    int hillId = 0;
    CharacterRecord king;
    int64_t kingSince = 0;
    int64_t collectedAt = 0;
};

// Gives every hill of the server that has none a computer king (made when needed).
void ensureHillKings(Database& db, int serverId, std::mt19937_64& rng, int64_t now);
// The state of one hill (after ensureHillKings).
std::optional<HillState> hillState(Database& db, int serverId, int hillId);
// The hill the character is king of, if any.
std::optional<int> hillOfKing(Database& db, int serverId, int64_t characterId);
// Makes `characterId` king of the hill, provided `previousKing` still holds it; false otherwise.
bool crownKing(Database& db, int serverId, int hillId, int64_t previousKing, int64_t characterId, int64_t now);
// Gives the hill back to a computer king.
void abdicate(Database& db, int serverId, int hillId, std::mt19937_64& rng, int64_t now);
// What the king may collect at `now` (whole periods since the last collection, at most a day's).
int64_t hillYield(const Hill& hill, const HillState& state, int64_t now);
// Marks the yield collected at `now`.
void markCollected(Database& db, int serverId, int hillId, int64_t now);

// Hill challenges the character has left today, and counting one.
int hillTriesLeft(Database& db, int64_t characterId, int64_t now);
void countHillTry(Database& db, int64_t characterId, int64_t now);

} // namespace kav::server
