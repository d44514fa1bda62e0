// SQLite connection, statement cache and transactions.
#include "server/storage/Database.h"

#include <sqlite3.h>

namespace kav::server {

// ---- Statement ----

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) db_.fail("bind");
}

Statement& Statement::bind(int index, int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bindBlob(int index, const std::vector<uint8_t>& bytes) {
    // A zero-length blob must still be a blob, not NULL: pass a valid pointer.
    static const uint8_t empty = 0;
    check(sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &empty : bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index) {
    check(sqlite3_bind_null(stmt_, index));
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.fail("step");
}

void Statement::run() {
    while (step()) {}
}

int64_t Statement::columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::columnText(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    int n = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(n)) : std::string();
}

std::vector<uint8_t> Statement::columnBlob(int column) const {
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
    int n = sqlite3_column_bytes(stmt_, column);
    return bytes ? std::vector<uint8_t>(bytes, bytes + n) : std::vector<uint8_t>();
}

bool Statement::columnIsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// ---- Database ----

std::unique_ptr<Database> Database::open(const std::string& path) {
    sqlite3* handle = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        std::string message = handle ? sqlite3_errmsg(handle) : "out of memory";
        sqlite3_close(handle);
        throw StorageError("cannot open database " + path + ": " + message);
    }
    std::unique_ptr<Database> db(new Database(handle));
    sqlite3_busy_timeout(handle, 5000);
    sqlite3_extended_result_codes(handle, 1);
    {
        // WAL lets a crash at any moment leave the last committed state; in-memory databases
        // answer "memory", which is just as good for them.
        Statement mode = db->query("PRAGMA journal_mode=WAL");
        std::string journal = mode.step() ? mode.columnText(0) : std::string();
        mode.run();
        if (journal != "wal" && journal != "memory") throw StorageError("cannot switch database to WAL: " + journal);
    }
    // In WAL mode NORMAL syncs the log at checkpoints, not at every commit: a killed server
    // still keeps every committed transaction, and a power cut may lose the last few but never
    // leaves the file inconsistent. A sync per commit would cap the servers at the disk's
    // flushes per second, each write request waiting for the one before it.
    db->execScript("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    return db;
}

Database::~Database() {
    for (auto& entry : cache_) sqlite3_finalize(entry.second);
    for (sqlite3_stmt* own : {begin_, commit_, rollback_}) sqlite3_finalize(own);
    sqlite3_close(handle_);
}

void Database::fail(const char* what) const {
    throw StorageError(std::string("database ") + what + ": " + sqlite3_errmsg(handle_));
}

Statement Database::query(std::string_view sql) {
    std::string key(sql);
    auto it = cache_.find(key);
    sqlite3_stmt* stmt = nullptr;
    if (it == cache_.end()) {
        if (sqlite3_prepare_v2(handle_, key.c_str(), int(key.size()), &stmt, nullptr) != SQLITE_OK) fail("prepare");
        cache_.emplace(std::move(key), stmt);
    } else {
        stmt = it->second;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    taken_.push_back(stmt);
    return Statement(*this, stmt);
}

void Database::runOwn(sqlite3_stmt*& stmt, const char* sql) {
    if (!stmt && sqlite3_prepare_v2(handle_, sql, -1, &stmt, nullptr) != SQLITE_OK) fail(sql);
    bool done = sqlite3_step(stmt) == SQLITE_DONE;
    // The message outlives the reset only as a copy.
    std::string message = done ? std::string() : std::string(sqlite3_errmsg(handle_));
    sqlite3_reset(stmt);
    if (!done) throw StorageError(std::string("database ") + sql + ": " + message);
}

void Database::resetTaken() {
    for (sqlite3_stmt* stmt : taken_) sqlite3_reset(stmt);
    taken_.clear();
}

void Database::execScript(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(handle_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw StorageError("database script: " + text);
    }
}

int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(handle_); }

int Database::changes() const { return sqlite3_changes(handle_); }

// ---- Transaction ----

Transaction::Transaction(Database& db) : db_(db), lock_(db.mutex_) {
    db_.resetTaken(); // what ran outside a transaction (opening, schema checks)
    db_.runOwn(db_.begin_, "BEGIN IMMEDIATE");
    open_ = true;
}

Transaction::~Transaction() {
    if (open_) {
        // A failed rollback leaves nothing to do but report; never throw from here.
        try {
            db_.runOwn(db_.rollback_, "ROLLBACK");
        } catch (...) {}
    }
    db_.resetTaken();
}

void Transaction::commit() {
    db_.runOwn(db_.commit_, "COMMIT");
    open_ = false;
}

} // namespace kav::server
