// The library's start without a virtual machine: the first surface launches the game once.
#include <gtest/gtest.h>

#include "jni/EngineEntry.h"
#include "shell/App.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"

// Sends two surfaces to the entry point and checks the App singleton and the director after each.
// The second call returns false and leaves both the App object and the 720 by 1280 frame size
// alone. The director is reset at both ends because it is shared by the whole process.
TEST(EngineEntryTest, OnlyTheFirstSurfaceLaunchesTheGame) {
    stage::setLogToStderr(false);
    stage::Director::instance().reset();
    EXPECT_TRUE(onRendererSurfaceCreated(720, 1280));
    EXPECT_EQ(stage::Director::instance().frameSize(), stage::Size(720, 1280));
    EXPECT_NE(Singleton<App>::t, nullptr);
    App* app = Singleton<App>::t;
    EXPECT_FALSE(onRendererSurfaceCreated(1080, 1920)) << "a renderer restart on the same view launches nothing";
    EXPECT_EQ(Singleton<App>::t, app);
    EXPECT_EQ(stage::Director::instance().frameSize(), stage::Size(720, 1280));
    destroyApplication();
    EXPECT_EQ(Singleton<App>::t, nullptr);
    stage::Director::instance().reset();
}
