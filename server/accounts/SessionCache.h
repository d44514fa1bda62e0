// The sessions every request names, kept in memory: checking a session is the first thing each
// command does, and reading it from the database costs more than most commands' own work. A copy
// is only used while no commit has changed the sessions or accounts since it was read, and for
// at most a second (changes made by other processes are seen after that). Each serving thread
// keeps copies of its own, so that a lookup writes to no memory another thread reads.
#pragma once
#include "server/accounts/SessionStore.h"
#include "server/storage/ThreadShards.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kav::server {

class Database;

class SessionCache {
public:
    // Watches the tables sessions are read from; call before the database is shared.
    explicit SessionCache(Database& db);

    // The session of `token` if it is known and not expired, as findSession() answers it. Call
    // outside any transaction (inside one it is read there): a missing copy is read in a
    // transaction of its own.
    std::optional<Session> find(std::string_view token, int64_t now);

    // Copies older than this are read again.
    static constexpr std::chrono::seconds kLongest{1};
    // Copies a serving thread keeps at most (each keeps its own: see ThreadShards); beyond it its
    // copies start again from none.
    static constexpr size_t kMostEntries = 50000;

private:
    struct Entry {
        Session session;
        int64_t expiresAt = 0;
        uint64_t version = 0;
        std::chrono::steady_clock::time_point readAt{};
    };
    uint64_t version() const { return sessions_.load() + accounts_.load(); }

    Database& db_;
    const std::atomic<uint64_t>& sessions_;
    const std::atomic<uint64_t>& accounts_;
    struct Shard {
        std::mutex lock;
        std::unordered_map<std::string, Entry> entries; // by the token's hash
    };
    ThreadShards<Shard> shards_;
};

} // namespace kav::server
