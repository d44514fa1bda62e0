// Embedded stand-in servers, from the servers' module.
#include "desktop/host/EmbeddedServers.h"

#include "desktop/host/ServerModule.h"
#include "server/ServerHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kav::desktop {

// Runs the servers' three endpoints and lets their ports be fixed beforehand. reservePorts binds
// three sockets and notes their numbers, from which accountUrl can already build the address;
// start then passes the numbers to a host made by the server module. Nothing here takes a lock, so
// when another thread calls start, reservePorts must have finished first.
EmbeddedServers::EmbeddedServers() = default;

EmbeddedServers::~EmbeddedServers() {
    stop();
    releasePorts();
}

bool EmbeddedServers::reservePorts(std::string* error) {
    releasePorts();
    for (int i = 0; i < 3; ++i) {
        // A bound socket that does not listen holds its port: the kernel hands it to nobody else,
        // while the endpoint (which also reuses addresses) may still bind and listen on it.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in `address` is still 0, so bind picks a free one and getsockname writes its
        // number back for ports_.
        if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
            bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            // The error text is built before close, which could change errno.
            if (error) *error = std::string("cannot reserve a loopback port: ") + std::strerror(errno);
            if (fd >= 0) close(fd);
            releasePorts();
            return false;
        }
        holders_[i] = fd;
        ports_[i] = ntohs(address.sin_port);
    }
    return true;
}

void EmbeddedServers::releasePorts() {
    for (int& fd : holders_) {
        if (fd >= 0) close(fd);
        // Marked as closed, so that a repeated release cannot close an unrelated file that has
        // since been given the same number.
        fd = -1;
    }
}

bool EmbeddedServers::start(const std::string& dataDir, std::string* error, bool followedClock, bool shortTournaments) {
    const ServerModule* module = serverModule(error);
    if (!module) return false;
    host_.reset(module->makeHost());
    EmbeddedServerSettings settings;
    settings.dataDir = dataDir;
    settings.followedClock = followedClock;
    settings.shortTournaments = shortTournaments;
    // Without a reservation these ports are 0, which leaves the choice to the host.
    settings.accountPort = ports_[0];
    settings.gamePort = ports_[1];
    settings.supportPort = ports_[2];
    const bool started = host_->start(settings, error);
    // Listening now (or failed): the holders have done their part.
    releasePorts();
    if (!started) {
        host_.reset();
        return false;
    }
    return true;
}

void EmbeddedServers::setClock(int64_t secondsSinceEpoch) {
    if (host_) host_->setClock(secondsSinceEpoch);
}

void EmbeddedServers::stop() {
    if (host_) host_->stop();
    host_.reset();
}

std::string EmbeddedServers::accountUrl() const {
    // A running host is asked first: without a reservation ports_[0] is 0 and only the host knows
    // its port.
    if (host_) return host_->accountUrl();
    if (ports_[0] == 0) return {};
    return "http://127.0.0.1:" + std::to_string(ports_[0]) + kav::server::kAccountPath;
}

} // namespace kav::desktop
