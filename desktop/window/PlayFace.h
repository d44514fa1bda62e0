// `kav play`: the game in a resizable window on the real clock, mouse as touch, Escape (and
// Backspace outside text inputs) as the Back key, typed text into the focused edit box.
#pragma once
#include "desktop/Options.h"

namespace kav::desktop {

// Opens the window and plays until it is closed or the game ends; returns the exit code.
int runPlayFace(const HostOptions& options);

} // namespace kav::desktop
