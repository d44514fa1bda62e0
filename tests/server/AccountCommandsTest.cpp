// The account server's commands over loopback HTTP, read back with the client's packet code.
#include "ServerTestSupport.h"

#include "server/ServerContext.h"
#include "server/ServerCore.h"

#include <sqlite3.h>

#include <cctype>
#include <fstream>
#include <iterator>

namespace kav::server::testing {
namespace {

// Drives the account server through its packet commands and checks the answers, their statuses and
// what later logins then see. Each test gets its account from quickRegister or a registration
// request, sends a command through the fixture and reads the answer's fields in wire order. Where
// a test checks the answer's command it is the request's plus one, such as 5 answered by 6, and
// status 0 means success. After a change or a refusal, a new login shows which credentials really
// hold.
class AccountCommands : public ServerFixture {};

TEST_F(AccountCommands, UpdateCheckAnswersTheConfiguredNewestVersion) {
    // The settings are changed while the servers are down, so the run that answers is one started
    // with them.
    stopServers();
    config.newestVersion = 7;
    config.updateUrl = "https://example.invalid/kav.apk";
    config.updateNote = "New fights inside";
    startServers();
    auto answer = send(Target::Account, 11, {str("0"), str("0"), str("channel-1")});
    EXPECT_EQ(answer->GetCommand(), 12);
    EXPECT_EQ(answer->GetStatus(), 0);
    ReadBuffer& in = *answer->GetBuffer();
    EXPECT_EQ(in.GetInt(), 7);
    EXPECT_EQ(in.GetString(), "https://example.invalid/kav.apk");
    EXPECT_EQ(in.GetString(), "New fights inside");
    // Nothing may follow the three fields, so an extra field in the answer fails here.
    EXPECT_EQ(in.GetRemaining(), 0u);
}

TEST_F(AccountCommands, QuickRegistrationGivesAWorkingAccountAndThisServer) {
    auto answer = send(Target::Account, 1, {str("0"), str("0"), str("channel-1")});
    ASSERT_EQ(answer->GetCommand(), 2);
    ASSERT_EQ(answer->GetStatus(), 0);
    ReadBuffer& in = *answer->GetBuffer();
    // Declarators in one declaration are initialised left to right, so these four reads follow the
    // wire order. As arguments of a single call their order would not be fixed.
    std::string qelId = in.GetString(), userName = in.GetString(), password = in.GetString(), token = in.GetString();
    ServerList list = readServerList(in);
    EXPECT_EQ(in.GetRemaining(), 0u);

    EXPECT_EQ(qelId.size(), 9u);
    EXPECT_EQ(token.size(), 32u);
    EXPECT_GE(password.size(), 6u);
    EXPECT_LE(userName.size(), 16u);
    EXPECT_EQ(list.last.id, 0) << "a new account has played nowhere";
    // An ASSERT, because the lines below index the first entry.
    ASSERT_EQ(list.servers.size(), 1u);
    EXPECT_EQ(list.servers[0].id, 1);
    EXPECT_EQ(list.servers[0].ip, "127.0.0.1");
    EXPECT_EQ(list.servers[0].port, host->gamePort());

    // Starts at -1, which is none of the statuses expected here, so a value left unset cannot pass
    // for success.
    int status = -1;
    Login again = login(userName, password, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(again.qelId, qelId);
    EXPECT_NE(again.token, token) << "every login issues a fresh token";
    // The count is 0 for generated credentials and becomes 1 once command 5 has replaced them.
    EXPECT_EQ(again.modifyNum, 0);
}

TEST_F(AccountCommands, TwoRegistrationsGetDifferentIdsNamesAndTokens) {
    Login a = quickRegister(), b = quickRegister();
    EXPECT_NE(a.qelId, b.qelId);
    EXPECT_NE(a.userName, b.userName);
    EXPECT_NE(a.token, b.token);
    EXPECT_NE(a.password, b.password);
}

TEST_F(AccountCommands, LoginNamesIgnoreCase) {
    Login who = quickRegister();
    std::string upper = who.userName;
    // The cast matters because toupper is undefined for negative values, which a plain char may
    // hold.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    int status = -1;
    Login again = login(upper, who.password, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(again.qelId, who.qelId);
}

// A wrong password, an unknown name and empty fields share one status, so the status does not tell
// a client whether the name exists.
TEST_F(AccountCommands, LoginRefusalsAnswer901) {
    Login who = quickRegister();
    struct Case {
        const char* what;
        std::string name, password;
    } cases[] = {
        {"wrong password", who.userName, who.password + "x"},
        {"unknown name", "nobody_here", who.password},
        {"empty fields", "", ""},
    };
    for (const Case& c : cases) {
        int status = -1;
        login(c.name, c.password, &status);
        EXPECT_EQ(status, 901) << c.what;
    }
}

TEST_F(AccountCommands, LoginAfterCharacterCreationNamesTheLastServer) {
    Login who = quickRegister();
    // Creating the character is what changes the last server from id 0, as after registration, to
    // id 1.
    createCharacter(who, "Lastsrv");
    auto answer = send(Target::Account, 3, {str("0"), str("0"), str(who.userName), str(who.password)});
    ASSERT_EQ(answer->GetStatus(), 0);
    ReadBuffer& in = *answer->GetBuffer();
    // Two strings and a char come before the server list in a login answer and have to be consumed
    // first. A registration answer has four strings there, so the two cannot be read by the same
    // steps.
    in.GetString();
    in.GetString();
    in.GetChar();
    ServerList list = readServerList(in);
    EXPECT_EQ(list.last.id, 1);
    EXPECT_EQ(list.last.port, host->gamePort());
    EXPECT_EQ(list.servers.size(), 1u);
}

TEST_F(AccountCommands, SetNameAndPasswordOnceThenLoginWithThem) {
    Login who = quickRegister();
    auto answer = send(Target::Account, 5, sessionFields(who, {str("my_name"), str("secret77")}));
    ASSERT_EQ(answer->GetCommand(), 6);
    ASSERT_EQ(answer->GetStatus(), 0);
    ReadBuffer& in = *answer->GetBuffer();
    EXPECT_EQ(in.GetString(), "my_name");
    EXPECT_EQ(in.GetString(), "secret77");

    int status = -1;
    login(who.userName, who.password, &status);
    EXPECT_EQ(status, 901) << "the generated credentials are gone";
    Login mine = login("my_name", "secret77", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(mine.qelId, who.qelId);
    EXPECT_EQ(mine.modifyNum, 1);

    // Uses the session of the newest login and values of a shape that was accepted before, so
    // status 1 can only come from the second attempt at choosing.
    auto twice = send(Target::Account, 5, sessionFields(mine, {str("other_name"), str("secret88")}));
    EXPECT_EQ(twice->GetStatus(), 1) << "the name and password are chosen once; 9 changes the password";
}

TEST_F(AccountCommands, SetNameAndPasswordRefusals) {
    Login taken = quickRegister();
    // Registered in mixed case so that the last row, in lower case, shows that names are compared
    // without regard to case.
    ASSERT_EQ(send(Target::Account, 5, sessionFields(taken, {str("Taken_Name"), str("secret77")}))->GetStatus(), 0);
    // Each row spoils one thing. Status 909 is for a name or password of the wrong shape, such as
    // 3 or 17 characters or one with a space, and 910 is for a well-formed name that is in use.
    struct Case {
        const char* what;
        std::string name, password;
        int status;
    } cases[] = {
        {"name too short", "abc", "secret77", 909},
        {"name too long", "abcdefghijklmnopq", "secret77", 909},
        {"name with a space", "my name", "secret77", 909},
        {"password too short", "good_name", "abc", 909},
        {"password with a space", "good_name", "abc def1", 909},
        {"password too long", "good_name", "12345678901234567", 909},
        {"name taken (other case)", "taken_name", "secret77", 910},
    };
    for (const Case& c : cases) {
        // A fresh account for each row, so no row depends on what an earlier one did to its
        // account.
        Login who = quickRegister();
        auto answer = send(Target::Account, 5, sessionFields(who, {str(c.name), str(c.password)}));
        EXPECT_EQ(answer->GetCommand(), 6) << c.what;
        EXPECT_EQ(answer->GetStatus(), c.status) << c.what;
        // A refusal is a bare header; a client must look at the status before it reads any field.
        EXPECT_EQ(answer->GetBuffer()->GetRemaining(), 0u) << c.what;
        int status = -1;
        login(who.userName, who.password, &status);
        EXPECT_EQ(status, 0) << c.what << ": a refused change keeps the old credentials";
    }
}

TEST_F(AccountCommands, ChangePassword) {
    Login who = quickRegister();
    // The fields are the current password and then the new one. The account comes straight from
    // registration, so a name need not have been chosen with command 5 first.
    auto answer = send(Target::Account, 9, sessionFields(who, {str(who.password), str("newpass1")}));
    ASSERT_EQ(answer->GetCommand(), 10);
    ASSERT_EQ(answer->GetStatus(), 0);
    ReadBuffer& in = *answer->GetBuffer();
    // The name comes back unchanged beside the new password, the same two fields that command 5
    // answers with.
    EXPECT_EQ(in.GetString(), who.userName);
    EXPECT_EQ(in.GetString(), "newpass1");
    int status = -1;
    login(who.userName, "newpass1", &status);
    EXPECT_EQ(status, 0);
}

TEST_F(AccountCommands, ChangePasswordRefusals) {
    // The control byte's literal is split in two because a hex escape takes in every hex digit
    // that follows, and d, e and f are such digits. The joined text has 8 characters, so its
    // length is not what gets it refused.
    struct Case {
        const char* what;
        bool rightCurrent;
        std::string replacement;
        int status;
    } cases[] = {
        {"wrong current password", false, "newpass1", 1},
        {"new password too short", true, "abc", 909},
        {"new password with control byte", true,
         "abc\x01"
         "defg",
         909},
    };
    for (const Case& c : cases) {
        Login who = quickRegister();
        // Adding a character guarantees a wrong password whatever was generated. The rows about
        // the new password send the right one, so that 909 is not hidden behind status 1.
        std::string current = c.rightCurrent ? who.password : who.password + "!";
        auto answer = send(Target::Account, 9, sessionFields(who, {str(current), str(c.replacement)}));
        EXPECT_EQ(answer->GetCommand(), 10) << c.what;
        EXPECT_EQ(answer->GetStatus(), c.status) << c.what;
        int status = -1;
        login(who.userName, who.password, &status);
        EXPECT_EQ(status, 0) << c.what;
    }
}

TEST_F(AccountCommands, PasswordsAndTokensAreNeverStoredOrLoggedInClear) {
    Login who = quickRegister();
    ASSERT_EQ(send(Target::Account, 5, sessionFields(who, {str("clear_check"), str("Visible99")}))->GetStatus(), 0);
    Login mine = login("clear_check", "Visible99");
    // Stopped before the search, so no running server changes the files or the log while they are
    // read.
    stopServers();
    // SQLite can keep recent writes in the -wal file before they reach the main one, so both are
    // searched. A clean close may remove it; the stream then fails to open and bytes is empty.
    for (const char* file : {"kav-server.sqlite3", "kav-server.sqlite3-wal"}) {
        std::ifstream in(dataDir / file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find("Visible99"), std::string::npos) << file;
        EXPECT_EQ(bytes.find(who.password), std::string::npos) << file;
        EXPECT_EQ(bytes.find(mine.token), std::string::npos) << file;
    }
    for (const std::string& line : logLines) {
        EXPECT_EQ(line.find("Visible99"), std::string::npos) << line;
        EXPECT_EQ(line.find(mine.token), std::string::npos) << line;
    }
}

// Breaks the storage under a running server by dropping a table from a second connection.
void dropTable(const std::filesystem::path& dataDir, const char* table) {
    sqlite3* db = nullptr;
    // ASSERT_EQ needs a function returning void, and it leaves only this helper, not the test that
    // called it.
    ASSERT_EQ(sqlite3_open((dataDir / "kav-server.sqlite3").string().c_str(), &db), SQLITE_OK);
    // The server has the same database open, so the drop waits up to 5000 ms for a lock instead of
    // failing at once as busy.
    sqlite3_busy_timeout(db, 5000);
    // Table names cannot be bound as SQL parameters, so the name is joined into the text; it has
    // to be a plain identifier.
    std::string sql = std::string("DROP TABLE ") + table;
    // An EXPECT rather than an ASSERT, so the connection is closed even when the drop fails.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(AccountCommands, StorageFailuresAnswerTheServerBusyStatuses) {
    // Registered before the table goes, so the login below carries valid credentials and its 900
    // is not the 901 of a refusal.
    Login who = quickRegister();
    dropTable(dataDir, "sessions");
    // The same broken table shows up differently by command: registration answers status 2, login
    // 900. Both still send a proper answer packet.
    auto registration = send(Target::Account, 1, {str("0"), str("0"), str("c")});
    EXPECT_EQ(registration->GetCommand(), 2);
    EXPECT_EQ(registration->GetStatus(), 2);
    int status = -1;
    login(who.userName, who.password, &status);
    EXPECT_EQ(status, 900);
    auto update = send(Target::Account, 11, {str("0"), str("0"), str("c")});
    EXPECT_EQ(update->GetCommand(), 12) << "the servers keep answering";
}

} // namespace
} // namespace kav::server::testing
