// The slot holding the host the game calls.
#include "shell/bridge/HostBridge.h"

#include <atomic>

namespace {
std::atomic<HostBridge*> g_hostBridge{nullptr};
}

void setHostBridge(HostBridge* bridge) { g_hostBridge.store(bridge); }

HostBridge* hostBridge() { return g_hostBridge.load(); }
