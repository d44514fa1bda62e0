/*
 * Sends each log line to the writer or standard error, then to the sink. One mutex guards the
 * settings and is held during both callbacks, so lines never interleave. A sink that logs would
 * therefore block on its own lock.
 */
#include "stage/base/Log.h"

#include <cstdio>
#include <mutex>

namespace stage {
namespace {
std::mutex g_logMutex;
LogSink g_sink;
LogSink g_writer;
bool g_toStderr = true;
} // namespace

void logLine(LogPriority priority, std::string_view tag, std::string_view message) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_toStderr && g_writer) {
        g_writer(priority, tag, message);
    } else if (g_toStderr) {
        // The views need not end in a null byte, so their lengths are passed explicitly.
        std::fprintf(stderr, "%c/%.*s: %.*s\n", priority == LogPriority::Error ? 'E' : 'D',
                     static_cast<int>(tag.size()), tag.data(), static_cast<int>(message.size()), message.data());
    }
    if (g_sink) g_sink(priority, tag, message);
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_sink = std::move(sink);
}

void setLogWriter(LogSink writer) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_writer = std::move(writer);
}

void setLogToStderr(bool on) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_toStderr = on;
}

} // namespace stage
