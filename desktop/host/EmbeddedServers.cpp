// Embedded stand-in servers, from the servers' module.
#include "desktop/host/EmbeddedServers.h"

#include "desktop/host/ServerModule.h"

namespace kav::desktop {

EmbeddedServers::EmbeddedServers() = default;

EmbeddedServers::~EmbeddedServers() { stop(); }

bool EmbeddedServers::start(const std::string& dataDir, std::string* error, bool followedClock,
                            bool shortTournaments) {
    const ServerModule* module = serverModule(error);
    if (!module) return false;
    host_.reset(module->makeHost());
    EmbeddedServerSettings settings;
    settings.dataDir = dataDir;
    settings.followedClock = followedClock;
    settings.shortTournaments = shortTournaments;
    if (!host_->start(settings, error)) {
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

std::string EmbeddedServers::accountUrl() const { return host_ ? host_->accountUrl() : std::string(); }

} // namespace kav::desktop
