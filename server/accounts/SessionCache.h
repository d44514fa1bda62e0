// The sessions every request names, kept in memory: checking a session is the first thing each
// command does, and reading it from the database costs more than most commands' own work. A copy
// is only used while no commit has changed the sessions or accounts since it was read, and for
// at most a second (changes made by other processes are seen after that): see ReadCopies, which
// keeps them, each serving thread its own.
#pragma once
#include "server/accounts/SessionStore.h"
#include "server/storage/ReadCopies.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

    // Copies a serving thread keeps at most; beyond it its copies start again from none.
    static constexpr size_t kMostEntries = 50000;

private:
    struct Entry {
        Session session;
        int64_t expiresAt = 0;
    };

    Database& db_;
    const TableChanges& sessions_;
    const TableChanges& accounts_;
    ReadCopies<std::string, Entry> copies_{kMostEntries}; // by the token's hash
};

} // namespace kav::server
