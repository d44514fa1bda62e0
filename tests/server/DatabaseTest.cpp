// The servers' connection: what a transaction leaves behind when the process is killed, when its
// commit fails, and when a statement is left half read.
#include "server/storage/Database.h"

#include "../support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace kav::server::testing {
namespace {

int64_t countRows(Database& db, const char* sql) {
    Transaction tx(db);
    Statement q = db.query(sql);
    return q.step() ? q.columnInt(0) : -1;
}

TEST(Database, AKilledServerKeepsWhatItCommittedAndNothingOfTheTransactionUnderWay) {
    TempFolder folder;
    const std::string path = folder.file("kill.sqlite3");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto db = Database::open(path);
        db->execScript("CREATE TABLE t (v INTEGER)");
        {
            Transaction tx(*db);
            db->query("INSERT INTO t VALUES (?1)").bind(1, 1).run();
            tx.commit();
        }
        Transaction open(*db);
        db->query("INSERT INTO t VALUES (?1)").bind(1, 2).run();
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto db = Database::open(path);
    EXPECT_EQ(countRows(*db, "SELECT count(*) FROM t WHERE v = 1"), 1);
    EXPECT_EQ(countRows(*db, "SELECT count(*) FROM t WHERE v = 2"), 0);
}

TEST(Database, AFailedCommitChangesNothingAndTheNextTransactionsWork) {
    TempFolder folder;
    auto db = Database::open(folder.file("commit.sqlite3"));
    db->execScript(
        "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
        "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);");
    for (int round = 0; round < 2; ++round) {
        Transaction tx(*db);
        db->query("INSERT INTO child VALUES (?1)").bind(1, 7).run(); // checked only at the commit
        EXPECT_THROW(tx.commit(), StorageError);
    }
    EXPECT_EQ(countRows(*db, "SELECT count(*) FROM child"), 0);
    {
        Transaction tx(*db);
        db->query("INSERT INTO parent VALUES (?1)").bind(1, 7).run();
        db->query("INSERT INTO child VALUES (?1)").bind(1, 7).run();
        tx.commit();
    }
    EXPECT_EQ(countRows(*db, "SELECT count(*) FROM child"), 1);
}

TEST(Database, AStatementLeftHalfReadHoldsNoLockAfterItsTransaction) {
    TempFolder folder;
    const std::string path = folder.file("read.sqlite3");
    auto db = Database::open(path);
    db->execScript("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2), (3);");
    {
        Transaction tx(*db);
        Statement q = db->query("SELECT v FROM t ORDER BY v");
        ASSERT_TRUE(q.step());
    }
    // Another connection (an operator's tool) can write and fold the log back into the file,
    // which it could not while our read was still open.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO t VALUES (4)", nullptr, nullptr, nullptr), SQLITE_OK);
    int logFrames = -1, folded = -1;
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &folded), SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
    // Taken again, the statement starts from the first row and sees the new one.
    Transaction tx(*db);
    Statement q = db->query("SELECT v FROM t ORDER BY v");
    std::vector<int64_t> seen;
    while (q.step()) seen.push_back(q.columnInt(0));
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4}));
}

} // namespace
} // namespace kav::server::testing
