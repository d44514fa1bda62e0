// The game's view of its host application: one call per static method the host offers. The phone's
// host is reached through JNI, the desktop program answers from its options, and a recording host
// serves the tests and the headless driver. The game reaches the active host through
// GameJavaBridge; with no host installed every call gives the "method missing" answer.
#pragma once
#include <optional>
#include <string>

class HostBridge {
public:
    virtual ~HostBridge() = default;

    // The host's string method `name` taking nothing ("getServerIP", "getChannelId"); nothing when
    // the method is missing, failed or returned null. Strings are UTF-8 both ways.
    virtual std::optional<std::string> getStringValue(const std::string& name) = 0;
    // The installed version ("getAPKVersion"); nothing when the method is missing or failed.
    virtual std::optional<int> getAPKVersion() = 0;
    // Shows the host's update dialog with two texts and a flag 0 or 1 ("DownloadMessage"); the host
    // later delivers getIsKavUpdate when the game may go on.
    virtual void DownloadMessage(const std::string& first, const std::string& second, int flag) = 0;
    // A short notice over the game ("ShowToastMessage").
    virtual void ShowToastMessage(const std::string& text) = 0;
    // A usage event with its label ("UMGameTest").
    virtual void UMGameTest(const std::string& event, const std::string& label) = 0;
    // Asks for the device location ("getGPSLocation"); the host answers later with getLocationJNI.
    virtual void getGPSLocation() = 0;
};

// Installs the host the game calls (not owned; null: none). The host stays installed until replaced.
void setHostBridge(HostBridge* bridge);
// The installed host, or null.
HostBridge* hostBridge();
