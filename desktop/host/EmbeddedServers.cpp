// Embedded stand-in servers.
#include "desktop/host/EmbeddedServers.h"

#include "server/ServerHost.h"

#include <chrono>

namespace kav::desktop {

EmbeddedServers::EmbeddedServers() = default;

EmbeddedServers::~EmbeddedServers() { stop(); }

bool EmbeddedServers::start(const std::string& dataDir, std::string* error, bool followedClock,
                            bool shortTournaments) {
    kav::server::ServerConfig config;
    config.shortTournaments = shortTournaments;
    if (followedClock) {
        using namespace std::chrono;
        clock_ = std::make_shared<std::atomic<int64_t>>(
            duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
        config.clock = [clock = clock_] { return clock->load(); };
    }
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

void EmbeddedServers::setClock(int64_t secondsSinceEpoch) {
    if (clock_) clock_->store(secondsSinceEpoch);
}

void EmbeddedServers::stop() {
    if (host_) host_->stop();
    host_.reset();
}

std::string EmbeddedServers::accountUrl() const { return host_ ? host_->accountUrl() : std::string(); }

} // namespace kav::desktop
