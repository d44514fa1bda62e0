// `kav drive`: sets up the host without a window and answers JSON commands until end of input.
#pragma once
#include <iosfwd>

#include "desktop/Options.h"

namespace kav::desktop {

// Runs the driver over `in` / `out`; returns the process exit code.
int runDriveFace(const HostOptions& options, std::istream& in, std::ostream& out);

} // namespace kav::desktop
