// How much of the log `kav` writes to standard error: everything (debug), errors only (the
// default), or nothing. What the headless driver's log command reads is not affected.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kav::desktop {

enum class LogLevel { Debug, Error, None };

// "debug", "error" or "none"; nothing for any other word.
std::optional<LogLevel> parseLogLevel(const std::string& word);
// Takes every --log-level LEVEL (or --log-level=LEVEL) out of `args`, the last one winning; false
// with `error` when one has no value or an unknown one.
bool takeLogLevel(std::vector<std::string>& args, LogLevel& level, std::string* error);
// Writes only the lines of `level` and above to standard error from now on.
void applyLogLevel(LogLevel level);

} // namespace kav::desktop
