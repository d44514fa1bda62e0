// Journal entries in the database.
#include "server/journal/Journal.h"

#include "server/storage/Database.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace kav::server {

bool isReplayableKind(int kind) {
    return kind == kJournalChallenge || kind == kJournalTournament || kind == kJournalHill;
}

int64_t addJournalEntry(Database& db, int64_t characterId, int kind, std::string_view text, int64_t fightId,
                        int64_t now) {
    Statement insert = db.query(
        "INSERT INTO journal_entries (character_id, kind, text, fight_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, characterId).bind(2, kind).bind(3, text).bind(5, now);
    // A missing fight is stored as NULL, not 0: NULL joins no row of fights in replayScript, and
    // journalOf turns it back into 0.
    if (fightId > 0) {
        insert.bind(4, fightId);
    } else {
        insert.bindNull(4);
    }
    insert.run();
    return db.lastInsertId();
}

std::vector<JournalEntry> journalOf(Database& db, int64_t characterId, int limit, int kind) {
    // Age is judged by row id, so entries written within the same second still have a fixed order.
    // With `kind` -1 the first half of the OR holds for every row, which switches the filter off.
    Statement q = db.query(
        "SELECT id, kind, text, COALESCE(fight_id, 0), created_at FROM journal_entries "
        "WHERE character_id = ?1 AND (?2 = -1 OR kind = ?2) ORDER BY id DESC LIMIT ?3");
    q.bind(1, characterId).bind(2, kind).bind(3, limit);
    std::vector<JournalEntry> out;
    while (q.step()) {
        JournalEntry e;
        e.id = q.columnInt(0);
        e.kind = int(q.columnInt(1));
        e.text = q.columnText(2);
        e.fightId = q.columnInt(3);
        e.createdAt = q.columnInt(4);
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<std::vector<uint8_t>> replayScript(Database& db, int64_t characterId, std::string_view entryId) {
    // Only the plain decimal spelling names an entry ("007" and "7 " do not).
    int64_t id = 0;
    // Eighteen digits stay below the int64_t limit of about 9.2e18, so the parse below cannot
    // overflow. Refusing a leading zero also refuses "0" itself.
    if (entryId.empty() || entryId.size() > 18 || entryId[0] == '0') return std::nullopt;
    auto [end, ec] = std::from_chars(entryId.data(), entryId.data() + entryId.size(), id);
    // from_chars stops without an error at the first character it cannot use: "12x" gives 12 with
    // `end` at the x, so `end` must be compared too. It accepts a minus sign, hence the test of
    // `id`.
    if (ec != std::errc() || end != entryId.data() + entryId.size() || id <= 0) return std::nullopt;
    Statement q = db.query(
        "SELECT j.kind, f.script FROM journal_entries j JOIN fights f ON f.id = j.fight_id "
        "WHERE j.id = ?1 AND j.character_id = ?2");
    q.bind(1, id).bind(2, characterId);
    if (!q.step()) return std::nullopt;
    const int kind = int(q.columnInt(0));
    std::vector<uint8_t> script = q.columnBlob(1);
    q.run();
    // The kind counts on its own: a tower entry that names a recorded fight passes the query but
    // is refused here.
    if (!isReplayableKind(kind) || script.empty()) return std::nullopt;
    return script;
}

std::string journalTimeText(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!gmtime_r(&t, &parts)) return "";
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_hour, parts.tm_min);
    return text;
}

} // namespace kav::server
