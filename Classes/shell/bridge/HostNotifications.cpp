// The host's notifications, moved onto the main thread through the engine's main queue.
#include "shell/bridge/HostNotifications.h"

#include <utility>

#include "data/GameData.h"
#include "shell/App.h"
#include "stage/base/MainQueue.h"
#include "stage/node/Director.h"

void HostNotifications::postGameOver() {
    stage::MainQueue::instance().post([] { stage::Director::instance().end(); });
}

void HostNotifications::postKavUpdate() {
    stage::MainQueue::instance().post([] { Singleton<GameData>::getInstance()->setLogoUpdate(true); });
}

void HostNotifications::postLocation(std::string first, std::string second) {
    stage::MainQueue::instance().post([first = std::move(first), second = std::move(second)] {
        GameData* data = Singleton<GameData>::getInstance();
        data->m_locationFirst = first;
        data->m_locationSecond = second;
        // A screen that went away cleared its pair, or its weak target reads null: nothing is called.
        if (!data->callLocationCallback()) App::appLog("location arrived with no screen waiting for it");
    });
}
