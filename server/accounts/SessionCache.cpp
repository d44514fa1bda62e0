// Sessions in memory, read again whenever a commit changed where they come from.
#include "server/accounts/SessionCache.h"

#include "server/accounts/Secrets.h"
#include "server/storage/Database.h"

#include <algorithm>
#include <chrono>

namespace kav::server {

SessionCache::SessionCache(Database& db)
    : db_(db), sessions_(db.watchChanges("sessions")), accounts_(db.watchChanges("accounts")) {}

std::optional<Session> SessionCache::find(std::string_view token, int64_t now) {
    if (token.empty()) return std::nullopt;
    // Inside a transaction its snapshot may be older than the copies: read it there.
    if (db_.inTransaction()) return findSession(db_, token, now);
    const std::vector<uint8_t> hash = tokenHash(token);
    const std::string key(hash.begin(), hash.end());
    // Its connection is taken only if the copy does not do.
    ReadTransaction tx(db_);
    const std::optional<ReadStamp> stamp = db_.readStamp();
    if (!stamp) return findSession(db_, token, now);
    auto lastChange = [this](const Entry&) { return std::max(sessions_.anyRow(), accounts_.anyRow()); };
    if (std::optional<Entry> copy = copies_.find(key, *stamp, lastChange)) {
        if (copy->expiresAt <= now) return std::nullopt;
        return copy->session;
    }
    const auto readAt = std::chrono::steady_clock::now();
    int64_t expiresAt = 0;
    std::optional<Session> session = findSession(db_, token, now, &expiresAt);
    // Unknown and expired tokens are not kept: anyone can send any number of them.
    if (session) copies_.keep(key, Entry{*session, expiresAt}, *stamp, readAt);
    return session;
}

} // namespace kav::server
