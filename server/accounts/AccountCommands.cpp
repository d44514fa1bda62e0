// Account server commands 11, 1, 3, 5 and 9. Password hashing is slow on purpose, so it runs
// outside the database lock; the reads before and the writes after it are separate transactions.
#include "server/accounts/AccountCommands.h"

#include "server/ServerContext.h"
#include "server/accounts/AccountStore.h"
#include "server/accounts/Credentials.h"
#include "server/accounts/Secrets.h"
#include "server/accounts/ServerList.h"
#include "server/accounts/SessionStore.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/storage/Database.h"

namespace kav::server {
namespace {

// Channel identifiers are short names chosen by the distributor.
constexpr uint32_t kMaxChannel = 64;
// Anything longer than this cannot be a name or password of ours (checked again by the rules).
constexpr uint32_t kMaxCredential = 64;

// ---- 11 update check ----
// Request: string "0"; string "0"; string channel identifier.
// Answer 12, status 0: int newest version; string download address; string message.
void updateCheck(CommandContext& ctx, Request& in, Reply& out) {
    in.readString(kMaxChannel);
    if (in.failed()) return;
    const ServerConfig& config = ctx.server.config();
    out.writeInt(config.newestVersion);
    out.writeString(config.updateUrl);
    out.writeString(config.updateNote);
}

// ---- 1 quick registration ----
// Request: string "0"; string "0"; string channel identifier.
// Answer 2, status 0: string qelId (user id); string user name; string password; string token;
//   the server list (see ServerList.h).
// Status 1: no account could be made (no free generated name, hashing failed).
// Status 2: the server's storage failed.
constexpr int kRegisterCannotCreate = 1;
constexpr int kRegisterStorageFailed = 2;

void quickRegistration(CommandContext& ctx, Request& in, Reply& out) {
    std::string channel = in.readString(kMaxChannel);
    if (in.failed()) return;
    std::string password = generatedPassword();
    std::string hash = hashPassword(password, ctx.server.config().passwordHashMemory);
    if (hash.empty()) return out.fail(kRegisterCannotCreate);
    try {
        Database& db = ctx.server.db();
        Transaction tx(db);
        int64_t accountId = 0;
        std::string userId, userName;
        for (int attempt = 0; attempt < 20 && accountId == 0; ++attempt) {
            userId = newUserId(db);
            userName = generatedUserName();
            accountId = insertAccount(db, userId, userName, hash, channel, ctx.server.now());
        }
        if (accountId == 0) return out.fail(kRegisterCannotCreate);
        std::string token = openSession(db, accountId, ctx.server.now(), ctx.server.config().sessionLifetime);
        out.writeString(userId);
        out.writeString(userName);
        out.writeString(password);
        out.writeString(token);
        writeServerList(ctx.server, accountId, out);
        tx.commit();
    } catch (const StorageError& e) {
        ctx.server.log(std::string("quick registration: ") + e.what());
        out.fail(kRegisterStorageFailed);
    }
}

// ---- 3 login ----
// Request: string "0"; string "0"; string user name; string password.
// Answer 4, status 0: string qelId (user id); string token; char ModifyNum (1 once the player
//   chose name and password); the server list (see ServerList.h).
// Status 900: the server's storage failed.
// Status 901: unknown user name or wrong password (one answer for both).
constexpr int kLoginStorageFailed = 900;
constexpr int kLoginRefused = 901;

void login(CommandContext& ctx, Request& in, Reply& out) {
    std::string userName = in.readString(kMaxCredential);
    std::string password = in.readString(kMaxCredential);
    if (in.failed()) return;
    try {
        Database& db = ctx.server.db();
        std::optional<AccountRecord> account;
        {
            Transaction tx(db);
            account = findAccountByName(db, userName);
        }
        if (!account || !verifyPassword(account->passwordHash, password)) return out.fail(kLoginRefused);
        Transaction tx(db);
        std::string token = openSession(db, account->id, ctx.server.now(), ctx.server.config().sessionLifetime);
        out.writeString(account->userId);
        out.writeString(token);
        out.writeChar(account->ownPassword ? 1 : 0);
        writeServerList(ctx.server, account->id, out);
        tx.commit();
    } catch (const StorageError& e) {
        ctx.server.log(std::string("login: ") + e.what());
        out.fail(kLoginStorageFailed);
    }
}

// ---- 5 set user name and password ----
// Request: string qelId; string token; string user name; string password.
// Answer 6, status 0: string user name; string password (as stored from now on).
// Status 1: the account already has a name and password of its player's choosing (use 9).
// Status 909: the name (4..16 letters, digits, '_') or the password (6..16 printable characters
//   without spaces) breaks the rules.
// Status 910: the user name is taken.
constexpr int kSettingsRefused = 1;
constexpr int kSettingsBadCredentials = 909;
constexpr int kSettingsNameTaken = 910;

void setUserNameAndPassword(CommandContext& ctx, Request& in, Reply& out) {
    std::string userName = in.readString(kMaxCredential);
    std::string password = in.readString(kMaxCredential);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    {
        Transaction tx(db);
        std::optional<AccountRecord> account = findAccountById(db, ctx.player().accountId);
        if (!account || account->ownPassword) return out.fail(kSettingsRefused);
    }
    if (!validUserName(userName) || !validPassword(password)) return out.fail(kSettingsBadCredentials);
    std::string hash = hashPassword(password, ctx.server.config().passwordHashMemory);
    if (hash.empty()) return out.fail(kSettingsRefused);
    Transaction tx(db);
    std::optional<AccountRecord> account = findAccountById(db, ctx.player().accountId);
    if (!account || account->ownPassword) return out.fail(kSettingsRefused);
    if (userNameTaken(db, userName, account->id)) return out.fail(kSettingsNameTaken);
    setCredentials(db, account->id, userName, hash);
    out.writeString(userName);
    out.writeString(password);
    tx.commit();
}

// ---- 9 change the password ----
// Request: string qelId; string token; string current password; string new password.
// Answer 10, status 0: string user name; string password (the new one).
// Status 1: the current password is wrong.
// Status 909: the new password breaks the rules (6..16 printable characters without spaces).
void changePassword(CommandContext& ctx, Request& in, Reply& out) {
    std::string current = in.readString(kMaxCredential);
    std::string replacement = in.readString(kMaxCredential);
    if (in.failed()) return;
    Database& db = ctx.server.db();
    std::optional<AccountRecord> account;
    {
        Transaction tx(db);
        account = findAccountById(db, ctx.player().accountId);
    }
    if (!account || !verifyPassword(account->passwordHash, current)) return out.fail(kSettingsRefused);
    if (!validPassword(replacement)) return out.fail(kSettingsBadCredentials);
    std::string hash = hashPassword(replacement, ctx.server.config().passwordHashMemory);
    if (hash.empty()) return out.fail(kSettingsRefused);
    Transaction tx(db);
    setPasswordHash(db, account->id, hash);
    out.writeString(account->userName);
    out.writeString(replacement);
    tx.commit();
}

} // namespace

void registerAccountCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Account, 11, SessionFields::kNone, "update check", updateCheck});
    registry.add({Endpoint::Account, 1, SessionFields::kNone, "quick registration", quickRegistration});
    registry.add({Endpoint::Account, 3, SessionFields::kNone, "login", login});
    registry.add({Endpoint::Account, 5, SessionFields::kSession, "set user name and password", setUserNameAndPassword});
    registry.add({Endpoint::Account, 9, SessionFields::kSession, "change password", changePassword});
}

} // namespace kav::server
