// `kav server` on free ports over a data folder of its own, in a process of its own: the servers
// that the drivers of a test between players all play against. Its first line of output is the
// account address the drivers are pointed at.
#pragma once
#include <optional>
#include <string>

#include "ChildProcess.h"

namespace e2e {

class StandInServers {
public:
    // Starts the servers and waits (up to 30 s) for the line with their account address.
    explicit StandInServers(const std::string& dataDir);
    // Stops them if stop() was not called (10 s).
    ~StandInServers();
    StandInServers(const StandInServers&) = delete;
    StandInServers& operator=(const StandInServers&) = delete;

    // The process was started.
    bool started() const { return child_.started(); }
    // The account address the servers told, empty if they told none.
    const std::string& accountUrl() const { return url_; }
    // Interrupts the servers and waits up to `seconds` for them to end: their exit code, or nothing.
    std::optional<int> stop(double seconds);

private:
    desktoptest::ChildProcess child_;
    std::string url_;
    bool stopped_ = false;
};

} // namespace e2e
