// Filtering the log's copy on standard error.
#include "desktop/LogLevel.h"

#include <cstdio>

#include "stage/base/Log.h"

namespace kav::desktop {

// Reads the --log-level option and sets what the log copies to standard error. takeLogLevel pulls
// the option out of the arguments, checking each value with parseLogLevel, and applyLogLevel then
// puts the level into effect. The extraction has to come before parseHostOptions, which would
// refuse --log-level as unknown.
std::optional<LogLevel> parseLogLevel(const std::string& word) {
    if (word == "debug") return LogLevel::Debug;
    if (word == "error") return LogLevel::Error;
    if (word == "none") return LogLevel::None;
    return std::nullopt;
}

bool takeLogLevel(std::vector<std::string>& args, LogLevel& level, std::string* error) {
    static const std::string kName = "--log-level";
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == kName) {
            if (i + 1 >= args.size()) {
                *error = "--log-level needs a value (debug, error or none)";
                return false;
            }
            value = args[++i];
        } else if (args[i].rfind(kName + "=", 0) == 0) {
            value = args[i].substr(kName.size() + 1);
        } else {
            rest.push_back(args[i]);
            continue;
        }
        std::optional<LogLevel> parsed = parseLogLevel(value);
        if (!parsed) {
            *error = "--log-level takes debug, error or none, not '" + value + "'";
            return false;
        }
        level = *parsed;
    }
    // Reached only when each value parsed, so a failure leaves args whole. level may have changed
    // by then: debug followed by a bad word returns false with level at Debug.
    args = std::move(rest);
    return true;
}

void applyLogLevel(LogLevel level) {
    if (level == LogLevel::None) {
        stage::setLogToStderr(false);
        return;
    }
    stage::setLogToStderr(true);
    if (level == LogLevel::Debug) {
        stage::setLogWriter({});
        return;
    }
    stage::setLogWriter([](stage::LogPriority priority, std::string_view tag, std::string_view message) {
        if (priority != stage::LogPriority::Error) return;
        // The explicit lengths are needed because a string_view need not end in a zero byte.
        std::fprintf(stderr, "E/%.*s: %.*s\n", static_cast<int>(tag.size()), tag.data(),
                     static_cast<int>(message.size()), message.data());
    });
}

} // namespace kav::desktop
