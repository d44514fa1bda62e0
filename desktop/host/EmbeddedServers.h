// The stand-in servers run inside the desktop program on loopback, with their data in the user's
// data folder, so that `kav play` works with nothing else running.
#pragma once
#include <memory>
#include <string>

namespace kav::server {
class ServerHost;
}

namespace kav::desktop {

class EmbeddedServers {
public:
    EmbeddedServers();
    // Stops the servers.
    ~EmbeddedServers();
    EmbeddedServers(const EmbeddedServers&) = delete;
    EmbeddedServers& operator=(const EmbeddedServers&) = delete;

    // Starts the three endpoints on free loopback ports, database in `dataDir`. False with `error`.
    bool start(const std::string& dataDir, std::string* error);
    // Stops serving (safe to call more than once).
    void stop();
    // The address clients take as their server address ("" before start).
    std::string accountUrl() const;

private:
    std::unique_ptr<kav::server::ServerHost> host_;
};

} // namespace kav::desktop
