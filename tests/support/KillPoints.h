// Runs an operation that writes files once for every moment a kill could stop it: after each step
// of every atomic replacement it makes, and inside the writing of each temp file at every byte
// (the temp file cut to that length and abandoned). After each stopped run a check reads what is
// on disk, as the next start of the program would.
#pragma once
#include "stage/services/AtomicFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace killpoints {

struct Point {
    int index = 0;    // 0, 1, 2 ... in the order the operation meets them
    std::string what; // "replacement 2, after TempSynced" or "replacement 1, temp cut at 17 bytes"
};

inline const char* StepName(stage::ReplaceStep step) {
    switch (step) {
    case stage::ReplaceStep::TempOpened: return "TempOpened";
    case stage::ReplaceStep::TempWritten: return "TempWritten";
    case stage::ReplaceStep::TempSynced: return "TempSynced";
    case stage::ReplaceStep::TempClosed: return "TempClosed";
    case stage::ReplaceStep::Renamed: return "Renamed";
    case stage::ReplaceStep::FolderSynced: return "FolderSynced";
    }
    return "?";
}

// For kill point 0, 1, 2 ...: `prepare()` sets up the state before, `operation()` runs until the
// kill, then `check(point)` looks at the files. Ends after the first run that no kill stopped;
// returns how many kill points there were.
inline int ForEveryKillPoint(const std::function<void()>& prepare, const std::function<void()>& operation,
                             const std::function<void(const Point&)>& check) {
    for (int target = 0;; ++target) {
        prepare();
        int seen = 0;
        int replacement = 0;
        bool killed = false;
        Point point{target, {}};
        stage::setReplaceStepHookForTesting([&](stage::ReplaceStep step, const std::string& temp) {
            if (killed) return false; // a dead process writes nothing more
            if (step == stage::ReplaceStep::TempOpened) ++replacement;
            const std::string where = "replacement " + std::to_string(replacement);
            if (step == stage::ReplaceStep::TempWritten) {
                // Each byte count short of the whole temp file is a moment of its own.
                std::error_code ec;
                const auto size = static_cast<int>(std::filesystem::file_size(temp, ec));
                if (target < seen + size) {
                    const int cut = target - seen;
                    std::filesystem::resize_file(temp, static_cast<std::uintmax_t>(cut), ec);
                    point.what = where + ", temp cut at " + std::to_string(cut) + " bytes";
                    killed = true;
                    return false;
                }
                seen += size;
            }
            if (target == seen) {
                point.what = where + ", after " + StepName(step);
                killed = true;
                return false;
            }
            ++seen;
            return true;
        });
        operation();
        stage::setReplaceStepHookForTesting(nullptr);
        if (!killed) return target;
        check(point);
    }
}

} // namespace killpoints
