// The rankings' queries: level (then experience), wins (then fights, fewer first) and faction
// power, each ending on the row id so that ties keep their order.
#include "server/rankings/Rankings.h"

#include "server/storage/Database.h"

#include <algorithm>

namespace kav::server {
namespace {

// Factions have no order here and yield null, which must not reach the string building in
// rankingRows; that method sends factions to factionRows first. A new character ranking needs its
// own case.
const char* orderFor(RankingKind kind) {
    switch (kind) {
    case RankingKind::Level: return "c.level DESC, c.experience DESC, c.id ASC";
    case RankingKind::Wins: return "c.wins DESC, c.fights ASC, c.id ASC";
    case RankingKind::Factions: break;
    }
    return nullptr;
}

int characterCount(Database& db, int serverId) {
    Statement q = db.query("SELECT COUNT(*) FROM characters WHERE server_id = ?1");
    q.bind(1, serverId);
    const int n = q.step() ? int(q.columnInt(0)) : 0;
    q.run();
    return n;
}

// A faction's power is its members' sum of ten points a level and a point a win, as its hall shows.
std::vector<RankedRow> factionRows(Database& db, int serverId, int offset, int limit) {
    // The left joins keep a faction without members, and COALESCE turns its missing sum into 0. A
    // member at level 12 with 30 wins adds 150. The column order matches the query in rankingRows,
    // since both fill RankedRow by position.
    Statement q = db.query(
        "SELECT f.id, a.user_id, f.name, COALESCE(SUM(10 * c.level + c.wins), 0) AS power FROM factions f "
        "JOIN characters l ON l.id = f.leader_character JOIN accounts a ON a.id = l.account_id "
        "LEFT JOIN faction_members m ON m.faction_id = f.id LEFT JOIN characters c ON c.id = m.character_id "
        "WHERE f.server_id = ?1 GROUP BY f.id ORDER BY power DESC, f.id ASC LIMIT ?2 OFFSET ?3");
    q.bind(1, serverId).bind(2, limit).bind(3, offset);
    std::vector<RankedRow> rows;
    while (q.step()) rows.push_back({q.columnInt(0), q.columnText(1), q.columnText(2), q.columnInt(3)});
    return rows;
}

int factionCount(Database& db, int serverId) {
    Statement q = db.query("SELECT COUNT(*) FROM factions WHERE server_id = ?1");
    q.bind(1, serverId);
    const int n = q.step() ? int(q.columnInt(0)) : 0;
    q.run();
    return n;
}

} // namespace

// The cap matches the one in rankingRows, so the total never promises rows beyond it: with a cap
// of 127, 300 characters are announced as 127.
int rankingTotal(Database& db, RankingKind kind, int serverId) {
    int n = 0;
    if (kind == RankingKind::Factions)
        n = factionCount(db, serverId);
    else
        n = characterCount(db, serverId);
    return std::clamp(n, 0, kMaxRankedRows);
}

std::vector<RankedRow> rankingRows(Database& db, RankingKind kind, int serverId, int offset, int limit) {
    // Cuts the page at the cap. With 127 rows and pages of 20, offset 120 leaves 7 rows, and
    // offset 140 gives a negative limit and so an empty result.
    limit = std::min(limit, kMaxRankedRows - offset);
    if (offset < 0 || limit <= 0) return {};
    if (kind == RankingKind::Factions) return factionRows(db, serverId, offset, limit);
    const bool byLevel = kind == RankingKind::Level;
    // Column names and sort orders cannot be bound as parameters, so they are joined into the
    // text. They come only from fixed strings chosen by kind; the numbers are bound.
    Statement q =
        db.query(std::string("SELECT c.id, a.user_id, c.name, ") + (byLevel ? "c.level" : "c.wins") +
                 " FROM characters c JOIN accounts a ON a.id = c.account_id WHERE c.server_id = ?1 ORDER BY " +
                 orderFor(kind) + " LIMIT ?2 OFFSET ?3");
    q.bind(1, serverId).bind(2, limit).bind(3, offset);
    std::vector<RankedRow> rows;
    while (q.step()) rows.push_back({q.columnInt(0), q.columnText(1), q.columnText(2), q.columnInt(3)});
    return rows;
}

} // namespace kav::server
