// The host bridge in a build without the game: there is no game to answer, so none is made.
#include "desktop/host/DesktopHostBridge.h"

namespace kav::desktop {

std::unique_ptr<DesktopHostBridge> DesktopHostBridge::install(HostSession&) { return nullptr; }

} // namespace kav::desktop
