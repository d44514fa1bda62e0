/*
 * Reads the time from one replaceable clock, held in a function-local static, and falls back to
 * the system clock while that holds no function.
 */
#include "stage/base/WallClock.h"

#include <chrono>
#include <utility>

namespace stage {
namespace {

// Built on first use, so it is ready even for callers that run before main.
std::function<double()>& source() {
    static std::function<double()> installed;
    return installed;
}

} // namespace

double wallClockSeconds() {
    if (const std::function<double()>& clock = source()) return clock();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void setWallClockSource(std::function<double()> clock) { source() = std::move(clock); }

} // namespace stage
