// Keeps every engine log line from the moment it is made until read back by the driver's `log`.
// Lines may come from any thread (the HTTP worker, the servers).
#pragma once
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kav::desktop {

class LogCapture {
public:
    // Installs itself as the engine's log sink.
    LogCapture();
    // Removes the sink.
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines since the last take ("D/tag: message" or "E/tag: message"), oldest first; forgets them.
    std::vector<std::string> takeLines();

private:
    struct Shared {
        std::mutex mutex;
        std::deque<std::string> lines;
    };
    std::shared_ptr<Shared> shared_;
};

} // namespace kav::desktop
