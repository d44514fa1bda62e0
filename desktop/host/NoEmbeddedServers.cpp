// Embedded servers in a build without the stand-in servers: starting them fails clearly.
#include "desktop/host/EmbeddedServers.h"

#include "desktop/host/ServerModule.h"

namespace kav::desktop {

EmbeddedServers::EmbeddedServers() = default;
EmbeddedServers::~EmbeddedServers() = default;

bool EmbeddedServers::reservePorts(std::string* error) {
    if (error) *error = "this build has no stand-in servers (use --account-url)";
    return false;
}

void EmbeddedServers::releasePorts() {}

bool EmbeddedServers::start(const std::string&, std::string* error, bool, bool) {
    if (error) *error = "this build has no stand-in servers (use --account-url)";
    return false;
}

void EmbeddedServers::setClock(int64_t) {}

void EmbeddedServers::stop() {}

std::string EmbeddedServers::accountUrl() const { return {}; }

} // namespace kav::desktop
