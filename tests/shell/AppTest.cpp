// Singleton, scene switching through App, the debug log, and the launch sequence.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "ShellFixture.h"
#include "support/TempFolder.h"
#include "data/GameData.h"
#include "shell/App.h"
#include "shell/AppDelegate.h"
#include "shell/Singleton.h"
#include "shell/layers/BaseLayer.h"
#include "shell/sound/SoundCache.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/render/PictureLoader.h"
#include "stage/render/Texture.h"
#include "stage/services/KeyValueStore.h"
#include "stage/sprite/Sprite.h"
#include "stage/sprite/SpriteFrameCache.h"

namespace {

// Checks the singleton holder, App's scene changes and log, and the application's life from launch
// to teardown. Constructing an AppDelegate brings up App, launching sets up the director and the
// first screen, and destroying the delegate takes App and the sound cache down again. Frames are
// stepped by hand, which lets the tests tell the logo's first frame from the second, where the
// shared sheets are read. App, the director, the stores and the texture cache are shared by the
// whole process, so several tests clear them before or after use.
struct Counted {
    static int made;
    Counted() { ++made; }
};
int Counted::made = 0;

} // namespace

TEST(SingletonTest, CreatesOnFirstUseAndKeepsTheInstanceUntilResetByHand) {
    EXPECT_EQ(Singleton<Counted>::t, nullptr);
    Counted* first = Singleton<Counted>::getInstance();
    EXPECT_EQ(Singleton<Counted>::getInstance(), first);
    EXPECT_EQ(Singleton<Counted>::t, first);
    EXPECT_EQ(Counted::made, 1);
    // Deleting the object does not clear the pointer. It is set to null by hand so that the next
    // getInstance builds a new object, which brings the count to 2, instead of handing out a
    // dangling one.
    delete Singleton<Counted>::t;
    Singleton<Counted>::t = nullptr;
    Singleton<Counted>::getInstance();
    EXPECT_EQ(Counted::made, 2);
    delete Singleton<Counted>::t;
    Singleton<Counted>::t = nullptr;
}

using AppTest = ShellTest;

TEST_F(AppTest, ReplaceReleasesThePreviousSceneAndPushKeepsIt) {
    App* app = Singleton<App>::getInstance();
    BaseLayer* first = BaseLayer::create();
    app->run(first);
    frames(1);
    // Weak references watch the scene and layer without keeping them alive. Strong ones would hold
    // both and hide whether replace lets go of them.
    stage::WeakRef<stage::Scene> firstScene(stage::Director::instance().runningScene());
    stage::WeakRef<BaseLayer> firstLayer(first);
    ASSERT_TRUE(firstScene);
    // App wraps the layer in a scene of its own, with the layer as its only child.
    EXPECT_EQ(firstScene.get()->children().size(), 1u);
    EXPECT_EQ(first->parent(), firstScene.get());

    BaseLayer* pushed = BaseLayer::create();
    app->push(pushed);
    frames(1);
    EXPECT_EQ(stage::Director::instance().sceneStackDepth(), 2u);
    EXPECT_EQ(pushed->parent(), stage::Director::instance().runningScene());
    EXPECT_TRUE(firstScene) << "a pushed screen keeps the one beneath";
    EXPECT_TRUE(firstLayer);

    stage::Director::instance().popScene();
    frames(1);
    EXPECT_EQ(stage::Director::instance().runningScene(), firstScene.get());

    // After the pop the first scene is the only one on the stack. Replacing it must free both the
    // scene and its layer while the depth stays 1.
    app->replace(BaseLayer::create());
    frames(1);
    EXPECT_FALSE(firstScene) << "replace releases the old scene";
    EXPECT_FALSE(firstLayer);
    EXPECT_EQ(stage::Director::instance().sceneStackDepth(), 1u);
}

TEST_F(AppTest, AppLogIsBoundedAndWritesItsResultLiterally) {
    struct Case {
        std::string argument;
        std::string expected;
    };
    const std::string longText(20000, 'x');
    // The first two arguments hold format marks that must come out unchanged; they would be
    // interpreted if the finished line were used as a format again. The third is 20000 characters
    // long and must be cut to kLogLineLimit.
    const Case cases[] = {
        {"%s%n", "%s%n"},
        {"100% sure %d", "100% sure %d"},
        {longText, std::string(App::kLogLineLimit, 'x')},
    };
    for (const Case& c : cases) {
        clearLog();
        App::appLog("%s", c.argument.c_str());
        ASSERT_EQ(logLines().size(), 1u);
        EXPECT_EQ(logLines()[0], c.expected);
    }
    clearLog();
    App::appLog("end %s %d", "ShopLayer", 7);
    EXPECT_EQ(logLines(), std::vector<std::string>{"end ShopLayer 7"});
}

TEST_F(AppTest, AppLogWorksWithoutAnInstance) {
    // App is removed and its pointer cleared, so the last check can show that logging works
    // without creating a new instance.
    delete Singleton<App>::t;
    Singleton<App>::t = nullptr;
    App::appLog("no instance");
    EXPECT_EQ(logCount("no instance"), 1);
    EXPECT_EQ(Singleton<App>::t, nullptr);
}

TEST_F(AppTest, LaunchSetsTheDisplayLoadsSharedThingsAndRunsTheFirstScreen) {
    // When storeKey is false the key is left out altogether and storedValue plays no part.
    struct Case {
        const char* name;
        bool storeKey;
        bool storedValue;
        bool expectedNewbie;
    };
    const Case cases[] = {
        {"fresh device: no isNewbie key", false, false, false},
        {"isNewbie stored true", true, true, true},
        {"isNewbie stored false", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage::Director::instance().reset();
        stage::KeyValueStore& store = stage::KeyValueStore::instance();
        // Removes what an earlier test or case stored; the first case depends on the key being
        // absent.
        if (store.has("isNewbie")) store.remove("isNewbie");
        if (c.storeKey) store.setBool("isNewbie", c.storedValue);
        // Starts from the opposite of the expected value, so the check passes only if launch
        // really writes it: for a stored true the flag is false beforehand. The interval of 1.0
        // and the switched-on statistics below serve the same purpose.
        Singleton<GameData>::getInstance()->isNewbie = !c.expectedNewbie;
        stage::Director::instance().setAnimationInterval(1.0);
        stage::Director::instance().setDisplayStats(true);
        clearLog();
        audio_->takeCalls();

        {
            // The delegate lives in a block of its own so that its destruction can be checked
            // after the block: App::onDestroy is logged and the App pointer is null again.
            AppDelegate delegate;
            EXPECT_EQ(logCount("App::onCreate"), 1);
            EXPECT_NE(Singleton<App>::t, nullptr);
            EXPECT_TRUE(delegate.applicationDidFinishLaunching()) << "missing sheets and tables do not stop launch";

            stage::Director& director = stage::Director::instance();
            EXPECT_EQ(director.designSize(), stage::Size(480, 800));
            EXPECT_FALSE(director.displayStats());
            EXPECT_DOUBLE_EQ(director.animationInterval(), 1.0 / 60.0);
            EXPECT_EQ(audio_->preloadedMusic(),
                      (std::set<std::string>{"Sound/BackgroundMusic.ogg", "Sound/FightBackgroundMusic.ogg"}));
            EXPECT_EQ(Singleton<GameData>::getInstance()->isNewbie, c.expectedNewbie);

            frames(1);
            ASSERT_NE(director.runningScene(), nullptr);
            ASSERT_EQ(director.runningScene()->childCount(), 1u);
            EXPECT_EQ(director.runningScene()->children()[0]->className(), "KavLogoLayer");
            // Clears the scenes while the delegate and App still exist, so the logo screen is not
            // left to outlive them.
            director.reset();
        }
        EXPECT_EQ(logCount("App::onDestroy"), 1);
        EXPECT_EQ(Singleton<App>::t, nullptr);
    }
}

TEST_F(AppTest, TheSharedSheetsAreReadInOrderOnlyOnceTheLogoHasDrawnItsFirstFrame) {
    AppDelegate delegate;
    // Cleared after the delegate is built, so only lines from the launch onwards are counted.
    clearLog();
    delegate.applicationDidFinishLaunching();
    // Counts the log lines that name a sheet's list file, the first string of each pair; every
    // match adds 1 because the comparison yields a bool.
    auto sheetLines = [&] {
        int n = 0;
        for (const std::string& line : logLines()) {
            for (const auto& sheet : AppDelegate::kSharedSheets) n += line.find(sheet[0]) != std::string::npos;
        }
        return n;
    };
    EXPECT_EQ(sheetLines(), 0) << "nothing of the shared sheets is read before the first frame";
    frames(1);
    ASSERT_NE(stage::Director::instance().runningScene(), nullptr);
    EXPECT_EQ(stage::Director::instance().runningScene()->children()[0]->className(), "KavLogoLayer");
    EXPECT_EQ(sheetLines(), 0) << "the first frame comes before the shared sheets";
    frames(1);
    // With no sheets in the assets, each one's absence is logged under its own name, in order.
    size_t next = 0;
    for (const auto& sheet : AppDelegate::kSharedSheets) {
        bool found = false;
        for (; next < logLines().size() && !found; ++next) found = logLines()[next].find(sheet[0]) != std::string::npos;
        EXPECT_TRUE(found) << sheet[0];
    }
}

namespace {

// The nine shared sheets as real files, one 8 x 8 frame each ("shared<i>.png").
void writeSharedSheets(const std::string& root) {
    // Counts the sheets in table order, giving the frames shared0.png to shared8.png.
    int i = 0;
    for (const auto& sheet : AppDelegate::kSharedSheets) {
        const std::filesystem::path list = std::filesystem::path(root) / sheet[0];
        // The folder is made before anything is written, since IMG_SavePNG does not create
        // folders.
        std::filesystem::create_directories(list.parent_path());
        TempFolder::write(list.string(), "stage-sheet 1\nframe shared" + std::to_string(i++) + ".png 0 0 8 8\n");
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        // A fixed colour, so a later test can tell from one pixel that this very picture was
        // decoded.
        SDL_FillRect(picture, nullptr, SDL_MapRGBA(picture->format, 200, 40, 40, 255));
        IMG_SavePNG(picture, (std::filesystem::path(root) / sheet[1]).c_str());
        SDL_FreeSurface(picture);
    }
}

} // namespace

TEST_F(AppTest, TheLogoRunsBeforeTheSharedSheetsAreLoadedAndTheyAreLoadedAfterIt) {
    writeSharedSheets(assetRoot());
    // Empties the cache so that no texture left by an earlier test is counted as loaded here.
    stage::TextureCache::instance().removeAll();
    // Counts the sheet pictures that are both in the cache and resident. A picture not yet cached
    // gives null, which counts as 0.
    auto resident = [] {
        int n = 0;
        for (const auto& sheet : AppDelegate::kSharedSheets) {
            stage::Texture* t = stage::TextureCache::instance().find(sheet[1]);
            n += t && t->isResident();
        }
        return n;
    };
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    frames(1);
    EXPECT_EQ(stage::Director::instance().runningScene()->children()[0]->className(), "KavLogoLayer");
    // After the logo's first frame the sheets are known but not loaded: all nine are pending and
    // the first picture is not in the cache.
    EXPECT_EQ(stage::TextureCache::instance().find(AppDelegate::kSharedSheets[0][1]), nullptr);
    EXPECT_EQ(stage::SpriteFrameCache::instance().pendingSheetCount(), 9u);

    frames(1);
    // The second frame starts the loading; finishing the loader first means the counts below do
    // not depend on how fast the pictures are decoded.
    stage::PictureLoader::instance().finish();
    EXPECT_EQ(stage::SpriteFrameCache::instance().pendingSheetCount(), 0u);
    EXPECT_EQ(resident(), 9) << "every shared sheet is decoded once the logo is up";
    EXPECT_TRUE(stage::SpriteFrameCache::instance().hasFrame("shared8.png"));
    // The pictures came from this test's own asset folder, so they are dropped before another test
    // can find them.
    stage::TextureCache::instance().removeAll();
}

TEST_F(AppTest, AFrameOfASharedSheetAskedForBeforeTheyAreLoadedIsThere) {
    writeSharedSheets(assetRoot());
    AppDelegate delegate;
    // No frame is stepped after this, so the sprite is asked for while the sheets are still
    // waiting to be loaded.
    delegate.applicationDidFinishLaunching();
    // A screen that needs a shared frame at once (before the first frame) still finds it.
    stage::Sprite* sprite = stage::Sprite::createWithFrameName("shared3.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->contentSize(), stage::Size(8, 8));
    // The size could come from the list alone; the fill colour shows that the picture itself has
    // been read too.
    EXPECT_EQ(sprite->texture()->pixel(2, 2), (stage::Color4B{200, 40, 40, 255}));
    stage::TextureCache::instance().removeAll();
}

TEST_F(AppTest, BackgroundAndForegroundPauseAndRestartMusicAndTheFrameLoop) {
    AppDelegate delegate;
    SoundCache::sharedSoundCache()->playMusic("Sound/BackgroundMusic.ogg");
    audio_->takeCalls();

    delegate.applicationDidEnterBackground();
    EXPECT_FALSE(stage::Director::instance().isAnimating());
    EXPECT_EQ(audio_->musicState(), stage::RecordingAudio::MusicState::Paused);
    EXPECT_EQ(logCount("applicationDidEnterBackground"), 1);

    delegate.applicationWillEnterForeground();
    EXPECT_TRUE(stage::Director::instance().isAnimating());
    EXPECT_EQ(audio_->musicState(), stage::RecordingAudio::MusicState::Playing);
    // The order matters: the music is resumed, then stopped and played anew, so it starts over on
    // return instead of going on from where it was paused.
    EXPECT_EQ(audio_->takeCalls(), (std::vector<std::string>{"pauseMusic", "resumeMusic", "stopMusic release=0",
                                                             "playMusic Sound/BackgroundMusic.ogg loop=1"}));
    EXPECT_EQ(logCount("applicationWillEnterForeground"), 1);
}

TEST_F(AppTest, AfterTheDelegateIsGoneSoundDoesNothingAndLoggingStillWorks) {
    {
        // The block ends the delegate's life while music is playing, which sets up the state of a
        // shutdown.
        AppDelegate delegate;
        SoundCache::sharedSoundCache()->playMusic("Sound/BackgroundMusic.ogg");
    }
    // Drops the calls made by the first playback and the teardown, so the empty list below speaks
    // only for the sound calls that follow.
    audio_->takeCalls();
    // A screen destroyed during shutdown plays music and logs.
    SoundCache::sharedSoundCache()->playMusic("Sound/BackgroundMusic.ogg");
    SoundCache::sharedSoundCache()->playEffect("hit.ogg");
    App::appLog("end fight");
    EXPECT_TRUE(audio_->takeCalls().empty());
    // Still null after the two sound calls, so they have not brought a new cache to life.
    EXPECT_EQ(SoundCache::_shardSoundCache, nullptr);
    EXPECT_EQ(logCount("end fight"), 1);
    EXPECT_EQ(Singleton<App>::t, nullptr);
}
