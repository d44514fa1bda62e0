// Opening the servers' state.
#include "server/ServerContext.h"

#include "server/accounts/Secrets.h"
#include "server/accounts/SessionCache.h"
#include "server/characters/CharacterCopies.h"
#include "server/fight/FightDice.h"
#include "server/hub/NoticeCopies.h"
#include "server/storage/Database.h"
#include "server/storage/Schema.h"
#include "server/trade/StorageCopies.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sodium.h>
#include <system_error>

namespace kav::server {

// Builds the state that command handlers share and answers for time, fight seeds, log lines and
// the public host name. Construction goes in order: random source, data folder, database, schema,
// then the in-memory copies built on the open database.
std::string databasePath(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "kav-server.sqlite3").string();
}

ServerContext::ServerContext(ServerConfig config) : config_(std::move(config)) {
    // Checked first, so that a failure here leaves no folder or database behind.
    if (!initSecrets()) throw StorageError("the system random generator is not available");
    std::string path = ":memory:";
    if (!config_.dataDir.empty()) {
        std::error_code ec;
        // The error_code form does not throw a filesystem error, so the failure can be raised as
        // StorageError. A folder that already exists is no error.
        std::filesystem::create_directories(config_.dataDir, ec);
        if (ec) throw StorageError("cannot create data folder " + config_.dataDir + ": " + ec.message());
        path = databasePath(config_.dataDir);
    }
    db_ = Database::open(path);
    migrateSchema(*db_);
    sessions_ = std::make_unique<SessionCache>(*db_);
    characters_ = std::make_unique<CharacterCopies>(*db_);
    notices_ = std::make_unique<NoticeCopies>(*db_);
    storages_ = std::make_unique<StorageCopies>(*db_);
    fightSeedBase_ = config_.fightSeed;
    if (fightSeedBase_ == 0) randombytes_buf(&fightSeedBase_, sizeof fightSeedBase_);
}

// Defined here because unique_ptr needs the complete types, which the header only declares.
ServerContext::~ServerContext() = default;

int64_t ServerContext::now() const {
    if (config_.clock) return config_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The atomic counter gives each call its own number, even when several threads ask at once.
uint64_t ServerContext::nextFightSeed() { return fightSeedFor(fightSeedBase_, fightCounter_++); }

void ServerContext::log(std::string_view line) const {
    if (config_.log) {
        config_.log(line);
        return;
    }
    // The length is passed because a string_view need not end in a zero byte.
    std::fprintf(stderr, "kav server: %.*s\n", int(line.size()), line.data());
}

void ServerContext::setPorts(int account, int game, int support) {
    accountPort_ = account;
    gamePort_ = game;
    supportPort_ = support;
}

std::string ServerContext::advertisedHost() const {
    std::string host = config_.advertisedHost;
    if (host.empty()) host = config_.host;
    if (host.empty() || host == "0.0.0.0" || host == "::" || host == "[::]") return "127.0.0.1";
    // Brackets keep the address's colons apart from the port's: "::1" becomes "[::1]", and a
    // bracketed address stays as it is.
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    return host;
}

} // namespace kav::server
