// The game's calls into its host through the recording host, and the host's three notifications
// arriving from another thread: their effects appear on the next main-thread frame only.
#include <thread>

#include "ShellFixture.h"
#include "data/GameData.h"
#include "shell/bridge/GameJavaBridge.h"
#include "shell/bridge/HostBridge.h"
#include "shell/bridge/HostNotifications.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"

namespace {

using Call = RecordingHostBridge::Call;

// Takes the place of a screen waiting for a location. The callback has no arguments, so it reads
// the pair back from GameData; what it records therefore also proves that both values were stored
// before the callback ran.
class LocationScreen : public stage::Node {
public:
    static LocationScreen* create() { return stage::createObject<LocationScreen>(); }
    void located() {
        GameData* data = Singleton<GameData>::getInstance();
        seen.push_back(data->m_locationFirst + "|" + data->m_locationSecond);
    }
    std::vector<std::string> seen;
};

// Joins before returning, so every post made by the work is already complete when the caller's
// next check runs. The checks that follow are about effects being deferred, not about which thread
// wins a race.
void onAnotherThread(const std::function<void()>& work) {
    std::thread thread(work);
    thread.join();
}

} // namespace

class BridgeTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        data = Singleton<GameData>::getInstance();
        // GameData is a singleton, so values set by an earlier test would still be there; each
        // test starts from a cleared flag and an empty pair.
        data->setLogoUpdate(false);
        data->m_locationFirst.clear();
        data->m_locationSecond.clear();
        // Tests here need a running scene: one adds its screen to it, another checks that it is
        // still there before the frame that ends the game.
        runScene(stage::Layer::create());
    }
    GameData* data = nullptr;
};

TEST_F(BridgeTest, CallsReachTheHostWithTheirArguments) {
    host_.setStringValue("getServerIP", "https://account.example:8443/kav/servlet");
    host_.setStringValue("getChannelId", "ch-7");
    host_.setAPKVersion(12);
    EXPECT_EQ(GameJavaBridge::getGameServerIp(), "https://account.example:8443/kav/servlet");
    EXPECT_EQ(GameJavaBridge::getChannelIdString(), "ch-7");
    EXPECT_EQ(GameJavaBridge::getAPKVersion(), 12);
    GameJavaBridge::DownloadMessage("v2 is out", "http://dl", 1);
    GameJavaBridge::ShowToastMessage("text 285");
    GameJavaBridge::UMGameTest("DENGLU00", "login");
    // The whole list is compared, so order matters and an extra host call would fail as well. The
    // number 1 given to DownloadMessage is recorded as the string "1".
    EXPECT_EQ(host_.takeCalls(), (std::vector<Call>{{"getServerIP", {}},
                                                    {"getChannelId", {}},
                                                    {"getAPKVersion", {}},
                                                    {"DownloadMessage", {"v2 is out", "http://dl", "1"}},
                                                    {"ShowToastMessage", {"text 285"}},
                                                    {"UMGameTest", {"DENGLU00", "login"}}}));
    EXPECT_EQ(logCount("method getServerIP returns https://account.example:8443/kav/servlet"), 1);
    EXPECT_EQ(logCount("method getChannelId returns ch-7"), 1);
}

TEST_F(BridgeTest, MissingHostMethodsGiveEmptyOrZero) {
    // Nothing was set on the recording host in this test, so each getter has to fall back to its
    // default.
    EXPECT_EQ(GameJavaBridge::getGameServerIp(), "");
    EXPECT_EQ(GameJavaBridge::getJavaStringValue("noSuchMethod"), "");
    EXPECT_EQ(GameJavaBridge::getAPKVersion(), 0);
    EXPECT_EQ(logCount("method noSuchMethod returns "), 1);

    // With no bridge installed at all, the getters give the same defaults as for a missing method,
    // and a call without a result just has to return.
    setHostBridge(nullptr);
    EXPECT_EQ(GameJavaBridge::getGameServerIp(), "");
    EXPECT_EQ(GameJavaBridge::getAPKVersion(), 0);
    GameJavaBridge::ShowToastMessage("nobody listens");
}

TEST_F(BridgeTest, NotificationsFromAnotherThreadTakeEffectOnTheNextFrame) {
    LocationScreen* screen = LocationScreen::create();
    stage::Director::instance().runningScene()->addChild(screen);
    GameJavaBridge::getGPSLocation(screen, &LocationScreen::located);
    EXPECT_EQ(host_.takeCalls(), (std::vector<Call>{{"getGPSLocation", {}}}));

    onAnotherThread([] {
        HostNotifications::postKavUpdate();
        HostNotifications::postLocation("31.2304", "121.4737");
    });
    // Both posts are finished but no frame has run yet, so neither the flag, nor the stored pair,
    // nor the callback may show any effect.
    EXPECT_FALSE(data->getLogoUpdate()) << "nothing happens on the host's thread";
    EXPECT_EQ(data->m_locationFirst, "");
    EXPECT_TRUE(screen->seen.empty());

    // One frame is enough for both posts. The single entry in seen shows that the callback ran
    // exactly once.
    frames(1);
    EXPECT_TRUE(data->getLogoUpdate());
    EXPECT_EQ(screen->seen, std::vector<std::string>{"31.2304|121.4737"});
}

TEST_F(BridgeTest, ALocationForAScreenThatWentIsStoredAndCallsNothing) {
    struct Case {
        const char* name;
        bool setPair;
    };
    const Case cases[] = {{"the waiting screen went away", true}, {"no screen ever asked", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The weak reference watches the screen without keeping it alive, while the RefPtr in the
        // inner block is the test's only hold on it.
        stage::WeakRef<LocationScreen> gone;
        {
            stage::RefPtr<LocationScreen> screen(LocationScreen::create());
            if (c.setPair) GameJavaBridge::getGPSLocation(screen.get(), &LocationScreen::located);
            gone.reset(screen.get());
            frames(1);
        }
        // In the first case the screen is registered as the callback target, so this also proves
        // that getGPSLocation keeps no owning reference: with one, the screen would outlive the
        // block.
        ASSERT_FALSE(gone);
        onAnotherThread([] { HostNotifications::postLocation("first", "second"); });
        frames(1);
        EXPECT_EQ(data->m_locationFirst, "first");
        EXPECT_EQ(data->m_locationSecond, "second");
        EXPECT_TRUE(logContains("location arrived with no screen waiting for it"));
        // Without this, the second case could pass on the log line left by the first.
        clearLog();
    }
}

TEST_F(BridgeTest, GameOverFromAnotherThreadEndsTheDirectorOnTheNextFrame) {
    onAnotherThread([] { HostNotifications::postGameOver(); });
    // The post alone must leave the scene running; only the frames below may end the director.
    EXPECT_NE(stage::Director::instance().runningScene(), nullptr);
    frames(1);
    frames(1);
    EXPECT_TRUE(stage::Director::instance().hasEnded());
    EXPECT_EQ(stage::Director::instance().runningScene(), nullptr);
}
