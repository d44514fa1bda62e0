// Accounts in the database: the public user id, the login name, the password hash and whether the
// player has chosen name and password himself. Every function runs inside the caller's Transaction.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kav::server {

class Database;

struct AccountRecord {
    int64_t id = 0;
    std::string userId;
    std::string userName;
    std::string passwordHash;
    bool ownPassword = false;
    int vipLevel = 0;
};

// The account with this login name (names compare without regard to ASCII case).
std::optional<AccountRecord> findAccountByName(Database& db, std::string_view userName);
// The account with this row id.
std::optional<AccountRecord> findAccountById(Database& db, int64_t id);
// Whether another account than `exceptId` uses this login name.
bool userNameTaken(Database& db, std::string_view userName, int64_t exceptId = 0);
// A random public user id that no account uses yet (nine digits, never starting with 0).
std::string newUserId(Database& db);
// Creates an account; returns its row id, or 0 when the name or the user id is taken.
int64_t insertAccount(Database& db, const std::string& userId, const std::string& userName,
                      const std::string& passwordHash, std::string_view channel, int64_t now);
// Gives the account the name and password its player chose (and marks it as chosen).
void setCredentials(Database& db, int64_t id, const std::string& userName, const std::string& passwordHash);
// Replaces the password hash.
void setPasswordHash(Database& db, int64_t id, const std::string& passwordHash);

} // namespace kav::server
