// A log that cannot be flooded from outside: lines are cut to a bounded length, at most a few are
// written per interval, and the number of those left out is written when the next interval
// begins (or when the limiter goes away).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace kav::server {

class LogLimiter {
public:
    using Clock = std::function<int64_t()>;
    using Sink = std::function<void(std::string_view)>;

    // Writes to `sink` at most `linesPerInterval` lines of at most `maxLineBytes` each per
    // `intervalSeconds` of `clock`. `what` names the lines in the note of those left out.
    LogLimiter(std::string what, int linesPerInterval, int64_t intervalSeconds, size_t maxLineBytes, Clock clock,
               Sink sink);
    // Writes the note of lines left out in the current interval, if any.
    ~LogLimiter();
    LogLimiter(const LogLimiter&) = delete;
    LogLimiter& operator=(const LogLimiter&) = delete;

    // Writes `line` (cut to the bounded length) unless this interval's lines are used up.
    // Safe from any thread.
    void write(std::string_view line);

private:
    void noteSuppressed();

    const std::string what_;
    const int linesPerInterval_;
    const int64_t intervalSeconds_;
    const size_t maxLineBytes_;
    const Clock clock_;
    const Sink sink_;
    std::mutex mutex_;
    int64_t intervalStart_ = INT64_MIN;
    int written_ = 0;
    uint64_t suppressed_ = 0;
};

} // namespace kav::server
