// The hills are fixed; their kings live in hills, the day's challenges in hill_tries.
#include "server/hill/HillRules.h"

#include "server/contests/ComputerFighters.h"
#include "server/storage/Database.h"

#include <algorithm>

namespace kav::server {
namespace {

// Keeps one row per hill and server with its king, the start of his reign and the last collection,
// and one row per character and day with the challenges used. ensureHillKings has to run before
// hillState can find a hill on a new server. Yield is not stored as it grows: hillYield works it
// out from collected_at, and crownKing, abdicate and markCollected restart it by moving that time.
// Checks such as protection, tries left and who may collect are up to the caller.
constexpr int64_t kSecondsPerDay = 24 * 3600;
// Rounds down for times before 1970 too, where plain division would round towards zero: -1 gives
// -86400 / 86400 = -1, not day 0.
int64_t dayOf(int64_t now) { return now >= 0 ? now / kSecondsPerDay : (now - kSecondsPerDay + 1) / kSecondsPerDay; }

// A computer fighter near `level` that holds no hill yet; 0 when there is none.
int64_t freeComputerNear(Database& db, int serverId, int level) {
    // Sorts by distance from the level in either direction, the lower id winning a tie: for level
    // 6, fighters of level 4 and 8 are equally near. Kings of this server's hills are left out, so
    // one fighter does not get two hills.
    Statement q = db.query(
        "SELECT c.id FROM computer_characters k JOIN characters c ON c.id = k.character_id "
        "WHERE c.server_id = ?1 AND c.id NOT IN (SELECT king_character FROM hills WHERE server_id = ?1) "
        "ORDER BY ABS(c.level - ?2), c.id LIMIT 1");
    q.bind(1, serverId).bind(2, level);
    int64_t id = q.step() ? q.columnInt(0) : 0;
    if (id) q.run();
    return id;
}

int64_t computerKing(Database& db, int serverId, int level, std::mt19937_64& rng, int64_t now) {
    // Comes before the search so that fighters added by this call can be chosen at once.
    ensureComputerFighters(db, serverId, level, rng, now);
    return freeComputerNear(db, serverId, level);
}

} // namespace

const std::vector<Hill>& hillList() {
    // Built on the first call and kept until the program ends, so the pointers findHill returns
    // stay valid. The values follow the field order of Hill: Snake pays 20 per period and first
    // gets a computer king near level 15.
    static const std::vector<Hill> hills = {
        {1, "Tiger", kHillGold, 10, 1},
        {2, "Crane", kHillHonour, 1, 6},
        {3, "Dragon", kHillExperience, 8, 10},
        {4, "Snake", kHillGold, 20, 15},
    };
    return hills;
}

const Hill* findHill(int hillId) {
    for (const Hill& h : hillList())
        if (h.id == hillId) return &h;
    return nullptr;
}

void ensureHillKings(Database& db, int serverId, std::mt19937_64& rng, int64_t now) {
    for (const Hill& h : hillList()) {
        Statement q = db.query("SELECT 1 FROM hills WHERE server_id = ?1 AND hill_id = ?2");
        q.bind(1, serverId).bind(2, h.id);
        if (q.step()) {
            q.run();
            continue;
        }
        // Each new king is stored before the next hill is handled, which takes him out of the next
        // search. When no fighter is free the hill stays without a row, and a later call tries
        // again.
        const int64_t king = computerKing(db, serverId, h.computerLevel, rng, now);
        if (king == 0) continue;
        db.query(
              "INSERT INTO hills (server_id, hill_id, king_character, king_since, collected_at) "
              "VALUES (?1, ?2, ?3, ?4, ?4)")
            .bind(1, serverId)
            .bind(2, h.id)
            .bind(3, king)
            // Computer kings are never protected.
            .bind(4, now - kKingProtection)
            .run();
    }
}

std::optional<HillState> hillState(Database& db, int serverId, int hillId) {
    Statement q = db.query(
        "SELECT h.king_character, h.king_since, h.collected_at, a.user_id FROM hills h "
        "JOIN characters c ON c.id = h.king_character JOIN accounts a ON a.id = c.account_id "
        "WHERE h.server_id = ?1 AND h.hill_id = ?2");
    q.bind(1, serverId).bind(2, hillId);
    // Empty when the hill has no row yet, or when its king's character or account cannot be
    // joined.
    if (!q.step()) return std::nullopt;
    HillState s;
    s.hillId = hillId;
    const std::string userId = q.columnText(3);
    s.kingSince = q.columnInt(1);
    s.collectedAt = q.columnInt(2);
    q.run();
    std::optional<CharacterRecord> king = findCharacterByUserId(db, userId, serverId);
    if (!king) return std::nullopt;
    s.king = *king;
    return s;
}

std::optional<int> hillOfKing(Database& db, int serverId, int64_t characterId) {
    // LIMIT 1 relies on the rule that a player holds at most one hill.
    Statement q = db.query("SELECT hill_id FROM hills WHERE server_id = ?1 AND king_character = ?2 LIMIT 1");
    q.bind(1, serverId).bind(2, characterId);
    if (!q.step()) return std::nullopt;
    int hill = int(q.columnInt(0));
    q.run();
    return hill;
}

bool crownKing(Database& db, int serverId, int hillId, int64_t previousKing, int64_t characterId, int64_t now) {
    // The king fought is part of the condition, so if the hill has changed hands since then, no
    // row matches and the result is false. Protection and yield both start at `now`: crowned at
    // 10000, the king can be challenged again from 10600.
    db.query(
          "UPDATE hills SET king_character = ?4, king_since = ?5, collected_at = ?5 "
          "WHERE server_id = ?1 AND hill_id = ?2 AND king_character = ?3")
        .bind(1, serverId)
        .bind(2, hillId)
        .bind(3, previousKing)
        .bind(4, characterId)
        .bind(5, now)
        .run();
    return db.changes() == 1;
}

void abdicate(Database& db, int serverId, int hillId, std::mt19937_64& rng, int64_t now) {
    const Hill* hill = findHill(hillId);
    const int64_t king = computerKing(db, serverId, hill ? hill->computerLevel : 1, rng, now);
    if (king == 0) return;
    // The row is changed whoever holds the hill, so the caller must first make sure that the
    // leaving character is its king. Setting king_since back by the 600 seconds of protection lets
    // the computer king be challenged at once.
    db.query(
          "UPDATE hills SET king_character = ?3, king_since = ?4, collected_at = ?4 "
          "WHERE server_id = ?1 AND hill_id = ?2")
        .bind(1, serverId)
        .bind(2, hillId)
        .bind(3, king)
        .bind(4, now - kKingProtection)
        .run();
}

int64_t hillYield(const Hill& hill, const HillState& state, int64_t now) {
    // The lower bound gives zero if the clock has gone back. After 50 minutes, 3000 / 900 is 3
    // whole periods, so Tiger pays 30; the upper bound stops it at 96 periods, or 960.
    const int64_t held = std::clamp<int64_t>(now - state.collectedAt, 0, kMaxYieldSeconds);
    return (held / kYieldPeriod) * hill.perPeriod;
}

void markCollected(Database& db, int serverId, int hillId, int64_t now) {
    // Stores the time of collection, not the end of the last whole period, so a started period is
    // lost: collecting after 50 minutes drops the last 5.
    db.query("UPDATE hills SET collected_at = ?3 WHERE server_id = ?1 AND hill_id = ?2")
        .bind(1, serverId)
        .bind(2, hillId)
        .bind(3, now)
        .run();
}

int hillTriesLeft(Database& db, int64_t characterId, int64_t now) {
    Statement q = db.query("SELECT count FROM hill_tries WHERE character_id = ?1 AND day = ?2");
    q.bind(1, characterId).bind(2, dayOf(now));
    // No row for today means that no challenge has been made yet.
    const int used = q.step() ? int(q.columnInt(0)) : 0;
    if (used) q.run();
    return std::max(0, kHillTriesPerDay - used);
}

void countHillTry(Database& db, int64_t characterId, int64_t now) {
    // The day's first challenge inserts a count of 1 and later ones add to it. The limit is not
    // tested here, so hillTriesLeft has to be asked first.
    db.query(
          "INSERT INTO hill_tries (character_id, day, count) VALUES (?1, ?2, 1) "
          "ON CONFLICT (character_id, day) DO UPDATE SET count = count + 1")
        .bind(1, characterId)
        .bind(2, dayOf(now))
        .run();
}

} // namespace kav::server
