// Notices, broadcast lines, tournament champions and waiting awards in the database.
#include "server/hub/HubNews.h"

#include "server/storage/Database.h"

namespace kav::server {

// Keeps the hub's news in tables that are mostly appended to: posting a notice, line, champion or
// award inserts a row, and the readers pick what counts now by time, newest first. Nothing is
// replaced when news changes, so an older notice can come back into force once a newer one with an
// expiry has run out. Callers pass the time in, which lets one request use the same moment
// throughout.
std::optional<std::string> currentNotice(Database& db, int serverId, int64_t now) {
    // The end is exclusive: a notice with expires_at 100 is shown at 99 but not at 100. The id
    // settles ties between notices posted in the same second.
    Statement q = db.query(
        "SELECT text FROM notices WHERE (server_id IS NULL OR server_id = ?1) AND posted_at <= ?2 "
        "AND (expires_at IS NULL OR expires_at > ?2) ORDER BY posted_at DESC, id DESC LIMIT 1");
    q.bind(1, serverId).bind(2, now);
    if (!q.step()) return std::nullopt;
    std::string text = q.columnText(0);
    q.run();
    return text;
}

// Zero is turned into NULL for both the server and the expiry, because currentNotice tests for
// NULL to mean every server and no end.
int64_t postNotice(Database& db, int serverId, std::string_view text, int64_t now, int64_t expiresAt) {
    Statement q = db.query("INSERT INTO notices (server_id, text, posted_at, expires_at) VALUES (?1, ?2, ?3, ?4)");
    if (serverId == 0)
        q.bindNull(1);
    else
        q.bind(1, serverId);
    q.bind(2, text).bind(3, now);
    if (expiresAt == 0)
        q.bindNull(4);
    else
        q.bind(4, expiresAt);
    q.run();
    return db.lastInsertId();
}

void clearNotices(Database& db) { db.query("DELETE FROM notices").run(); }

void postBroadcast(Database& db, int serverId, std::string_view line, int64_t now) {
    db.query("INSERT INTO broadcasts (server_id, line, posted_at) VALUES (?1, ?2, ?3)")
        .bind(1, serverId)
        .bind(2, line)
        .bind(3, now)
        .run();
}

// Fight results are not stored as lines but worded here from the fights table, so they show the
// characters' present names. The source column, 0 for posted lines and 1 for fights, decides the
// order at equal times.
std::vector<std::string> recentBroadcastLines(Database& db, int serverId, int64_t now) {
    // Posted lines and fight results in one timeline; at equal times posted lines come first.
    Statement q = db.query(
        "SELECT line FROM ("
        "  SELECT line, posted_at AS at, 0 AS source, id FROM broadcasts"
        "   WHERE server_id = ?1 AND posted_at > ?2 AND posted_at <= ?3"
        "  UNION ALL"
        "  SELECT CASE WHEN f.left_won THEN l.name ELSE r.name END || ' won a fight against ' ||"
        "         CASE WHEN f.left_won THEN r.name ELSE l.name END || '!', f.created_at, 1, f.id"
        "    FROM fights f JOIN characters l ON l.id = f.left_character"
        "                  JOIN characters r ON r.id = f.right_character"
        "   WHERE f.server_id = ?1 AND f.created_at > ?2 AND f.created_at <= ?3"
        ") ORDER BY at DESC, source ASC, id DESC LIMIT ?4");
    // The window leaves out its lower bound: with now at 100000, a line from 13600 is already too
    // old and one from 13601 still counts.
    q.bind(1, serverId).bind(2, now - kBroadcastLifetime).bind(3, now).bind(4, kBroadcastSlots);
    std::vector<std::string> lines;
    while (q.step()) lines.push_back(q.columnText(0));
    return lines;
}

void recordTournamentChampion(Database& db, int serverId, int64_t characterId, int64_t now) {
    db.query("INSERT INTO tournament_champions (server_id, character_id, won_at) VALUES (?1, ?2, ?3)")
        .bind(1, serverId)
        .bind(2, characterId)
        .bind(3, now)
        .run();
}

std::optional<Champion> currentChampion(Database& db, int serverId) {
    // Both joins are inner, so a win whose character or account row is missing is passed over for
    // the next newest.
    Statement q = db.query(
        "SELECT a.user_id, c.name FROM tournament_champions t JOIN characters c ON c.id = t.character_id "
        "JOIN accounts a ON a.id = c.account_id WHERE t.server_id = ?1 ORDER BY t.won_at DESC, t.id DESC LIMIT 1");
    q.bind(1, serverId);
    if (!q.step()) return std::nullopt;
    Champion champion{q.columnText(0), q.columnText(1)};
    q.run();
    return champion;
}

int64_t giveAward(Database& db, int64_t characterId, int kind, std::string_view text, std::string_view extra,
                  int64_t now) {
    db.query("INSERT INTO awards (character_id, kind, text, extra, created_at) VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind(1, characterId)
        .bind(2, kind)
        .bind(3, text)
        .bind(4, extra)
        .bind(5, now)
        .run();
    return db.lastInsertId();
}

bool hasWaitingAward(Database& db, int64_t characterId) {
    // An award waits as long as its claimed_at is NULL; giveAward does not set that column.
    Statement q = db.query("SELECT 1 FROM awards WHERE character_id = ?1 AND claimed_at IS NULL LIMIT 1");
    q.bind(1, characterId);
    bool waiting = q.step();
    if (waiting) q.run();
    return waiting;
}

} // namespace kav::server
