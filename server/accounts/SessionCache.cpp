// Sessions in memory, read again whenever a commit changed where they come from.
#include "server/accounts/SessionCache.h"

#include "server/accounts/Secrets.h"
#include "server/storage/Database.h"

#include <mutex>

namespace kav::server {

SessionCache::SessionCache(Database& db)
    : db_(db), sessions_(db.watchTable("sessions")), accounts_(db.watchTable("accounts")) {}

std::optional<Session> SessionCache::find(std::string_view token, int64_t now) {
    if (token.empty()) return std::nullopt;
    // Inside a transaction its snapshot may be older than the copies: read it there.
    if (db_.inTransaction()) return findSession(db_, token, now);
    const std::vector<uint8_t> hash = tokenHash(token);
    std::string key(hash.begin(), hash.end());
    // Taken before the read below starts: what that read finds is at least this recent.
    const uint64_t seen = version();
    const auto readAt = std::chrono::steady_clock::now();
    Shard& shard = shards_.mine();
    {
        std::lock_guard<std::mutex> reading(shard.lock);
        auto it = shard.entries.find(key);
        if (it != shard.entries.end() && it->second.version == seen && readAt - it->second.readAt < kLongest) {
            if (it->second.expiresAt <= now) return std::nullopt;
            return it->second.session;
        }
    }
    std::optional<Session> session;
    int64_t expiresAt = 0;
    {
        ReadTransaction tx(db_);
        session = findSession(db_, token, now, &expiresAt);
    }
    // Unknown and expired tokens are not kept: anyone can send any number of them.
    if (!session) return std::nullopt;
    std::lock_guard<std::mutex> writing(shard.lock);
    if (shard.entries.size() >= kMostEntries) shard.entries.clear();
    shard.entries[std::move(key)] = Entry{*session, expiresAt, seen, readAt};
    return session;
}

} // namespace kav::server
