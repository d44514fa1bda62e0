// Sessions in the database, keyed by the hash of their token.
#include "server/accounts/SessionStore.h"

#include "server/accounts/Secrets.h"
#include "server/storage/Database.h"

namespace kav::server {

// Issues login tokens and resolves them back to accounts. openSession hands out the plain token
// just once, as its return value; findSession hashes what it is given the same way and matches the
// stored row.
std::string openSession(Database& db, int64_t accountId, int64_t now, int64_t lifetime) {
    db.query("DELETE FROM sessions WHERE account_id = ?1 OR expires_at <= ?2").bind(1, accountId).bind(2, now).run();
    std::string token = newSessionToken();
    db.query("INSERT INTO sessions (token_hash, account_id, issued_at, expires_at) VALUES (?1, ?2, ?3, ?4)")
        .bindBlob(1, tokenHash(token))
        .bind(2, accountId)
        .bind(3, now)
        .bind(4, now + lifetime)
        .run();
    return token;
}

std::optional<Session> findSession(Database& db, std::string_view token, int64_t now, int64_t* expiresAt) {
    if (token.empty()) return std::nullopt;
    Statement q = db.query(
        "SELECT s.account_id, a.user_id, s.expires_at FROM sessions s JOIN accounts a ON a.id = s.account_id "
        "WHERE s.token_hash = ?1 AND s.expires_at > ?2");
    // The end is exclusive: opened at 1000 with lifetime 60, a session is found at 1059 but not at
    // 1060, when openSession's DELETE would drop it too.
    q.bindBlob(1, tokenHash(token)).bind(2, now);
    if (!q.step()) return std::nullopt;
    if (expiresAt) *expiresAt = q.columnInt(2);
    return Session{q.columnInt(0), q.columnText(1)};
}

} // namespace kav::server
