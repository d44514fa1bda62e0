// What every command handler may use: the configuration, the database, the time, the ports the
// endpoints really listen on, the seeds of fights and the log.
#pragma once
#include "server/ServerConfig.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kav::server {

class CharacterCopies;
class Database;
class NoticeCopies;
class SessionCache;
class StorageCopies;

class ServerContext {
public:
    // Opens the database of `config.dataDir` and migrates it. Throws StorageError on failure.
    explicit ServerContext(ServerConfig config);
    ~ServerContext();

    // The configuration the servers were started with.
    const ServerConfig& config() const { return config_; }
    // The database; use it inside a Transaction or a ReadTransaction.
    Database& db() { return *db_; }
    // The sessions requests name, read through memory; use it outside transactions.
    SessionCache& sessions() { return *sessions_; }
    // What requests read most, through memory (the database itself inside write transactions).
    CharacterCopies& characters() { return *characters_; }
    NoticeCopies& notices() { return *notices_; }
    StorageCopies& storages() { return *storages_; }
    // Seconds since the epoch, from the configured clock.
    int64_t now() const;
    // The seed of the next fight: a fixed sequence under a configured seed, random otherwise.
    uint64_t nextFightSeed();
    // Writes one log line.
    void log(std::string_view line) const;

    // The ports the endpoints listen on, set once they are bound (0 before).
    void setPorts(int account, int game, int support);
    // Each endpoint's port (0 before setPorts).
    int accountPort() const { return accountPort_; }
    int gamePort() const { return gamePort_; }
    int supportPort() const { return supportPort_; }
    // The host clients are told to use for the game and support servers, ready to stand in a URL
    // (an IPv6 address comes in brackets).
    std::string advertisedHost() const;

private:
    ServerConfig config_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<SessionCache> sessions_;
    std::unique_ptr<CharacterCopies> characters_;
    std::unique_ptr<NoticeCopies> notices_;
    std::unique_ptr<StorageCopies> storages_;
    uint64_t fightSeedBase_;
    std::atomic<uint64_t> fightCounter_{0};
    std::atomic<int> accountPort_{0}, gamePort_{0}, supportPort_{0};
};

// The database file inside a data folder.
std::string databasePath(const std::string& dataDir);

} // namespace kav::server
