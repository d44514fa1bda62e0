// Scene switching, the Back key, the design area and what a frame draws.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "stage/node/Scene.h"
#include "stage/render/Renderer.h"

#include <string>
#include <vector>

using namespace stage;

namespace {

// Puts the one shared Director through scene changes, key dispatch, point mapping, pausing and
// rendering, then checks the state it reports. A test that pushes, pops or replaces a scene runs a
// frame before it looks at the result. The drawing test builds a tree of named nodes that append
// to one log, so the order of the log is the order of drawing. The fixture resets the director
// around each test, and tests that change it further undo or repeat that themselves.
class BackLayer : public Layer {
public:
    static BackLayer* create() { return createObject<BackLayer>(); }
    void onBackKey() override { ++backs; }
    int backs = 0;
};

class DirectorTest : public stagetest::EngineTest {};

TEST_F(DirectorTest, ReplaceReleasesThePreviousScenePushKeepsIt) {
    Scene* first = Scene::create();
    // Watches the scene without owning it. The raw pointer is good only while the director holds
    // the scene, so after the replacement below only this reference may be asked.
    WeakRef<Scene> weakFirst(first);
    Director::instance().runWithScene(first);
    frames(1);
    EXPECT_EQ(Director::instance().runningScene(), first);

    Scene* second = Scene::create();
    Director::instance().pushScene(second);
    frames(1);
    EXPECT_EQ(Director::instance().runningScene(), second);
    // The pushed-over scene has stopped running, yet the stack still owns it, which is what lets
    // popScene bring the same object back.
    EXPECT_TRUE(weakFirst);
    EXPECT_FALSE(first->isRunning());

    Director::instance().popScene();
    frames(1);
    EXPECT_EQ(Director::instance().runningScene(), first);

    Director::instance().replaceScene(Scene::create());
    frames(1);
    EXPECT_FALSE(weakFirst);
    // Push and pop have cancelled out, so the replacement swaps the only entry and the depth stays
    // at 1.
    EXPECT_EQ(Director::instance().sceneStackDepth(), 1u);

    // Popping the last scene leaves nothing to return to, and that ends the director.
    Director::instance().popScene();
    frames(1);
    EXPECT_TRUE(Director::instance().hasEnded());
}

TEST_F(DirectorTest, BackKeyReachesEveryEnabledLayerOnTheStage) {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    // The scene has to be running before the layers are added, so that they join the stage as they
    // are attached.
    frames(1);
    BackLayer* a = BackLayer::create();
    BackLayer* b = BackLayer::create();
    BackLayer* silent = BackLayer::create();
    a->setBackKeyEnabled(true);
    b->setBackKeyEnabled(true);
    scene->addChild(a);
    // Nested one level down, so the dispatch must reach deeper than the scene's direct children.
    a->addChild(b);
    scene->addChild(silent);
    Director::instance().keyDispatcher().dispatchBack();
    EXPECT_EQ(a->backs, 1);
    EXPECT_EQ(b->backs, 1);
    EXPECT_EQ(silent->backs, 0);
    // Keeps b alive after its parent lets go, so that its counter can still be read.
    RefPtr<BackLayer> keep(b);
    b->removeFromParent();
    Director::instance().keyDispatcher().dispatchBack();
    EXPECT_EQ(b->backs, 1);
    EXPECT_EQ(a->backs, 2);
}

TEST_F(DirectorTest, FramePixelsMapOntoTheStretchedDesignArea) {
    auto& d = Director::instance();
    d.setFrameSize({240, 1600});
    // The expected values imply a 480 by 800 design area, with each axis scaled on its own: x is
    // 120 * 480 / 240 = 240. Frame y grows downwards and design y upwards, so frame y 0 gives 800
    // and frame y 1600 gives 800 - 1600 * 800 / 1600 = 0.
    Vec2 p = d.framePointToDesign({120, 0});
    EXPECT_FLOAT_EQ(p.x, 240);
    EXPECT_FLOAT_EQ(p.y, 800);
    p = d.framePointToDesign({0, 1600});
    EXPECT_FLOAT_EQ(p.y, 0);
    // The Director outlives the test, so the distorted frame size is not left behind in it.
    d.setFrameSize({480, 800});
}

TEST_F(DirectorTest, StoppedAnimationRunsNoTimers) {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    frames(1);
    Director::instance().stopAnimation();
    double t = Director::instance().totalTime();
    frames(10);
    // Exact equality is right here: ten stopped frames must add nothing at all, not merely little.
    EXPECT_EQ(Director::instance().totalTime(), t);
    Director::instance().startAnimation();
    frames(10);
    EXPECT_GT(Director::instance().totalTime(), t);
}

} // namespace

namespace {

// A node that writes its name when it draws, and may claim to cover the screen.
class Probe : public Node {
public:
    // The log is borrowed, not copied: it must outlive every draw of the probe.
    static Probe* create(std::string name, std::vector<std::string>* log, bool covers = false) {
        Probe* p = createObject<Probe>();
        p->name_ = std::move(name);
        p->log_ = log;
        p->covers_ = covers;
        return p;
    }
    void draw(Renderer&, const DrawContext&) override { log_->push_back(name_); }
    bool coversScreen() const override { return covers_; }
    // Public so that the test can lift the cover between two renders of the same tree.
    bool covers_ = false;

private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

} // namespace

// What a frame draws when a node covers the screen: nothing before the last visible cover in
// drawing order, every node after it, whatever the z orders on the way to it; and everything
// again once nothing covers it.
TEST_F(DirectorTest, AFrameIsDrawnFromTheLastNodeThatCoversTheScreen) {
    enum Change { Plain, CoverHidden, CoverUnderTranslucentParent, CoverBelowItsParent, SecondCover };
    struct Case {
        Change change;
        std::vector<std::string> covered, uncovered;
    };
    // Children with negative z draw before their parent's own content, so "under" at -1 precedes
    // "screen". The others follow by z: "left" at 0, "cover" at 5, "above" at 10.
    const std::vector<std::string> all = {"before", "under", "screen", "left", "cover", "in cover", "above", "after"};
    const std::vector<std::string> noCover = {"before", "under", "screen", "left", "above", "after"};
    // With z -2 the cover sorts ahead of "under" at -1, and its own child comes along with it.
    const std::vector<std::string> coverFirst = {"before", "cover", "in cover", "under",
                                                 "screen", "left",  "above",    "after"};
    const Case cases[] = {
        {Plain, {"cover", "in cover", "above", "after"}, all},
        {CoverHidden, noCover, noCover},
        {CoverUnderTranslucentParent, all, all},
        // Drawn before its parent's own content, which is drawn over it.
        {CoverBelowItsParent, {"cover", "in cover", "under", "screen", "left", "above", "after"}, coverFirst},
        {SecondCover, {"above", "after"}, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.change));
        // The fixture resets only around the whole test. Each case also needs a fresh start,
        // because the director would otherwise keep the previous scene, whose probes point to a
        // log that has gone out of scope.
        Director::instance().reset();
        std::vector<std::string> log;
        Scene* scene = Scene::create();
        scene->addChild(Probe::create("before", &log));
        Probe* screen = Probe::create("screen", &log);
        scene->addChild(screen);
        scene->addChild(Probe::create("after", &log));
        screen->addChild(Probe::create("under", &log), -1);
        screen->addChild(Probe::create("left", &log));
        Probe* cover = Probe::create("cover", &log, true);
        screen->addChild(cover, c.change == CoverBelowItsParent ? -2 : 5);
        cover->addChild(Probe::create("in cover", &log));
        // In the SecondCover case two nodes cover the screen. The later one wins, so drawing
        // starts at "above" and even the first cover is left out.
        Probe* above = Probe::create("above", &log, c.change == SecondCover);
        screen->addChild(above, 10);
        if (c.change == CoverHidden) cover->setVisible(false);
        if (c.change == CoverUnderTranslucentParent) {
            // Cascading passes the parent's opacity of 128 down to the cover, which then lets what
            // lies behind show through and so may hide nothing.
            screen->setCascadeOpacity(true);
            screen->setOpacity(128);
        }
        Director::instance().runWithScene(scene);
        frames(1);

        NullRenderer renderer;
        Director::instance().render(renderer);
        // The log is not cleared after the frame above, so this also relies on mainLoop drawing
        // nothing by itself.
        EXPECT_EQ(log, c.covered);
        // Only the flags change. A cover hidden by setVisible stays hidden, which is why that case
        // expects the same list twice.
        cover->covers_ = above->covers_ = false;
        log.clear();
        Director::instance().render(renderer);
        EXPECT_EQ(log, c.uncovered);
    }
}
