// A restart over the same data folder keeps every account, character and setting; the schema is
// created by the server and an unknown newer schema is refused without touching the file.
#include "ServerTestSupport.h"

#include "server/storage/Schema.h"

#include <sqlite3.h>

#include <map>

namespace kav::server::testing {
namespace {

// Stops and restarts servers over one data folder and checks what survives, partly through
// ordinary requests and partly by opening the SQLite file directly. Tests that read or edit the
// file stop the servers first, and changes to `config` are made before the next start. Logging in
// with the old name and password is the usual proof that an account was kept or, for the in-memory
// server, lost.
class Persistence : public ServerFixture {};

TEST_F(Persistence, ARestartKeepsAccountsCharactersAndChosenCredentials) {
    Login quick = quickRegister();
    Login chosen = quickRegister();
    createCharacter(quick, "Keeper", 2);
    ASSERT_EQ(send(Target::Account, 5, sessionFields(chosen, {str("chosen_one"), str("pass1234")}))->GetStatus(), 0);

    stopServers();
    startServers();

    int status = -1;
    Login quickAgain = login(quick.userName, quick.password, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(quickAgain.qelId, quick.qelId);
    auto verify = send(Target::Game, 120, registrationFields(quickAgain, {i32(1)}));
    ASSERT_EQ(verify->GetStatus(), 0);
    EXPECT_EQ(verify->GetBuffer()->GetChar(), 1) << "the character is still there";
    // A new account tries the name, so the refusal is about the name and not about already having
    // a character. "keeper" clashes with "Keeper", so a difference in case does not free a name.
    auto sameName =
        send(Target::Game, 121, registrationFields(quickRegister(), {i32(1), str("keeper"), chr(1), i32(1)}));
    EXPECT_EQ(sameName->GetStatus(), 4) << "and still owns its name";

    Login chosenAgain = login("chosen_one", "pass1234", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(chosenAgain.qelId, chosen.qelId);
    EXPECT_EQ(chosenAgain.modifyNum, 1);
}

// The memory cost of each stored hash, in KiB, by user name.
std::map<std::string, std::string> hashCosts(const std::filesystem::path& dataDir) {
    std::map<std::string, std::string> costs;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((dataDir / "kav-server.sqlite3").string().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT user_name, password_hash FROM accounts", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Copied at once, because SQLite's text pointer does not stay valid past the next step.
        std::string hash = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        // The value runs from after "m=" to the next comma, so "m=4096," gives "4096". A hash
        // without "m=" gives an empty string.
        size_t m = hash.find("m=");
        costs[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
            m == std::string::npos ? "" : hash.substr(m + 2, hash.find(',', m) - m - 2);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return costs;
}

// A stored hash names its own memory cost, so it can be checked whatever the configuration says;
// the configured cost applies to newly set passwords. Here `strong` moves to 4096 by changing the
// password and `light` starts there. Both still log in after the switch back, while `fresh` is
// stored at 65536.
TEST_F(Persistence, PasswordsKeepWorkingWhenTheHashCostChanges) {
    Login strong = quickRegister();
    stopServers();
    config.passwordHashMemory = kEmbeddedHashMemory;
    startServers();
    int status = -1;
    Login again = login(strong.userName, strong.password, &status);
    ASSERT_EQ(status, 0) << "a hash made at the strong cost verifies under the light one";
    Login light = quickRegister();
    auto changed = send(Target::Account, 9, sessionFields(again, {str(strong.password), str("lighter1")}));
    ASSERT_EQ(changed->GetStatus(), 0);

    stopServers();
    std::map<std::string, std::string> costs = hashCosts(dataDir);
    EXPECT_EQ(costs[strong.userName], "4096") << "a new password takes the configured cost";
    EXPECT_EQ(costs[light.userName], "4096");
    config.passwordHashMemory = kStrongHashMemory;
    startServers();
    login(strong.userName, "lighter1", &status);
    EXPECT_EQ(status, 0);
    login(light.userName, light.password, &status);
    EXPECT_EQ(status, 0);
    Login fresh = quickRegister();
    stopServers();
    EXPECT_EQ(hashCosts(dataDir)[fresh.userName], "65536");
}

TEST_F(Persistence, TheDatabaseIsInWalModeAtTheLatestSchema) {
    stopServers();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir / "kav-server.sqlite3").string().c_str(), &db), SQLITE_OK);
    auto pragma = [db](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        std::string value =
            sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
        sqlite3_finalize(stmt);
        return value;
    };
    // Write-ahead logging is recorded in the database file itself, so this separate connection
    // sees the mode the server chose.
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma("PRAGMA user_version"), std::to_string(latestSchemaVersion()));
    sqlite3_close(db);
}

TEST_F(Persistence, ANewerSchemaIsRefusedAndLeftAlone) {
    Login who = quickRegister();
    stopServers();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir / "kav-server.sqlite3").string().c_str(), &db), SQLITE_OK);
    std::string bump = "PRAGMA user_version=" + std::to_string(latestSchemaVersion() + 1);
    ASSERT_EQ(sqlite3_exec(db, bump.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    ServerHost newer(config);
    std::string error;
    EXPECT_FALSE(newer.start(&error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;

    ASSERT_EQ(sqlite3_open((dataDir / "kav-server.sqlite3").string().c_str(), &db), SQLITE_OK);
    // Just the version number is put back. Had the refused start damaged the account, the login
    // below would fail.
    std::string restore = "PRAGMA user_version=" + std::to_string(latestSchemaVersion());
    ASSERT_EQ(sqlite3_exec(db, restore.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    startServers();
    int status = -1;
    login(who.userName, who.password, &status);
    EXPECT_EQ(status, 0) << "nothing was lost";
}

TEST_F(Persistence, AnInMemoryServerKeepsNothing) {
    stopServers();
    // An empty folder means an in-memory database, so the account goes with the servers that held
    // it and its login gets status 901.
    config.dataDir.clear();
    startServers();
    Login who = quickRegister();
    stopServers();
    startServers();
    int status = -1;
    login(who.userName, who.password, &status);
    EXPECT_EQ(status, 901);
}

TEST_F(Persistence, APortInUseFailsTheStartCleanly) {
    ServerConfig clash = config;
    // The port is read from the running host, so it is certain to be taken. The second start must
    // report failure, name the port in its error and not count as running.
    clash.accountPort = host->accountPort();
    ServerHost second(clash);
    std::string error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_FALSE(second.running());
    EXPECT_NE(error.find(std::to_string(host->accountPort())), std::string::npos) << error;
    quickRegister(); // the first servers are untouched
}

} // namespace
} // namespace kav::server::testing
