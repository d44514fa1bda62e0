// Log capture for the driver.
#include "desktop/driver/LogCapture.h"

#include <iterator>
#include <memory>

#include "stage/base/Log.h"

namespace kav::desktop {

// A log that nobody reads for a long run must not grow without end: the oldest lines go first.
static constexpr size_t kMaxKeptLines = 100000;

LogCapture::LogCapture() : shared_(std::make_shared<Shared>()) {
    std::shared_ptr<Shared> shared = shared_;
    // Runs under the log's own lock: it must not log.
    stage::setLogSink([shared](stage::LogPriority priority, std::string_view tag, std::string_view message) {
        std::string line;
        line.reserve(tag.size() + message.size() + 4);
        line += priority == stage::LogPriority::Error ? "E/" : "D/";
        line += tag;
        line += ": ";
        line += message;
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->lines.size() >= kMaxKeptLines) shared->lines.pop_front();
        shared->lines.push_back(std::move(line));
    });
}

LogCapture::~LogCapture() { stage::setLogSink({}); }

std::vector<std::string> LogCapture::takeLines() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    std::vector<std::string> out(std::make_move_iterator(shared_->lines.begin()),
                                 std::make_move_iterator(shared_->lines.end()));
    shared_->lines.clear();
    return out;
}

} // namespace kav::desktop
