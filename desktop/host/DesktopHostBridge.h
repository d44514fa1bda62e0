// The desktop's answer to the game's host bridge: the server address, channel, version and location
// come from the command line; toasts are drawn over the game for a few seconds and logged; usage
// events are logged; the update offer is a small dialog in the window. Every call is recorded.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace kav::desktop {

class HostSession;

// One call the game made to its host.
struct HostCallRecord {
    std::string name;
    std::vector<std::string> args;
};

class DesktopHostBridge {
public:
    // Makes the bridge for the session, puts its overlay over the game and hands it to the game;
    // null in a build without the game.
    static std::unique_ptr<DesktopHostBridge> install(HostSession& session);
    virtual ~DesktopHostBridge() = default;
    // Takes the bridge away from the game (before the bridge is destroyed).
    virtual void uninstall() = 0;
    // Calls since the last take, oldest first; forgets them.
    virtual std::vector<HostCallRecord> takeCalls() = 0;
    // One of the host's three notifications ("getIsKavUpdate", "getLocationJNI" with two texts,
    // "setGameOver"), delivered as the host does. False with `error` for an unknown name or bad args.
    virtual bool deliverNotification(const std::string& name, const std::vector<std::string>& args,
                                     std::string* error) = 0;
};

} // namespace kav::desktop
