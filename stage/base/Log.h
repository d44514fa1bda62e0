// The engine's log: debug and error lines with a tag, written to standard error and to an optional
// sink (the headless driver and the tests read lines back through it).
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace stage {

enum class LogPriority { Debug, Error };

// Writes one line as it is (never interpreted as a format).
void logLine(LogPriority priority, std::string_view tag, std::string_view message);
inline void logDebug(std::string_view message) { logLine(LogPriority::Debug, "stage", message); }
inline void logError(std::string_view message) { logLine(LogPriority::Error, "stage", message); }

using LogSink = std::function<void(LogPriority, std::string_view tag, std::string_view message)>;
// Replaces the sink that sees every line (empty: none). Standard error output stays on unless muted.
void setLogSink(LogSink sink);
// Turns the copy to standard error on or off (tests mute it).
void setLogToStderr(bool on);
// Sends that copy to `writer` instead of standard error (the phone's log); empty: standard error.
// The writer runs under the log's lock and must not log itself.
void setLogWriter(LogSink writer);

} // namespace stage
