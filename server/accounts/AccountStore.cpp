// Account rows.
#include "server/accounts/AccountStore.h"

#include "server/accounts/Secrets.h"
#include "server/storage/Database.h"

namespace kav::server {
namespace {

// Each function runs SQL on the accounts table. Both finders select this column list and hand the
// statement to readAccount, which takes the values by position, so the order here and the indexes
// there must change together. Registration calls newUserId, then insertAccount, and draws new
// values when that returns 0. The two updates go by row id and do not report whether a row
// matched.
constexpr const char* kAccountColumns = "id, user_id, user_name, password_hash, own_password, vip_level";

std::optional<AccountRecord> readAccount(Statement& q) {
    if (!q.step()) return std::nullopt;
    AccountRecord a;
    a.id = q.columnInt(0);
    a.userId = q.columnText(1);
    a.userName = q.columnText(2);
    a.passwordHash = q.columnText(3);
    a.ownPassword = q.columnInt(4) != 0;
    a.vipLevel = int(q.columnInt(5));
    return a;
}

} // namespace

std::optional<AccountRecord> findAccountByName(Database& db, std::string_view userName) {
    Statement q = db.query(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE user_name = ?1");
    q.bind(1, userName);
    return readAccount(q);
}

std::optional<AccountRecord> findAccountById(Database& db, int64_t id) {
    Statement q = db.query(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = ?1");
    q.bind(1, id);
    return readAccount(q);
}

bool userNameTaken(Database& db, std::string_view userName, int64_t exceptId) {
    // Leaving out the account's own row lets a player keep the present name while setting a
    // password.
    Statement q = db.query("SELECT 1 FROM accounts WHERE user_name = ?1 AND id <> ?2");
    q.bind(1, userName).bind(2, exceptId);
    return q.step();
}

std::string newUserId(Database& db) {
    for (;;) {
        // randomBelow gives 0 to 899999999, so the sum runs from 100000000 to 999999999.
        std::string id = std::to_string(100000000u + randomBelow(900000000u));
        Statement q = db.query("SELECT 1 FROM accounts WHERE user_id = ?1");
        q.bind(1, id);
        if (!q.step()) return id;
    }
}

int64_t insertAccount(Database& db, const std::string& userId, const std::string& userName,
                      const std::string& passwordHash, std::string_view channel, int64_t now) {
    Statement q = db.query(
        "INSERT INTO accounts (user_id, user_name, password_hash, channel, created_at) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT DO NOTHING");
    q.bind(1, userId).bind(2, userName).bind(3, passwordHash).bind(4, channel).bind(5, now).run();
    // A conflict on name or user id inserts nothing, so the change count is tested before the last
    // insert id, which could belong to an earlier row.
    return db.changes() == 1 ? db.lastInsertId() : 0;
}

void setCredentials(Database& db, int64_t id, const std::string& userName, const std::string& passwordHash) {
    // Setting own_password here makes command 5 refuse this account from then on.
    db.query("UPDATE accounts SET user_name = ?2, password_hash = ?3, own_password = 1 WHERE id = ?1")
        .bind(1, id)
        .bind(2, userName)
        .bind(3, passwordHash)
        .run();
}

void setPasswordHash(Database& db, int64_t id, const std::string& passwordHash) {
    db.query("UPDATE accounts SET password_hash = ?2 WHERE id = ?1").bind(1, id).bind(2, passwordHash).run();
}

} // namespace kav::server
