// The game's calls into its host application (server address, channel, version, update dialog,
// toasts, usage events, location), made on the main thread through the installed HostBridge.
// A host that lacks a method gives an empty string, 0 or no effect.
#pragma once
#include <string>

#include "stage/base/Ref.h"

class GameJavaBridge {
public:
    // The host's string method `name`; "" when missing. Logs "method <name> returns <value>".
    static std::string getJavaStringValue(const char* name);
    // The full address of the account server ("getServerIP"); "" when the host has none.
    static std::string getGameServerIp();
    // The distribution channel identifier ("getChannelId").
    static std::string getChannelIdString();
    // The installed version number; 0 when the host has none.
    static int getAPKVersion();
    // Opens the host's update dialog with two texts of the update answer and a flag 0 or 1.
    static void DownloadMessage(std::string first, std::string second, int flag);
    // Shows a short notice over the game.
    static void ShowToastMessage(std::string text);
    // Sends a usage event and its label.
    static void UMGameTest(std::string event, std::string label);
    // Stores `layer` and `callback` in GameData as the pending location pair (layer held weakly),
    // then asks the host for the location; the answer arrives through the host's getLocationJNI.
    static void getGPSLocation(stage::Ref* layer, stage::CallHandler callback);
    // The same with a member function of the layer's own class.
    template <class T>
    static void getGPSLocation(T* layer, void (T::*callback)()) {
        getGPSLocation(static_cast<stage::Ref*>(layer), stage::callHandler(callback));
    }
};
