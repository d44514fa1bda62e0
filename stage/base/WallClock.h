// The wall clock, in seconds since the epoch: the system clock, unless the host (the headless
// driver, a test) installs a clock of its own so that cache ages follow the virtual clock.
#pragma once
#include <functional>

namespace stage {

// Seconds since the epoch from the installed clock (the system clock when none is).
double wallClockSeconds();
// Installs a clock; an empty function restores the system clock. Main thread only.
void setWallClockSource(std::function<double()> source);

} // namespace stage
