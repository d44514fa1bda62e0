// The application delegate and the launch sequence.
#include "shell/AppDelegate.h"

#include "data/GameData.h"
#include "data/SkillConfiguration.h"
#include "data/packConfiguration.h"
#include "data/weaponConfiguration.h"
#include "shell/App.h"
#include "shell/EntryScreens.h"
#include "stage/audio/AudioEngine.h"
#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"
#include "stage/node/Director.h"
#include "stage/render/PictureLoader.h"
#include "stage/services/KeyValueStore.h"
#include "stage/sprite/SpriteFrameCache.h"

const char* const AppDelegate::kSharedSheets[9][2] = {
    {"main/mainLayer.plist", "main/mainLayer.png"},
    {"common/ui_common/ui_common.plist", "common/ui_common/ui_common.png"},
    {"common/ui_menu/ui_menu.plist", "common/ui_menu/ui_menu.png"},
    {"common/ui_title/ui_title.plist", "common/ui_title/ui_title.png"},
    {"role/roleLayer.plist", "role/roleLayer.png"},
    {"pack/pack_pic.plist", "pack/pack_pic.png"},
    {"faction/faction.plist", "faction/faction.png"},
    {"skill/skillweapon.plist", "skill/skillweapon.png"},
    {"hexrig/graphics/messagebox.plist", "hexrig/graphics/messagebox.png"},
};

namespace {

// After the first frame: the shared sheets' lists are read and their pictures decoded off the
// main thread. Main-queue work runs at the start of a frame and what it posts waits for the next
// one, so a task posted from a task runs once the first frame has been drawn.
void loadSharedSheetsAfterFirstFrame() {
    stage::MainQueue::instance().post([] {
        stage::MainQueue::instance().post([] {
            stage::SpriteFrameCache& frames = stage::SpriteFrameCache::instance();
            frames.loadPendingSheets();
            for (const auto& sheet : AppDelegate::kSharedSheets) {
                stage::PictureLoader::instance().load(frames.sheetTexture(sheet[0]));
            }
        });
    });
}

} // namespace

AppDelegate::AppDelegate() { Singleton<App>::getInstance()->onCreate(); }

AppDelegate::~AppDelegate() {
    Singleton<App>::getInstance()->onDestroy();
    delete Singleton<App>::t;
    Singleton<App>::t = nullptr;
}

bool AppDelegate::applicationDidFinishLaunching() {
    stage::Director& director = stage::Director::instance();
    // The host has given the director its window (or off-screen surface) already; the design area
    // is stretched over all of it.
    director.setDesignSize({480, 800});
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60.0);

    // The logo uses none of the shared sheets: its first frame comes before they are read. A
    // frame asked for earlier than that loads them on the spot.
    stage::SpriteFrameCache& frames = stage::SpriteFrameCache::instance();
    for (const auto& sheet : kSharedSheets) frames.addSpriteFramesLater(sheet[0], sheet[1]);
    loadSharedSheetsAfterFirstFrame();

    // The dialogue table waits until the first dialogue needs it.
    Singleton<packConfiguration>::getInstance()->loadSysConf("packData.data");
    Singleton<SkillConfiguration>::getInstance()->loadSysConf("SkillData.data");
    Singleton<weaponConfiguration>::getInstance()->loadSysConf("weaponData.data");

    stage::AudioEngine& audio = stage::AudioEngine::shared();
    audio.preloadMusic("Sound/BackgroundMusic.ogg");
    audio.preloadMusic("Sound/FightBackgroundMusic.ogg");

    Singleton<GameData>::getInstance()->isNewbie = stage::KeyValueStore::instance().getBool("isNewbie", false);

    Singleton<App>::getInstance()->run(createFirstScreen());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Singleton<App>::getInstance()->appDidEnterBackground();
    stage::Director::instance().stopAnimation();
    stage::logDebug("applicationDidEnterBackground");
}

void AppDelegate::applicationWillEnterForeground() {
    Singleton<App>::getInstance()->appWillEnterForeground();
    stage::Director::instance().startAnimation();
    stage::logDebug("applicationWillEnterForeground");
}

stage::Application* createApplication() { return new AppDelegate(); }
