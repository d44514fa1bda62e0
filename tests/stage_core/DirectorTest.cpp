// Scene switching, the Back key and the design area.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "stage/node/Scene.h"

using namespace stage;

namespace {

class BackLayer : public Layer {
public:
    static BackLayer* create() { return createObject<BackLayer>(); }
    void onBackKey() override { ++backs; }
    int backs = 0;
};

class DirectorTest : public stagetest::EngineTest {};

TEST_F(DirectorTest, ReplaceReleasesThePreviousScenePushKeepsIt) {
    Scene* first = Scene::create();
    WeakRef<Scene> weakFirst(first);
    Director::instance().runWithScene(first);
    frames(1);
    EXPECT_EQ(Director::instance().runningScene(), first);

    Scene* second = Scene::create();
    Director::instance().pushScene(second);
    frames(1);
    EXPECT_EQ(Director::instance().runningScene(), second);
    EXPECT_TRUE(weakFirst);
    EXPECT_FALSE(first->isRunning());

    Director::instance().popScene();
    frames(1);
    EXPECT_EQ(Director::instance().runningScene(), first);

    Director::instance().replaceScene(Scene::create());
    frames(1);
    EXPECT_FALSE(weakFirst);
    EXPECT_EQ(Director::instance().sceneStackDepth(), 1u);

    Director::instance().popScene();
    frames(1);
    EXPECT_TRUE(Director::instance().hasEnded());
}

TEST_F(DirectorTest, BackKeyReachesEveryEnabledLayerOnTheStage) {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    frames(1);
    BackLayer* a = BackLayer::create();
    BackLayer* b = BackLayer::create();
    BackLayer* silent = BackLayer::create();
    a->setBackKeyEnabled(true);
    b->setBackKeyEnabled(true);
    scene->addChild(a);
    a->addChild(b);
    scene->addChild(silent);
    Director::instance().keyDispatcher().dispatchBack();
    EXPECT_EQ(a->backs, 1);
    EXPECT_EQ(b->backs, 1);
    EXPECT_EQ(silent->backs, 0);
    RefPtr<BackLayer> keep(b);
    b->removeFromParent();
    Director::instance().keyDispatcher().dispatchBack();
    EXPECT_EQ(b->backs, 1);
    EXPECT_EQ(a->backs, 2);
}

TEST_F(DirectorTest, FramePixelsMapOntoTheStretchedDesignArea) {
    auto& d = Director::instance();
    d.setFrameSize({240, 1600});
    Vec2 p = d.framePointToDesign({120, 0});
    EXPECT_FLOAT_EQ(p.x, 240);
    EXPECT_FLOAT_EQ(p.y, 800);
    p = d.framePointToDesign({0, 1600});
    EXPECT_FLOAT_EQ(p.y, 0);
    d.setFrameSize({480, 800});
}

TEST_F(DirectorTest, StoppedAnimationRunsNoTimers) {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    frames(1);
    Director::instance().stopAnimation();
    double t = Director::instance().totalTime();
    frames(10);
    EXPECT_EQ(Director::instance().totalTime(), t);
    Director::instance().startAnimation();
    frames(10);
    EXPECT_GT(Director::instance().totalTime(), t);
}

} // namespace
