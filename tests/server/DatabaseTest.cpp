// The servers' connections: what a transaction leaves behind when the process is killed, when its
// commit fails, and when a statement is left half read; what read transactions beside the writer
// see, and what they refuse.
#include "server/storage/Database.h"

#include "../support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <thread>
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

// Leaves a statement half read inside a transaction of kind `Work`.
template <typename Work>
void readHalfOf(Database& db) {
    Work tx(db);
    Statement q = db.query("SELECT v FROM t ORDER BY v");
    ASSERT_TRUE(q.step());
}

template <typename Work>
class HalfRead : public ::testing::Test {};
using TransactionKinds = ::testing::Types<Transaction, ReadTransaction>;
TYPED_TEST_SUITE(HalfRead, TransactionKinds);

TYPED_TEST(HalfRead, AStatementLeftHalfReadHoldsNoLockAfterItsTransaction) {
    TempFolder folder;
    const std::string path = folder.file("read.sqlite3");
    auto db = Database::open(path);
    db->execScript("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2), (3);");
    readHalfOf<TypeParam>(*db);
    // Another connection (an operator's tool, which waits for locks as such tools do) can write
    // and fold the log back into the file, which it could not while our read was still open. A
    // read connection's idle snapshot is let go within moments of its last read.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 5000);
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO t VALUES (4)", nullptr, nullptr, nullptr), SQLITE_OK);
    int logFrames = -1, folded = -1;
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &folded), SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);
    // Taken again, the statement starts from the first row and sees the new one.
    TypeParam tx(*db);
    Statement q = db->query("SELECT v FROM t ORDER BY v");
    std::vector<int64_t> seen;
    while (q.step()) seen.push_back(q.columnInt(0));
    EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4}));
}

// Two accounts whose sum every write transaction keeps: a reader that saw one account before a
// transfer and the other after it would find another sum.
void createAccounts(Database& db) {
    db.execScript(
        "CREATE TABLE accounts (id INTEGER PRIMARY KEY, amount INTEGER);"
        "INSERT INTO accounts VALUES (1, 1000), (2, 0);");
}

int64_t amountOf(Database& db, int64_t id) {
    Statement q = db.query("SELECT amount FROM accounts WHERE id = ?1");
    q.bind(1, id);
    return q.step() ? q.columnInt(0) : -1;
}

TEST(Database, ReadersOnOtherThreadsSeeEachCommitWholeAndNeverHalfOfOne) {
    TempFolder folder;
    auto db = Database::open(folder.file("transfers.sqlite3"));
    createAccounts(*db);
    constexpr int kTransfers = 300;
    std::atomic<bool> wrong{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            // Each reader goes on until it has seen the last transfer; what it sees never goes back.
            int64_t lastSeen = 0;
            while (lastSeen < kTransfers && !wrong) {
                ReadTransaction tx(*db);
                int64_t first = amountOf(*db, 1);
                int64_t second = amountOf(*db, 2);
                if (first + second != 1000 || second < lastSeen) wrong = true;
                lastSeen = second;
            }
        });
    }
    for (int i = 0; i < kTransfers; ++i) {
        Transaction tx(*db);
        db->query("UPDATE accounts SET amount = amount - 1 WHERE id = 1").run();
        db->query("UPDATE accounts SET amount = amount + 1 WHERE id = 2").run();
        tx.commit();
    }
    for (auto& reader : readers) reader.join();
    EXPECT_FALSE(wrong);
}

TEST(Database, AReadTransactionKeepsTheStateItFirstReadWhileAWriterCommits) {
    TempFolder folder;
    auto db = Database::open(folder.file("snapshot.sqlite3"));
    createAccounts(*db);
    ReadTransaction tx(*db);
    EXPECT_EQ(amountOf(*db, 1), 1000);
    std::thread writer([&] {
        Transaction write(*db);
        db->query("UPDATE accounts SET amount = 0 WHERE id = 1").run();
        db->query("UPDATE accounts SET amount = 1000 WHERE id = 2").run();
        write.commit();
    });
    writer.join();
    EXPECT_EQ(amountOf(*db, 1), 1000);
    EXPECT_EQ(amountOf(*db, 2), 0);
}

TEST(Database, EachReadTransactionSeesEveryCommitThatEndedBeforeItStarted) {
    // Read connections hand their snapshot from one read transaction to the next: a commit in
    // between, by this database or another one of the process on the same file, must end it.
    TempFolder folder;
    const std::string path = folder.file("handed-on.sqlite3");
    auto db = Database::open(path);
    createAccounts(*db);
    auto tool = Database::open(path);
    for (int round = 1; round <= 40; ++round) {
        Database& writer = round % 2 ? *db : *tool;
        std::thread write([&] {
            Transaction tx(writer);
            writer.query("UPDATE accounts SET amount = ?1 WHERE id = 2").bind(1, round).run();
            tx.commit();
        });
        write.join();
        // On this thread and on another, whose reader may be the one this thread used last.
        for (int reader = 0; reader < 2; ++reader) {
            int64_t seen = -1;
            auto read = [&] {
                ReadTransaction tx(*db);
                seen = amountOf(*db, 2);
            };
            if (reader == 0) {
                read();
            } else {
                std::thread other(read);
                other.join();
            }
            ASSERT_EQ(seen, round) << "reader " << reader;
        }
    }
}

TEST(Database, ATableWatchCountsTheCommitsThatChangedItsTable) {
    TempFolder folder;
    auto db = Database::open(folder.file("watch.sqlite3"));
    db->execScript(
        "CREATE TABLE watched (v INTEGER); CREATE TABLE other (v INTEGER);"
        "INSERT INTO watched VALUES (1), (2);");
    {
        // Prepared before the watch: it must still be seen when it empties the table.
        Transaction tx(*db);
        db->query("DELETE FROM watched").run();
    }
    const TableChanges& changes = db->watchChanges("watched");
    struct Case {
        const char* what;
        const char* sql;
        bool commit;
        bool counted; // as a change of the table
    } cases[] = {
        {"an insert, committed", "INSERT INTO watched VALUES (3)", true, true},
        {"an update, rolled back", "UPDATE watched SET v = 9", false, false},
        {"another table, committed", "INSERT INTO other VALUES (1)", true, false},
        {"a delete of every row, committed", "DELETE FROM watched", true, true},
        {"an update of no row, committed", "UPDATE watched SET v = 9 WHERE v = 100", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = changes.anyRow();
        {
            Transaction tx(*db);
            db->query(c.sql).run();
            if (c.commit) tx.commit();
        }
        EXPECT_EQ(changes.anyRow() > before, c.counted);
    }
    EXPECT_EQ(countRows(*db, "SELECT count(*) FROM watched"), 0) << "the delete still deleted every row";
}

TEST(Database, AWriteThroughAReadTransactionIsRefusedAndChangesNothing) {
    TempFolder folder;
    for (const std::string& path : {folder.file("refuse.sqlite3"), std::string(":memory:")}) {
        SCOPED_TRACE(path);
        auto db = Database::open(path);
        createAccounts(*db);
        {
            ReadTransaction tx(*db);
            EXPECT_THROW(db->query("UPDATE accounts SET amount = 0 WHERE id = 1"), StorageError);
            // Nor can it become a writer halfway.
            EXPECT_THROW(Transaction nested(*db), StorageError);
            EXPECT_EQ(amountOf(*db, 1), 1000);
        }
        {
            // Read work inside a write transaction is part of it and sees what it wrote so far.
            Transaction tx(*db);
            db->query("UPDATE accounts SET amount = 7 WHERE id = 1").run();
            ReadTransaction nested(*db);
            EXPECT_EQ(amountOf(*db, 1), 7);
        }
        ReadTransaction tx(*db);
        EXPECT_EQ(amountOf(*db, 1), 1000);
    }
}

} // namespace
} // namespace kav::server::testing
