/*
 * Runs the server as a child process, from reading its address line to interrupting it.
 */
#include "StandInServers.h"

#include <csignal>

namespace e2e {

StandInServers::StandInServers(const std::string& dataDir)
    : child_({KAV_PROGRAM, "server", "--data", dataDir}, {{"SDL_VIDEODRIVER", "dummy"}}) {
    if (!child_.started()) return;
    if (std::optional<std::string> line = child_.readLine(30)) url_ = *line;
}

StandInServers::~StandInServers() {
    if (!stopped_) stop(10);
}

std::optional<int> StandInServers::stop(double seconds) {
    // Set first, so the destructor skips a second stop even if the wait runs out.
    stopped_ = true;
    if (!child_.started()) return std::nullopt;
    child_.signal(SIGINT);
    return child_.wait(seconds);
}

} // namespace e2e
