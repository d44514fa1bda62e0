// The game's calls into its host, through the installed HostBridge.
#include "shell/bridge/GameJavaBridge.h"

#include "data/GameData.h"
#include "shell/App.h"
#include "shell/bridge/HostBridge.h"

std::string GameJavaBridge::getJavaStringValue(const char* name) {
    std::string value;
    HostBridge* host = hostBridge();
    // A missing host, a null name and a host without the method all end as the same empty string,
    // so callers can't tell them apart.
    if (host && name) value = host->getStringValue(name).value_or(std::string());
    App::appLog("method %s returns %s", name ? name : "", value.c_str());
    return value;
}

std::string GameJavaBridge::getGameServerIp() { return getJavaStringValue("getServerIP"); }

std::string GameJavaBridge::getChannelIdString() { return getJavaStringValue("getChannelId"); }

// 0 covers both no host and a host that gives no version.
int GameJavaBridge::getAPKVersion() {
    HostBridge* host = hostBridge();
    return host ? host->getAPKVersion().value_or(0) : 0;
}

void GameJavaBridge::DownloadMessage(std::string first, std::string second, int flag) {
    if (HostBridge* host = hostBridge()) host->DownloadMessage(first, second, flag);
}

void GameJavaBridge::ShowToastMessage(std::string text) {
    if (HostBridge* host = hostBridge()) host->ShowToastMessage(text);
}

void GameJavaBridge::UMGameTest(std::string event, std::string label) {
    if (HostBridge* host = hostBridge()) host->UMGameTest(event, label);
}

void GameJavaBridge::getGPSLocation(stage::Ref* layer, stage::CallHandler callback) {
    // The pair is stored before the host is asked, so it is in place however soon the answer
    // comes. With no host the pair is still stored, but this call starts no request that would
    // answer it.
    Singleton<GameData>::getInstance()->setLocationCallback(layer, callback);
    if (HostBridge* host = hostBridge()) host->getGPSLocation();
}
