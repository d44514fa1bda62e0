// The servers' SQLite database: one connection opened in WAL mode, prepared statements that take
// their values only through bound parameters, and transactions that hold the connection's lock.
// Every request runs a transaction or two under that lock, so what a transaction costs beyond
// its own statements (parsing BEGIN, resetting statements, syncing the disk) limits the servers.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kav::server {

// A storage failure (disk full, corrupt file, constraint broken). Commands answer it with an error.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Database;

// One prepared statement, reset and cleared each time it is taken from the database's cache.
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
    Statement(Database& db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    void check(int rc) const;
    Database& db_;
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

    // The statement for `sql`, prepared once and cached. Only valid inside a Transaction; values go
    // in through bind() only, never into the SQL text. Finish with one statement before taking
    // the same SQL again.
    Statement query(std::string_view sql);
    // Runs SQL text without parameters (schema steps only).
    void execScript(const char* sql);
    // Row id of the last INSERT.
    int64_t lastInsertId() const;
    // Rows changed by the last statement.
    int changes() const;

private:
    friend class Statement;
    friend class Transaction;
    explicit Database(sqlite3* handle) : handle_(handle) {}
    [[noreturn]] void fail(const char* what) const;
    // Runs BEGIN, COMMIT or ROLLBACK from a statement prepared on first use; throws
    // StorageError when it fails.
    void runOwn(sqlite3_stmt*& stmt, const char* sql);
    // Resets the statements taken since the last call: one left mid-iteration would keep its
    // read lock past the transaction.
    void resetTaken();

    sqlite3* handle_;
    std::mutex mutex_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    std::vector<sqlite3_stmt*> taken_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

// Holds the database for one unit of work: BEGIN IMMEDIATE at construction, ROLLBACK at
// destruction unless commit() was called. Only one transaction runs at a time.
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
    std::unique_lock<std::mutex> lock_;
    bool open_ = false;
};

} // namespace kav::server
