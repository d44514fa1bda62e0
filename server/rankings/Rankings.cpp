// The rankings' queries: level (then experience), wins (then fights, fewer first), each ending on
// the row id so that ties keep their order. Factions are ranked when the server keeps a faction
// table; until then that ranking is empty.
#include "server/rankings/Rankings.h"

#include "server/storage/Database.h"

#include <algorithm>

namespace kav::server {
namespace {

const char* orderFor(RankingKind kind) {
    switch (kind) {
    case RankingKind::Level: return "c.level DESC, c.experience DESC, c.id ASC";
    case RankingKind::Wins: return "c.wins DESC, c.fights ASC, c.id ASC";
    case RankingKind::Factions: break;
    }
    return nullptr;
}

bool hasFactionTable(Database& db) {
    Statement q = db.query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'factions'");
    const bool found = q.step();
    q.run();
    return found;
}

int characterCount(Database& db, int serverId) {
    Statement q = db.query("SELECT COUNT(*) FROM characters WHERE server_id = ?1");
    q.bind(1, serverId);
    const int n = q.step() ? int(q.columnInt(0)) : 0;
    q.run();
    return n;
}

// Factions belong to the factions feature; their table and its ranking arrive with it.
std::vector<RankedRow> factionRows(Database&, int, int, int) { return {}; }
int factionCount(Database&, int) { return 0; }

} // namespace

int rankingTotal(Database& db, RankingKind kind, int serverId) {
    int n = 0;
    if (kind == RankingKind::Factions) n = hasFactionTable(db) ? factionCount(db, serverId) : 0;
    else n = characterCount(db, serverId);
    return std::clamp(n, 0, kMaxRankedRows);
}

std::vector<RankedRow> rankingRows(Database& db, RankingKind kind, int serverId, int offset, int limit) {
    limit = std::min(limit, kMaxRankedRows - offset);
    if (offset < 0 || limit <= 0) return {};
    if (kind == RankingKind::Factions) return hasFactionTable(db) ? factionRows(db, serverId, offset, limit) : std::vector<RankedRow>{};
    const bool byLevel = kind == RankingKind::Level;
    Statement q = db.query(std::string("SELECT c.id, a.user_id, c.name, ") + (byLevel ? "c.level" : "c.wins") +
                           " FROM characters c JOIN accounts a ON a.id = c.account_id WHERE c.server_id = ?1 ORDER BY " +
                           orderFor(kind) + " LIMIT ?2 OFFSET ?3");
    q.bind(1, serverId).bind(2, limit).bind(3, offset);
    std::vector<RankedRow> rows;
    while (q.step()) rows.push_back({q.columnInt(0), q.columnText(1), q.columnText(2), q.columnInt(3)});
    return rows;
}

} // namespace kav::server
