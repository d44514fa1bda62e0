// Bounded, rate-limited log lines.
#include "server/http/LogLimiter.h"

namespace kav::server {

// Passes lines to the sink until the interval's quota is used up, then only counts them until a
// later write or the destructor reports the number. One mutex is held across the clock and sink
// calls too, so neither may call back into the same limiter.
LogLimiter::LogLimiter(std::string what, int linesPerInterval, int64_t intervalSeconds, size_t maxLineBytes,
                       Clock clock, Sink sink)
    : what_(std::move(what)),
      linesPerInterval_(linesPerInterval),
      intervalSeconds_(intervalSeconds),
      maxLineBytes_(maxLineBytes),
      clock_(std::move(clock)),
      sink_(std::move(sink)) {}

LogLimiter::~LogLimiter() {
    std::lock_guard<std::mutex> lock(mutex_);
    noteSuppressed();
}

void LogLimiter::write(std::string_view line) {
    std::lock_guard<std::mutex> lock(mutex_);
    int64_t now = clock_();
    // A clock that steps back also opens a new interval; otherwise lines could stay suppressed
    // until it caught up.
    if (intervalStart_ == INT64_MIN || now >= intervalStart_ + intervalSeconds_ || now < intervalStart_) {
        noteSuppressed();
        intervalStart_ = now;
        written_ = 0;
    }
    if (written_ >= linesPerInterval_) {
        ++suppressed_;
        return;
    }
    ++written_;
    if (line.size() <= maxLineBytes_) {
        sink_(line);
    } else {
        std::string cut(line.substr(0, maxLineBytes_));
        cut += "...";
        sink_(cut);
    }
}

// Callers hold mutex_, as this reads and resets the shared count.
void LogLimiter::noteSuppressed() {
    if (suppressed_ == 0) return;
    sink_(std::to_string(suppressed_) + " more " + what_ + " not logged in the last " +
          std::to_string(intervalSeconds_) + " s");
    suppressed_ = 0;
}

} // namespace kav::server
