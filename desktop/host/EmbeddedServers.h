// The stand-in servers run inside the desktop program on loopback, with their data in the user's
// data folder, so that `kav play` works with nothing else running.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace kav::desktop {

class ServerModuleHost;

class EmbeddedServers {
public:
    EmbeddedServers();
    // Stops the servers.
    ~EmbeddedServers();
    EmbeddedServers(const EmbeddedServers&) = delete;
    EmbeddedServers& operator=(const EmbeddedServers&) = delete;

    // Takes three free loopback ports for the endpoints and holds them until start() has its
    // listeners on them (nobody else can take them meanwhile), so that the servers' address is
    // known before they are started. False with `error`.
    bool reservePorts(std::string* error);
    // The address clients take as their server address: known once the ports are reserved or the
    // servers started ("" before).
    std::string accountUrl() const;

    // Starts the three endpoints (on the reserved ports, else on free ones), database in
    // `dataDir`. False with `error`; may run on another thread than the one that reserved.
    // With `followedClock` the servers' time is what setClock last gave (the headless driver's
    // virtual clock), so that contests on a schedule and yields by the hour follow the script.
    // `shortTournaments` plays each martial tournament in five minutes.
    bool start(const std::string& dataDir, std::string* error, bool followedClock = false,
               bool shortTournaments = false);
    // The servers' time from now on (seconds since the epoch); only with a followed clock.
    void setClock(int64_t secondsSinceEpoch);
    // Stops serving (safe to call more than once).
    void stop();

private:
    void releasePorts();

    std::unique_ptr<ServerModuleHost> host_;
    // Reserved ports (account, game, support) and the sockets holding them (-1: none).
    int ports_[3] = {0, 0, 0};
    int holders_[3] = {-1, -1, -1};
};

} // namespace kav::desktop
