// SQLite connections, their statement caches, and the two kinds of transaction.
#include "server/storage/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <unordered_map>

namespace kav::server {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The commits of every database of this process: even between commits, odd while a transaction
// commits. A snapshot taken while it read an even number holds every commit counted up to that
// number; one taken while it was odd is never handed on.
std::atomic<uint64_t> g_commits{0};

// Log pages after which a commit folds the log back into the file, as SQLite's own automatic
// checkpoint does (our commit hook takes its place).
constexpr int kCheckpointPages = 1000;

} // namespace

// ---- Connection ----

// One SQLite connection, used by one thread at a time: its statements, prepared on first use,
// and the ones taken since its last transaction ended.
class Connection {
public:
    explicit Connection(sqlite3* handle) : handle_(handle) {}
    ~Connection() {
        for (auto& entry : cache_) sqlite3_finalize(entry.second);
        for (sqlite3_stmt* own : {begin_, beginImmediate_, commit_, rollback_}) sqlite3_finalize(own);
        sqlite3_close(handle_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static std::unique_ptr<Connection> open(const std::string& path, int flags) {
        // Counting every allocation takes one lock shared by all connections, for figures
        // nobody reads; it must be turned off before the library's first use in the process
        // (afterwards the call is refused and changes nothing).
        static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
        (void)uncounted;
        sqlite3* handle = nullptr;
        if (sqlite3_open_v2(path.c_str(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            std::string message = handle ? sqlite3_errmsg(handle) : "out of memory";
            sqlite3_close(handle);
            throw StorageError("cannot open database " + path + ": " + message);
        }
        auto connection = std::make_unique<Connection>(handle);
        // A reader meets the writer's locks only while the log is being reset or recovered; a
        // writer meets another process's (an operator's tool). Both wait rather than fail.
        sqlite3_busy_timeout(handle, 5000);
        sqlite3_extended_result_codes(handle, 1);
        return connection;
    }

    [[noreturn]] void fail(const char* what) const {
        throw StorageError(std::string("database ") + what + ": " + sqlite3_errmsg(handle_));
    }

    sqlite3_stmt* take(std::string_view sql) {
        auto it = cache_.find(sql);
        sqlite3_stmt* stmt = nullptr;
        if (it == cache_.end()) {
            if (sqlite3_prepare_v3(handle_, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
                SQLITE_OK)
                fail("prepare");
            cache_.emplace(std::string(sql), stmt);
        } else {
            stmt = it->second;
            sqlite3_reset(stmt); // taken before in this transaction
            sqlite3_clear_bindings(stmt);
        }
        taken_.push_back(stmt);
        return stmt;
    }

    // Runs BEGIN, COMMIT or ROLLBACK from a statement prepared on first use; throws
    // StorageError when it fails.
    void runOwn(sqlite3_stmt*& stmt, const char* sql) {
        if (!stmt && sqlite3_prepare_v3(handle_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            fail(sql);
        bool done = sqlite3_step(stmt) == SQLITE_DONE;
        // The message outlives the reset only as a copy.
        std::string message = done ? std::string() : std::string(sqlite3_errmsg(handle_));
        sqlite3_reset(stmt);
        if (!done) throw StorageError(std::string("database ") + sql + ": " + message);
    }
    void begin() { runOwn(begin_, "BEGIN"); }
    void beginImmediate() { runOwn(beginImmediate_, "BEGIN IMMEDIATE"); }
    void commit() { runOwn(commit_, "COMMIT"); }
    void rollback() { runOwn(rollback_, "ROLLBACK"); }

    // Resets the statements taken since the last call: one left mid-iteration would keep its
    // read lock past the transaction.
    void resetTaken() {
        for (sqlite3_stmt* stmt : taken_) sqlite3_reset(stmt);
        taken_.clear();
    }

    sqlite3* handle() const { return handle_; }

    // The snapshot of a read connection, kept from one read transaction to the next.
    bool holdsSnapshot() const { return !sqlite3_get_autocommit(handle_); }
    void endSnapshot() {
        if (holdsSnapshot()) {
            try {
                commit();
            } catch (...) {
                // Nothing was written; ending it any way at all will do.
                try {
                    rollback();
                } catch (...) {}
            }
        }
        snapshotCommits = kNoSnapshot;
    }
    static constexpr uint64_t kNoSnapshot = ~uint64_t(0);
    uint64_t snapshotCommits = kNoSnapshot; // the commit count it was taken at, or kNoSnapshot
    SteadyClock::time_point snapshotAt{};

private:
    // Looked up by the SQL text as the caller has it, without copying it into a key.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    sqlite3* handle_;
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> cache_;
    std::vector<sqlite3_stmt*> taken_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* beginImmediate_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

// ---- Statement ----

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) connection_.fail("bind");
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
    connection_.fail("step");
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

// ---- TableChanges ----

uint64_t TableChanges::row(int64_t rowid) const {
    if (!rows_) return anyRow_.load();
    return std::max(rows_[uint64_t(rowid) % kRowSlots].load(), added_.load());
}

// ---- Database ----

std::unique_ptr<Database> Database::open(const std::string& path) {
    std::unique_ptr<Connection> writer = Connection::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // In-memory and temporary databases have no file name: nothing another connection could open.
    const char* file = sqlite3_db_filename(writer->handle(), "main");
    std::unique_ptr<Database> db(new Database(file ? std::string(file) : std::string(), std::move(writer)));
    {
        // WAL lets a crash at any moment leave the last committed state, and lets readers go on
        // beside the writer; in-memory databases answer "memory", which is just as good for them.
        Statement mode = db->query("PRAGMA journal_mode=WAL");
        std::string journal = mode.step() ? mode.columnText(0) : std::string();
        mode.run();
        db->writer_->resetTaken();
        if (journal != "wal" && journal != "memory") throw StorageError("cannot switch database to WAL: " + journal);
    }
    // In WAL mode NORMAL syncs the log at checkpoints, not at every commit: a killed server
    // still keeps every committed transaction, and a power cut may lose the last few but never
    // leaves the file inconsistent. A sync per commit would cap the servers at the disk's
    // flushes per second, each write request waiting for the one before it.
    db->execScript("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    sqlite3* writerHandle = db->writer_->handle();
    sqlite3_update_hook(writerHandle, &Database::onRowChange, db.get());
    sqlite3_rollback_hook(writerHandle, &Database::onRollback, db.get());
    sqlite3_wal_hook(writerHandle, &Database::onCommitted, db.get());
    sqlite3_set_authorizer(writerHandle, &Database::authorize, db.get());
    if (db->readsBesideWriter()) db->reaper_ = std::thread([raw = db.get()] { raw->reapIdleSnapshots(); });
    return db;
}

Database::Database(std::string path, std::unique_ptr<Connection> writer)
    : path_(std::move(path)), writer_(std::move(writer)) {}

Database::~Database() {
    if (reaper_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(readersLock_);
            stopping_ = true;
        }
        reaperWake_.notify_all();
        reaper_.join();
    }
}

Database::Watch& Database::watch(const std::string& table) {
    for (const auto& watch : watches_)
        if (watch->table == table) return *watch;
    watches_.push_back(std::make_unique<Watch>());
    watches_.back()->table = table;
    // Statements prepared before may empty the table without naming each row (see authorize):
    // setting the authorizer again makes SQLite prepare them afresh.
    sqlite3_set_authorizer(writer_->handle(), &Database::authorize, this);
    return *watches_.back();
}

const TableChanges& Database::watchRows(const std::string& table, const std::string& rowidColumn) {
    Watch& w = watch(table);
    if (!w.changes.rows_) {
        w.changes.rows_ = std::make_unique<std::atomic<uint64_t>[]>(TableChanges::kRowSlots);
        w.rowidColumn = rowidColumn;
        sqlite3_set_authorizer(writer_->handle(), &Database::authorize, this);
    }
    return w.changes;
}

const TableChanges& Database::watchChanges(const std::string& table) { return watch(table).changes; }

std::optional<ReadStamp> Database::readStamp() const {
    const OpenWork* work = openFor();
    if (!work || !work->readOnly) return std::nullopt;
    return work->stamp;
}

void Database::onRowChange(void* self, int op, const char*, const char* table, long long row) {
    for (const auto& watch : static_cast<Database*>(self)->watches_) {
        if (watch->table != table) continue;
        watch->changed = true;
        if (!watch->changes.rows_) continue;
        // A new row may take the place of rows gone without the hook hearing of them (a REPLACE).
        if (op == SQLITE_INSERT || watch->rows.size() >= TableChanges::kRowSlots)
            watch->added = true;
        else
            watch->rows.push_back(row);
    }
}

void Database::onRollback(void* self) {
    for (const auto& watch : static_cast<Database*>(self)->watches_) {
        watch->changed = watch->added = false;
        watch->rows.clear();
    }
}

void Database::applyChanges(uint64_t commit) {
    for (const auto& watch : watches_) {
        if (watch->changed) {
            for (int64_t row : watch->rows) watch->changes.rows_[uint64_t(row) % TableChanges::kRowSlots].store(commit);
            if (watch->added) watch->changes.added_.store(commit);
            watch->changes.anyRow_.store(commit);
        }
        watch->changed = watch->added = false;
        watch->rows.clear();
    }
}

int Database::onCommitted(void* self, sqlite3* handle, const char* database, int logPages) {
    // Called once the commit is in the log, before the statement that committed returns.
    auto* db = static_cast<Database*>(self);
    if (logPages >= kCheckpointPages) {
        // Snapshots left idle would keep the checkpoint from folding back the pages behind them.
        {
            std::lock_guard<std::mutex> lock(db->readersLock_);
            db->releaseIdleSnapshotsLocked(SteadyClock::time_point::max());
        }
        sqlite3_wal_checkpoint_v2(handle, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    return SQLITE_OK;
}

int Database::authorize(void* self, int action, const char* table, const char* column, const char*, const char*) {
    // A DELETE without WHERE empties a table without visiting its rows, and the row hook never
    // hears of it. Refusing that shortcut on a watched table makes SQLite delete row by row.
    if (action == SQLITE_DELETE && table) {
        for (const auto& watch : static_cast<Database*>(self)->watches_)
            if (watch->table == table) return SQLITE_IGNORE;
    }
    // The hook names a row whose id an UPDATE changes by its new id only: the old one would keep
    // its copies. Nothing of ours changes a row id; a statement that would is refused.
    if (action == SQLITE_UPDATE && table && column) {
        for (const auto& watch : static_cast<Database*>(self)->watches_)
            if (watch->table == table && watch->changes.rows_ &&
                (sqlite3_stricmp(column, watch->rowidColumn.c_str()) == 0 || sqlite3_stricmp(column, "rowid") == 0))
                return SQLITE_DENY;
    }
    return SQLITE_OK;
}

Database::OpenWork*& Database::openOnThisThread() {
    thread_local OpenWork* innermost = nullptr;
    return innermost;
}

const Database::OpenWork* Database::openFor() const {
    for (const OpenWork* work = openOnThisThread(); work; work = work->outer)
        if (work->db == this) return work;
    return nullptr;
}

void Database::enter(OpenWork& work) {
    OpenWork*& innermost = openOnThisThread();
    work.outer = innermost;
    innermost = &work;
}

void Database::leave(OpenWork& work) {
    // Transactions end in the reverse order of their start: they live on the stack.
    openOnThisThread() = work.outer;
}

Connection& Database::current() const {
    const OpenWork* work = openFor();
    if (work && !work->connection) work->reading->start();
    return work ? *work->connection : *writer_;
}

Statement Database::query(std::string_view sql) {
    const OpenWork* work = openFor();
    if (work && !work->connection) work->reading->start();
    Connection& connection = work ? *work->connection : *writer_;
    sqlite3_stmt* stmt = connection.take(sql);
    if (work && work->readOnly && !sqlite3_stmt_readonly(stmt))
        throw StorageError("database: a write in a read transaction: " + std::string(sql));
    return Statement(connection, stmt);
}

void Database::execScript(const char* sql) {
    char* message = nullptr;
    // Outside a transaction each statement commits by itself.
    const bool own = !inTransaction();
    if (own) commits_.fetch_add(1);
    ownTicks_.fetch_add(1);
    g_commits.fetch_add(1);
    int rc = sqlite3_exec(writer_->handle(), sql, nullptr, nullptr, &message);
    ownTicks_.fetch_add(1);
    g_commits.fetch_add(1);
    if (own) {
        applyChanges(commits_.load() + 1);
        commits_.fetch_add(1);
    }
    if (rc != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw StorageError("database script: " + text);
    }
}

int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(current().handle()); }

int Database::changes() const { return sqlite3_changes(current().handle()); }

std::unique_ptr<Connection> Database::takeReader() {
    {
        std::lock_guard<std::mutex> lock(readersLock_);
        if (!idleReaders_.empty()) {
            std::unique_ptr<Connection> reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
            return reader;
        }
    }
    // Read-only as well as refused writes: nothing it runs can change the file.
    return Connection::open(path_, SQLITE_OPEN_READONLY);
}

void Database::returnReader(std::unique_ptr<Connection> reader) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(readersLock_);
        wake = reaperWaits_ && reader->holdsSnapshot();
        if (wake) reaperWaits_ = false;
        idleReaders_.push_back(std::move(reader));
    }
    if (wake) reaperWake_.notify_one();
}

void Database::releaseIdleSnapshotsLocked(SteadyClock::time_point olderThan) {
    for (const auto& reader : idleReaders_)
        if (reader->holdsSnapshot() && reader->snapshotAt < olderThan) reader->endSnapshot();
}

void Database::reapIdleSnapshots() {
    std::unique_lock<std::mutex> lock(readersLock_);
    while (!stopping_) {
        // The oldest idle snapshot decides when to look again.
        std::optional<SteadyClock::time_point> oldest;
        for (const auto& reader : idleReaders_)
            if (reader->holdsSnapshot() && (!oldest || reader->snapshotAt < *oldest)) oldest = reader->snapshotAt;
        if (!oldest) {
            reaperWaits_ = true;
            reaperWake_.wait(lock, [&] { return stopping_ || !reaperWaits_; });
            continue;
        }
        reaperWake_.wait_until(lock, *oldest + kSnapshotReuse, [&] { return stopping_; });
        if (stopping_) break;
        releaseIdleSnapshotsLocked(SteadyClock::now() - kSnapshotReuse + std::chrono::milliseconds(1));
    }
}

// ---- Transaction ----

Transaction::Transaction(Database& db) : db_(db) {
    // Waiting for the writer's turn here would wait for ourselves.
    if (db.openFor()) throw StorageError("database: a write transaction inside another transaction");
    turn_ = std::unique_lock<std::mutex>(db.writerTurn_);
    Connection& writer = *db.writer_;
    writer.resetTaken(); // what ran outside a transaction (opening, schema checks)
    writer.beginImmediate();
    work_ = {&db, &writer, false, nullptr, {}, nullptr};
    db.enter(work_);
    open_ = true;
}

Transaction::~Transaction() {
    db_.leave(work_);
    Connection& writer = *db_.writer_;
    if (open_) {
        // A failed rollback leaves nothing to do but report; never throw from here.
        try {
            writer.rollback();
        } catch (...) {}
    }
    writer.resetTaken();
}

void Transaction::commit() {
    // Odd while it commits: a snapshot taken meanwhile may or may not hold this commit.
    db_.commits_.fetch_add(1);
    db_.ownTicks_.fetch_add(1);
    g_commits.fetch_add(1);
    try {
        db_.writer_->commit();
    } catch (...) {
        db_.ownTicks_.fetch_add(1);
        g_commits.fetch_add(1);
        db_.commits_.fetch_add(1);
        throw;
    }
    open_ = false;
    // Before the commit count is even again: a read that starts once it is sees the stamps.
    db_.applyChanges(db_.commits_.load() + 1);
    db_.ownTicks_.fetch_add(1);
    g_commits.fetch_add(1);
    db_.commits_.fetch_add(1);
}

// ---- ReadTransaction ----

ReadTransaction::ReadTransaction(Database& db) : db_(db), unwinding_(std::uncaught_exceptions()) {
    if (db.openFor()) {
        joined_ = true;
        return;
    }
    // Taken before the snapshot is chosen: every commit counted up to here is in it, whether it
    // is taken afresh by the first read or handed on (only while nothing has committed since).
    ReadStamp stamp;
    stamp.commits = db.commits_.load() & ~uint64_t(1);
    const uint64_t commits = g_commits.load();
    stamp.others = commits - db.ownTicks_.load(); // the process's count first: see ownTicks_
    if (db.readsBesideWriter()) {
        // Many read transactions find all they need in copies in memory: the connection and its
        // snapshot are taken by the first statement (Database::query), later than here, so that
        // they too hold every commit counted in the stamp.
        work_ = {&db, nullptr, true, nullptr, stamp, this};
        db.enter(work_);
        return;
    }
    // An in-memory database: its one connection, in the writer's turn.
    turn_ = std::unique_lock<std::mutex>(db.writerTurn_);
    Connection* connection = db.writer_.get();
    connection->resetTaken();
    connection->begin();
    work_ = {&db, connection, true, nullptr, stamp, nullptr};
    db.enter(work_);
}

void ReadTransaction::start() {
    try {
        reader_ = db_.takeReader();
        const uint64_t commits = g_commits.load();
        const SteadyClock::time_point now = SteadyClock::now();
        const bool current = reader_->holdsSnapshot() && reader_->snapshotCommits == commits &&
                             now - reader_->snapshotAt < Database::kSnapshotReuse;
        if (!current) {
            reader_->endSnapshot();
            // Deferred: the snapshot is taken by the first read, and no write lock is ever
            // asked for.
            reader_->begin();
            reader_->snapshotCommits = commits % 2 == 0 ? commits : Connection::kNoSnapshot;
            reader_->snapshotAt = now;
        }
    } catch (...) {
        if (reader_) {
            reader_->endSnapshot();
            db_.returnReader(std::move(reader_));
        }
        throw;
    }
    work_.connection = reader_.get();
}

ReadTransaction::~ReadTransaction() {
    if (joined_) return;
    db_.leave(work_);
    if (!work_.connection) return; // nothing was read
    Connection& connection = *work_.connection;
    // Statements first: one left mid-iteration would keep the snapshot (and the log behind it)
    // past the end of the transaction.
    connection.resetTaken();
    if (reader_) {
        // Kept for the next read transaction, unless this one ended in a failure.
        if (std::uncaught_exceptions() > unwinding_) reader_->endSnapshot();
        db_.returnReader(std::move(reader_));
        return;
    }
    try {
        connection.commit();
    } catch (...) {
        // Nothing was written; ending it any way at all will do.
        try {
            connection.rollback();
        } catch (...) {}
    }
}

} // namespace kav::server
