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

    // Starts the three endpoints on free loopback ports, database in `dataDir`. False with `error`.
    // With `followedClock` the servers' time is what setClock last gave (the headless driver's
    // virtual clock), so that contests on a schedule and yields by the hour follow the script.
    // `shortTournaments` plays each martial tournament in five minutes.
    bool start(const std::string& dataDir, std::string* error, bool followedClock = false,
               bool shortTournaments = false);
    // The servers' time from now on (seconds since the epoch); only with a followed clock.
    void setClock(int64_t secondsSinceEpoch);
    // Stops serving (safe to call more than once).
    void stop();
    // The address clients take as their server address ("" before start).
    std::string accountUrl() const;

private:
    std::unique_ptr<ServerModuleHost> host_;
};

} // namespace kav::desktop
