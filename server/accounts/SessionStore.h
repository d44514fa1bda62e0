// Logins: the token handed out at login or registration and the account it stands for. Only a
// hash of each token is stored; an account has one live session, so a new login makes the older
// token stale.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kav::server {

class Database;

struct Session {
    int64_t accountId = 0;
    std::string userId; // the account's public identifier (the client's qelId)
};

// Starts a session for the account, ending its earlier ones; returns the new token.
// Call inside a Transaction.
std::string openSession(Database& db, int64_t accountId, int64_t now, int64_t lifetime);
// The session of `token` if it is known and not expired, and when it expires. Call inside a
// Transaction or ReadTransaction.
std::optional<Session> findSession(Database& db, std::string_view token, int64_t now, int64_t* expiresAt = nullptr);

} // namespace kav::server
