// The servers' SQLite database in WAL mode: one writer connection whose transactions take turns
// under a lock, and beside it read connections, one per thread reading at the moment, whose
// read transactions each see one committed state and never wait for the writer. Statements are
// prepared once per connection and take their values only through bound parameters. What a
// transaction costs beyond its own statements (BEGIN, COMMIT, the file locks, resetting
// statements) is paid by every request, so it is kept small: a read connection keeps the
// snapshot of its last read transaction and hands it to the next one as long as nothing was
// committed meanwhile (see ReadTransaction).
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kav::server {

// A storage failure (disk full, corrupt file, constraint broken, a write tried in a read
// transaction). Commands answer it with an error.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Connection;
class ReadTransaction;

// When the rows of one table last changed, each time given as the commit count of the commit that
// changed them (see Database::readStamp). Copies of rows kept in memory check it before use.
class TableChanges {
public:
    // The last commit that changed any row of the table.
    uint64_t anyRow() const { return anyRow_.load(); }
    // The last commit that changed the row with this row id, added a row to the table, or changed
    // more of its rows at once than are told apart. Rows share kRowSlots slots: a change to another
    // row may count for this one as well, never the other way round.
    uint64_t row(int64_t rowid) const;
    static constexpr size_t kRowSlots = 4096;

private:
    friend class Database;
    std::atomic<uint64_t> anyRow_{0};
    std::atomic<uint64_t> added_{0};
    std::unique_ptr<std::atomic<uint64_t>[]> rows_; // by slot; only for tables watched row by row
};

// What the snapshot of a read transaction is sure to hold (Database::readStamp).
struct ReadStamp {
    // Every commit of this database counted up to here (the times of TableChanges).
    uint64_t commits = 0;
    // Commits of the other connections of this process that write (to any database) so far:
    // what this database's own watches never hear of.
    uint64_t others = 0;
};

// One prepared statement, reset and cleared each time it is taken from its connection's cache.
class Statement {
public:
    // Bind parameter `index` (1-based, as ?1, ?2 ... in the SQL) to a number, a text, bytes or NULL.
    Statement& bind(int index, int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bindBlob(int index, const std::vector<uint8_t>& bytes);
    Statement& bindNull(int index);
    // Advances to the next row: true while there is a row, false at the end.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // Column `column` (0-based) of the current row as a number, a text or bytes; whether it is NULL.
    int64_t columnInt(int column) const;
    std::string columnText(int column) const;
    std::vector<uint8_t> columnBlob(int column) const;
    bool columnIsNull(int column) const;

private:
    friend class Database;
    Statement(Connection& connection, sqlite3_stmt* stmt) : connection_(connection), stmt_(stmt) {}
    void check(int rc) const;
    Connection& connection_;
    sqlite3_stmt* stmt_;
};

class Database {
public:
    // Opens (creating if needed) the file at `path`, or a private in-memory database for ":memory:".
    // Throws StorageError when the file cannot be opened or switched to WAL.
    static std::unique_ptr<Database> open(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The statement for `sql` on the connection of the transaction open on this thread, prepared
    // once per connection and cached. Only valid inside a Transaction or ReadTransaction; values
    // go in through bind() only, never into the SQL text. Finish with one statement before
    // taking the same SQL again. In a read transaction a statement that would write is refused
    // (StorageError).
    Statement query(std::string_view sql);
    // Runs SQL text without parameters on the writer (schema steps only).
    void execScript(const char* sql);
    // Row id of the last INSERT, rows changed by the last statement (this thread's transaction).
    int64_t lastInsertId() const;
    int changes() const;
    // Whether read transactions run on connections of their own beside the writer. An in-memory
    // database has one connection only: its read transactions take the writer's turn.
    bool readsBesideWriter() const { return !path_.empty(); }
    // Whether a transaction of this database is open on the calling thread.
    bool inTransaction() const { return openFor() != nullptr; }

    // When the rows of `table` last changed (the commits made through this database's writer,
    // not those of other processes), told apart row by row; `rowidColumn` is the table's INTEGER
    // PRIMARY KEY. A statement that would change a row's id in such a table is refused at prepare
    // (the change hook names only the new id). Register before the database is shared between
    // threads.
    const TableChanges& watchRows(const std::string& table, const std::string& rowidColumn);
    // The same, the table as a whole: every row counts as changed when any one is.
    const TableChanges& watchChanges(const std::string& table);
    // For the read transaction open on this thread: what its snapshot is sure to hold. A copy read
    // in a read transaction of stamp S stands for a read in one of stamp R while what it was read
    // from has not changed after min(S.commits, R.commits) and S.others == R.others. Empty outside
    // read transactions and inside a write transaction, where only the database itself is read.
    std::optional<ReadStamp> readStamp() const;

    // How long a snapshot is handed on from one read transaction to the next when nothing was
    // committed meanwhile. It bounds how late a commit by another process is seen.
    static constexpr std::chrono::milliseconds kSnapshotReuse{10};

private:
    friend class Transaction;
    friend class ReadTransaction;

    // A transaction open on some thread: which database, on which connection, whether it may write.
    // Each thread keeps a chain of them, innermost first.
    struct OpenWork {
        const Database* db = nullptr;
        Connection* connection = nullptr;
        bool readOnly = false;
        OpenWork* outer = nullptr;
        ReadStamp stamp; // for read-only work
        // A read transaction whose connection is taken by its first statement (null until then).
        ReadTransaction* reading = nullptr;
    };
    static OpenWork*& openOnThisThread();
    const OpenWork* openFor() const;
    void enter(OpenWork& work);
    void leave(OpenWork& work);

    Database(std::string path, std::unique_ptr<Connection> writer);
    Connection& current() const;
    // A read connection nobody is using, opened when none is left; back to the idle list after.
    std::unique_ptr<Connection> takeReader();
    void returnReader(std::unique_ptr<Connection> reader);
    // Ends the snapshots that read connections nobody is using still hold, taken before
    // `olderThan` (all of them for the maximum), so that the log can be folded back into the file
    // behind them. Called under readersLock_.
    void releaseIdleSnapshotsLocked(std::chrono::steady_clock::time_point olderThan);
    // The thread that ends idle snapshots once they are kSnapshotReuse old.
    void reapIdleSnapshots();

    // Stamps what the writer's transaction changed with `commit`, once it is committed.
    void applyChanges(uint64_t commit);
    // The writer's hooks: rows changed in the transaction under way, its end, its commit.
    static void onRowChange(void* self, int op, const char* database, const char* table, long long row);
    static void onRollback(void* self);
    static int onCommitted(void* self, sqlite3* handle, const char* database, int logPages);
    static int authorize(void* self, int action, const char* a, const char* b, const char* c, const char* d);

    // The file, or empty for an in-memory database.
    const std::string path_;
    std::unique_ptr<Connection> writer_;
    std::mutex writerTurn_;
    std::mutex readersLock_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;

    struct alignas(64) Watch { // apart from what other threads write
        std::string table;
        std::string rowidColumn; // for tables watched row by row
        TableChanges changes;
        // By the writer's transaction under way:
        bool changed = false;
        bool added = false;
        std::vector<int64_t> rows; // changed rows, while there are few enough to tell apart
    };
    Watch& watch(const std::string& table);
    std::vector<std::unique_ptr<Watch>> watches_;
    // This database's commits: even between them, odd while one commits (they take turns).
    std::atomic<uint64_t> commits_{0};
    // This database's share of the process's commit count (each added before the count).
    std::atomic<uint64_t> ownTicks_{0};

    std::condition_variable reaperWake_;
    bool reaperWaits_ = false; // for a snapshot to be left idle (not for its age)
    bool stopping_ = false;
    std::thread reaper_;
};

// Holds the writer for one unit of work: BEGIN IMMEDIATE at construction, ROLLBACK at
// destruction unless commit() was called. Only one runs at a time. Cannot be opened inside
// another transaction of the same database on the same thread (StorageError).
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // Makes the work durable; throws StorageError when the commit fails.
    void commit();

private:
    Database& db_;
    std::unique_lock<std::mutex> turn_;
    Database::OpenWork work_;
    bool open_ = false;
};

// Work that only reads: every statement in it sees the same committed state, as of its first
// read, while writers go on beside it. A statement that would write is refused. Opened inside
// another transaction of the same database on the same thread, it is part of that one.
//
// Starting a snapshot costs file locks and is most of what a small read transaction costs, so a
// read connection keeps its snapshot after the transaction and hands it to the next one on the
// same connection when no transaction of this process has committed since it was taken and it is
// younger than Database::kSnapshotReuse. A read transaction therefore sees every commit of this
// process that ended before it started, as a fresh snapshot would. Idle snapshots are ended
// shortly after, and before the log is folded back. The read connection itself is only taken by
// the transaction's first statement: one that finds all it needs in copies in memory costs none.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    friend class Database;
    // Takes a read connection and its snapshot, at the first statement.
    void start();

    Database& db_;
    std::unique_ptr<Connection> reader_;
    std::unique_lock<std::mutex> turn_; // an in-memory database's writer
    Database::OpenWork work_;
    bool joined_ = false;
    int unwinding_ = 0; // exceptions under way when it started
};

} // namespace kav::server
