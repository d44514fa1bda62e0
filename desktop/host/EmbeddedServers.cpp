// Embedded stand-in servers.
#include "desktop/host/EmbeddedServers.h"

#include "server/ServerHost.h"

namespace kav::desktop {

EmbeddedServers::EmbeddedServers() = default;

EmbeddedServers::~EmbeddedServers() { stop(); }

bool EmbeddedServers::start(const std::string& dataDir, std::string* error) {
    kav::server::ServerConfig config;
    config.dataDir = dataDir;
    config.host = "127.0.0.1";
    // One player on loopback: a light hash keeps the client's memory low.
    config.passwordHashMemory = kav::server::kEmbeddedHashMemory;
    host_ = std::make_unique<kav::server::ServerHost>(std::move(config));
    if (!host_->start(error)) {
        host_.reset();
        return false;
    }
    return true;
}

void EmbeddedServers::stop() {
    if (host_) host_->stop();
    host_.reset();
}

std::string EmbeddedServers::accountUrl() const { return host_ ? host_->accountUrl() : std::string(); }

} // namespace kav::desktop
