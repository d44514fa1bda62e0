// The monotonic clock in microseconds: the starting program and the one timing it read the same
// clock, so the difference is the time from its start to the moment it prints.
#pragma once
#include <time.h>

inline double monotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}
